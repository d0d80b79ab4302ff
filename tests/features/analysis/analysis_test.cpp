/*
 * Checks the monthly analysis of one account from the choice of operations to the JSON the screens
 * show. analysisOperations picks the month's operations without budget lines, and totalsByCategory
 * sums them in one direction. The legend order, share texts, colours and ring paths are checked
 * separately, then together in analysisView and categoryDetailView. Most tests share the document
 * built by march(), so a change to its operations moves many of the expected numbers. The last
 * test requires the overloads that read AccountOperations to give the same answers as those that
 * read the whole document.
 */
#include "features/analysis/analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/operations/operations_list.h"
#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

// An empty categoryId still writes the member, as an empty text. An operation with no such member
// at all has to be built with operation() directly.
Json categorised(std::string id, std::string date, std::string type, Cents amount,
                 std::string categoryId, JsonObject extra = {}) {
  extra.emplace_back("categoryId", Json(categoryId));
  return operation(id, "courant", date, type, amount, std::move(extra));
}

// March 2026 on a current account: a salary, groceries, a budget line, both
// sides of a transfer, an uncategorised expense, one whose category was
// removed from the catalogue, and operations of other months and accounts.
AppData march() {
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking"),
                    account("livret", "Livret", "savings")};
  parts.categories = {category("courses", "Courses", "expense"),
                      category("salaires", "Salaires", "income"),
                      category("virement-interne", "Virement interne", "both")};
  parts.budgets = {budget("b", "courant", "courses", Cents{30000})};
  // In March the expenses of courant without the budget line are 4000 + 1000 for courses, 20000
  // transferred, 700 + 300 without category and 900 for the removed one: 26900 in all. Income is
  // 250000 + 5000, and the refund adds 0.
  parts.operations = {
      categorised("salary", "2026-03-01", "income", Cents{250000}, "salaires"),
      categorised("shop", "2026-03-04", "expense", Cents{4000}, "courses"),
      categorised("shop2", "2026-03-20", "expense", Cents{1000}, "courses"),
      categorised("line", "2026-03-31", "expense", Cents{25000}, "courses",
                  {{"budgetId", Json("b")}}),
      categorised("out", "2026-03-10", "expense", Cents{20000}, "virement-interne",
                  {{"destinationAccountId", Json("livret")}}),
      categorised("in", "2026-03-11", "income", Cents{5000}, "virement-interne"),
      operation("bare", "courant", "2026-03-12", "expense", Cents{700}),
      categorised("empty", "2026-03-13", "expense", Cents{300}, ""),
      categorised("gone", "2026-03-14", "expense", Cents{900}, "ancienne"),
      categorised("refund", "2026-03-15", "income", Cents{0}, "courses"),
      categorised("february", "2026-02-27", "expense", Cents{100}, "courses"),
      operation("elsewhere", "livret", "2026-03-10", "income", Cents{20000},
                {{"categoryId", Json("virement-interne")}}),
  };
  return document(parts);
}

std::vector<std::string> ids(const std::vector<const Operation*>& operations) {
  std::vector<std::string> out;
  for (const Operation* operation : operations) out.emplace_back(operation->id);
  return out;
}

TEST(AnalysisOperations, MonthAndAccountWithoutBudgetLinesInListOrder) {
  const AppData data = march();
  // The result goes by date, so shop2 of the 20th comes last although it stands third in the
  // document. The budgetId excludes line, the month excludes february and the account excludes
  // elsewhere. A refund of 0 is still listed.
  EXPECT_EQ(ids(analysisOperations(data.operations, "courant", "2026-03")),
            (std::vector<std::string>{"salary", "shop", "out", "in", "bare", "empty", "gone",
                                      "refund", "shop2"}));
  EXPECT_TRUE(analysisOperations(data.operations, "courant", "2026-04").empty());
}

TEST(TotalsByCategory, GroupsTransfersUncategorisedAndUnknownIds) {
  const AppData data = march();
  // The result holds pointers to operations of data, which therefore has to outlive it.
  const auto operations = analysisOperations(data.operations, "courant", "2026-03");
  struct Case {
    OperationType type;
    std::vector<CategoryTotal> expected;
  };
  const Case cases[] = {
      // The transfer counts on each side; the budget line never; a sum of 0 is dropped.
      {OperationType::Income, {{"salaires", Cents{250000}}, {"virement-interne", Cents{5000}}}},
      // Missing and empty ids are one group; an unknown id keeps its own.
      {OperationType::Expense,
       {{"courses", Cents{5000}},
        {"virement-interne", Cents{20000}},
        {"", Cents{1000}},
        {"ancienne", Cents{900}}}},
  };
  // The order is part of the comparison. Groups stand in the order their first operation appears:
  // courses on the 4th comes before the larger transfer of the 10th. Sorting by amount is left to
  // the legend.
  for (const Case& c : cases) EXPECT_EQ(totalsByCategory(operations, c.type), c.expected);

  EXPECT_EQ(categoryDisplayName(data.categories, "courses"), "Courses");
  // A category missing from the catalogue shows its id, so its total does not vanish or merge with
  // the operations that have no category.
  EXPECT_EQ(categoryDisplayName(data.categories, "ancienne"), "ancienne");
  EXPECT_EQ(categoryDisplayName(data.categories, ""), "Sans catégorie");
}

TEST(ShareText, TwoDecimalsAfterAComma) {
  struct Case {
    Cents amount, total;
    std::string_view expected;
  };
  // 5000 of 15000 is 33.333 and 10000 of 15000 is 66.667, so the second decimal is rounded, not
  // cut. A total of 0 gives 0,00 instead of a division by zero, and 1 of 300000 is too small to
  // show.
  const Case cases[] = {
      {Cents{1250}, Cents{10000}, "12,50 %"}, {Cents{5000}, Cents{5000}, "100,00 %"},
      {Cents{5000}, Cents{15000}, "33,33 %"}, {Cents{10000}, Cents{15000}, "66,67 %"},
      {Cents{5000}, Cents{0}, "0,00 %"},      {Cents{1}, Cents{300000}, "0,00 %"}};
  for (const Case& c : cases) EXPECT_EQ(shareText(c.amount, c.total), c.expected);
}

TEST(MonthsEnding, ConsecutiveMonthsOldestFirst) {
  // The given month is included and comes last. Four months back from March cross into the
  // previous year, so the list starts in December 2025.
  EXPECT_EQ(monthsEnding("2026-03", 4),
            (std::vector<std::string>{"2025-12", "2026-01", "2026-02", "2026-03"}));
  EXPECT_EQ(monthsEnding("2026-03", 12).front(), "2025-04");
}

TEST(SortLegend, AmountThenFrenchNameThenId) {
  // The input is out of order on purpose. Loyer has the largest amount and Zoo the smallest, while
  // the three entries of 500 are ordered by name. A comparison of UTF-8 bytes would put Étude
  // before école; French order puts it after.
  std::vector<NamedTotal> totals = {{"z", "Zoo", Cents{100}},
                                    {"e2", "école", Cents{500}},
                                    {"e1", "Ecole", Cents{500}},
                                    {"a", "Étude", Cents{500}},
                                    {"big", "Loyer", Cents{900}}};
  sortLegend(totals);
  std::vector<std::string> order;
  for (const NamedTotal& total : totals) order.push_back(total.categoryId);
  EXPECT_EQ(order, (std::vector<std::string>{"big", "e1", "e2", "a", "z"}));
  EXPECT_EQ(sliceColour(0), "#0a66c2");
  // Index 10 starts again at the first colour, so a long legend never runs out of colours but may
  // repeat them.
  EXPECT_EQ(sliceColour(10), "#0a66c2");
  EXPECT_EQ(sliceColour(9), "#9a3412");
}

// The ring has its centre at 100,100 with radii 78 and 50. A path follows the outer arc clockwise,
// goes in to the inner circle and returns anticlockwise. A quarter thus runs from 100,22 at the
// top to 178,100 on the right, and the remaining 270 degrees need the large-arc flag because they
// exceed 180.
TEST(RingSlices, DrawsArcsClockwiseFromTheTop) {
  // A quarter then three quarters: the second takes the large arc.
  EXPECT_EQ(ringSlices({Cents{100}, Cents{300}}),
            (std::vector<RingSlice>{
                {"M 100 22 A 78 78 0 0 1 178 100 L 150 100 A 50 50 0 0 0 100 50 Z", false},
                {"M 178 100 A 78 78 0 1 1 100 22 L 100 50 A 50 50 0 1 0 150 100 Z", false}}));
  // One category is a full ring, both circles drawn twice as half circles.
  const std::string full =
      "M 100 22 A 78 78 0 1 1 100 178 A 78 78 0 1 1 100 22 Z "
      "M 100 50 A 50 50 0 1 1 100 150 A 50 50 0 1 1 100 50 Z";
  // An SVG arc that ends where it starts draws nothing, so a lone category needs half circles.
  // Both circles run the same way round, which under the nonzero fill rule would fill the hole;
  // the true member marks such a slice.
  EXPECT_EQ(ringSlices({Cents{4200}}), (std::vector<RingSlice>{{full, true}}));
  // Three equal thirds: coordinates to two decimals, the last closing at the top.
  const std::vector<RingSlice> thirds = ringSlices({Cents{5000}, Cents{5000}, Cents{5000}});
  ASSERT_EQ(thirds.size(), 3u);
  // A third ends at 120 degrees: 100 + 78 × sin 120° = 167.55 and 100 - 78 × cos 120° = 139. On
  // the inner circle x is 143.30, written as 143.3 without the trailing zero.
  EXPECT_EQ(thirds[0].path, "M 100 22 A 78 78 0 0 1 167.55 139 L 143.3 125 A 50 50 0 0 0 100 50 Z");
  EXPECT_EQ(thirds[2].path, "M 32.45 139 A 78 78 0 0 1 100 22 L 100 50 A 50 50 0 0 0 56.7 125 Z");
  EXPECT_TRUE(ringSlices({}).empty());
}

TEST(CategoryMonthTotal, OneMonthOrTwelveInOnePass) {
  const AppData data = march();
  const std::vector<std::string> months = monthsEnding("2026-03", 12);
  struct Case {
    OperationType type;
    std::string categoryId;
  };
  // Covers a normal category, the group without category, one side of the transfers, and an income
  // on courses whose only March operation is 0.
  const Case cases[] = {{OperationType::Expense, "courses"},
                        {OperationType::Expense, ""},
                        {OperationType::Income, "virement-interne"},
                        {OperationType::Income, "courses"}};
  for (const Case& c : cases) {
    // The totals come back in the order of months, so index i of both lists means the same month.
    const std::vector<Cents> totals =
        categoryMonthTotals(data.operations, "courant", months, c.type, c.categoryId);
    for (std::size_t i = 0; i < months.size(); ++i) {
      EXPECT_EQ(totals[i],
                categoryMonthTotal(data.operations, "courant", months[i], c.type, c.categoryId))
          << c.categoryId << " " << months[i];
    }
  }
  // The comparison above would also pass if both functions were wrong in the same way, so fixed
  // values are checked too. March gives 4000 + 1000, without the budget line of 25000.
  EXPECT_EQ(
      categoryMonthTotal(data.operations, "courant", "2026-03", OperationType::Expense, "courses"),
      Cents{5000});
  EXPECT_EQ(
      categoryMonthTotal(data.operations, "courant", "2026-02", OperationType::Expense, "courses"),
      Cents{100});
}

TEST(AnalysisView, EmptyDirectionsAndSortedLegend) {
  const AppData data = march();
  const Json empty = analysisView(data, "courant", "2026-05", "2026-03");
  // May 2026 has no operations, so both directions must report themselves as empty and show a
  // plain zero without a sign.
  for (const Json& block : empty.find("directions")->asArray()) {
    EXPECT_TRUE(block.find("empty")->asBool());
    EXPECT_EQ(block.find("total")->find("text")->asString(), "0,00\u00a0€");
    EXPECT_EQ(block.find("total")->find("kind")->asString(), "plain");
  }
  EXPECT_EQ(empty.find("directions")->asArray()[1].find("emptyText")->asString(),
            "Aucune sortie ce mois.");

  const Json view = analysisView(data, "courant", "2026-03", "2026-03");
  EXPECT_EQ(view.find("title")->asString(), "Mars");
  // Expenses are the second direction; income is the first.
  const Json& expenses = view.find("directions")->asArray()[1];
  EXPECT_EQ(expenses.find("heading")->asString(), "Sorties");
  EXPECT_EQ(expenses.find("total")->find("text")->asString(), "\u2212269,00\u00a0€");
  // Here the groups go by amount: 20000, 5000, 1000, 900. Positions in the categories list below
  // follow this order.
  EXPECT_EQ(expenses.find("chartLabel")->asString(),
            "Virement interne, Courses, Sans catégorie, ancienne");
  const Json& transfer = expenses.find("categories")->asArray()[0];
  // 20000 of 26900 is 74.349 percent, rounded to 74,35.
  EXPECT_EQ(transfer.find("share")->asString(), "74,35 %");
  EXPECT_EQ(transfer.find("amount")->find("text")->asString(), "\u2212200,00\u00a0€");
  EXPECT_EQ(transfer.find("colour")->asString(), "#0a66c2");
  // The third entry is the group without category, which has no catalogue record to take an icon
  // from.
  EXPECT_TRUE(expenses.find("categories")->asArray()[2].find("icon")->isNull());
}

TEST(CategoryDetailView, BarsOfTwelveMonthsAndTheListedMonthsOperations) {
  const AppData data = march();
  // The two months have different roles: 2026-03 is the last of the twelve bars, while 2026-02 is
  // the month whose operations are listed.
  CategoryDetailQuery query{"courant", "2026-03", OperationType::Expense, "courses", "2026-02"};
  const Json view = categoryDetailView(data, query, "2026-03");
  EXPECT_EQ(view.find("heading")->asString(), "Courses, Sorties");
  EXPECT_EQ(view.find("listedTitle")->asString(), "Février 2026");
  const JsonArray& bars = view.find("bars")->asArray();
  ASSERT_EQ(bars.size(), 12u);
  EXPECT_EQ(bars[0].find("label")->asString(), "Avril 2025");
  EXPECT_EQ(bars[10].find("name")->asString(), "Février 2026, Courses");
  EXPECT_TRUE(bars[10].find("pressed")->asBool());
  EXPECT_EQ(bars[10].find("height")->asNumber(), 2.0);  // 1,00 € of 50,00 €
  // Heights are percentages of the highest month. March with 5000 is the highest and gets 100, so
  // February with 100 gets 2.
  EXPECT_EQ(bars[11].find("height")->asNumber(), 100.0);
  // A month without any amount is marked as flat.
  EXPECT_TRUE(bars[0].find("flat")->asBool());
  const JsonArray& rows = view.find("rows")->asArray();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].find("id")->asString(), "february");
  EXPECT_EQ(rows[0].find("date")->asString(), "ven. 27 févr.");
  EXPECT_TRUE(view.find("emptyText")->isNull());

  // The group without category lists only operations without one.
  query = {"courant", "2026-03", OperationType::Expense, "", "2026-03"};
  const Json none = categoryDetailView(data, query, "2026-03");
  // Both ways of having no category are listed: bare lacks the member and empty holds an empty
  // text.
  EXPECT_EQ(none.find("rows")->asArray().size(), 2u);
  query.listedMonth = "2026-01";
  EXPECT_EQ(categoryDetailView(data, query, "2026-03").find("emptyText")->asString(),
            "Aucune opération ce mois.");
}

// The host reads the account's sorted operations; the answers are the plain ones.
TEST(AnalysisFromSortedOperations, GivesThePlainAnswers) {
  const AppData data = march();
  const AccountOperations sorted(data, data.accounts[0]);
  // One month with many operations, one with a single operation and one with none, so an empty
  // range is covered as well.
  for (const char* month : {"2026-03", "2026-02", "2026-05"}) {
    EXPECT_EQ(ids(analysisOperations(sorted, month)),
              ids(analysisOperations(data.operations, "courant", month)));
    // The complete views are compared, so a difference in any member fails, not just one in the
    // totals.
    EXPECT_EQ(analysisView(data, sorted, month, "2026-03"),
              analysisView(data, "courant", month, "2026-03"));
  }
  for (const auto& [type, categoryId] :
       std::vector<std::pair<OperationType, std::string>>{{OperationType::Expense, "courses"},
                                                          {OperationType::Expense, ""},
                                                          {OperationType::Income, "salaires"}}) {
    const CategoryDetailQuery query{"courant", "2026-03", type, categoryId, "2026-02"};
    EXPECT_EQ(categoryDetailView(data, sorted, query, "2026-03"),
              categoryDetailView(data, query, "2026-03"));
  }
}

}  // namespace
}  // namespace calepa
