/*
 * Tests the JSON view of one account's operations: which rows are sent, in what order, and with
 * which headings, running balances, cell texts, category choices and budget lines. The list tests
 * take a document from the fixture helpers, pass it through listView and read the result back with
 * rows, rowIds, balances, itemTrail or rowOf. The last two tests cover reuse between versions of a
 * document: AccountOperations rebuilt from an earlier version, and ListViewMemory answers that
 * leave out rows the page already holds. Both compare the reused result with one built from
 * nothing, so a change to sorting or to the view must keep the two paths equal.
 */
#include "features/operations/operations_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "features/budgets/budget_line.h"
#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

// Passed as the current day by listView, so the expected headings do not depend on the clock:
// "Hier" is 14 January and the upcoming rows start on the 16th. Moving this date changes the
// trails expected in HeadingsAroundToday.
constexpr std::string_view kToday = "2026-01-15";

// Takes the query by value so that it can fill in the account and month a test left empty; a test
// on another account, such as "vide", sets it beforehand. An absent view is recorded as a failure
// and replaced by a default Json, so the helper itself never reads an empty optional.
Json listView(const AppData& document, OperationsListQuery query) {
  if (query.accountId.empty()) query.accountId = "courant";
  if (query.month.empty()) query.month = "2026-01";
  std::optional<Json> view = operationsListView(document, query, kToday, budgetLineView());
  EXPECT_TRUE(view.has_value());
  return view.value_or(Json());
}

// The pointers lead into view itself, so view must outlive the result. Headings and the upcoming
// mark are skipped, which leaves the operation rows in the order they were sent.
std::vector<const Json*> rows(const Json& view) {
  std::vector<const Json*> found;
  for (const Json& item : view.find("items")->asArray()) {
    if (item.find("kind")->asString() == "row") found.emplace_back(item.find("row"));
  }
  return found;
}

std::vector<std::string> rowIds(const Json& view) {
  std::vector<std::string> ids;
  for (const Json* row : rows(view)) ids.emplace_back(row->find("id")->asString());
  return ids;
}

// Reads the formatted text and not a number, so a comparison also covers the separators, the sign
// and the currency.
std::vector<std::string> balances(const Json& view) {
  std::vector<std::string> texts;
  for (const Json* row : rows(view))
    texts.emplace_back(row->find("balance")->find("text")->asString());
  return texts;
}

// Every item in order: "#heading", "!upcoming" or the row's id.
std::vector<std::string> itemTrail(const Json& view) {
  std::vector<std::string> trail;
  for (const Json& item : view.find("items")->asArray()) {
    const std::string_view kind = item.find("kind")->asString();
    if (kind == "row") {
      trail.emplace_back(item.find("row")->find("id")->asString());
    } else {
      // Any kind other than "row" and "heading" gets "!", so an item of an unexpected kind still
      // shows up in the trail instead of being dropped.
      trail.emplace_back((kind == "heading" ? "#" : "!") +
                         std::string(item.find("text")->asString()));
    }
  }
  return trail;
}

// Returns a pointer into view, so view has to stay alive while the row is read. For an unknown id
// the recorded failure names it and the result is null.
const Json* rowOf(const Json& view, std::string_view id) {
  for (const Json* row : rows(view)) {
    if (row->find("id")->asString() == id) return row;
  }
  ADD_FAILURE() << "no row " << id;
  return nullptr;
}

// The running balance starts from the opening balance and adds just the rows that pass the filter.
// The numbers imply an opening of 100 €: "pointed" alone gives 95 after its 5 € expense, and
// "first" gives 60 after 40. With the salary of 3 000 € in the list "pointed" stands at 3 055;
// with expenses only it stands at 55.
TEST(OperationsList, RowsInListOrderWithRunningBalancesOverTheRowsThatPass) {
  const AppData data = mixedAccount();
  struct Case {
    const char* name;
    OperationFilters filters;
    std::string monthFilter;
    std::vector<std::string> ids;
    std::vector<std::string> balances;
  };
  // An empty month filter lets every month through, while "2025-12" leaves no row although the
  // account has operations. The search text is typed with outer spaces and in capitals to show
  // that neither matters.
  const std::vector<Case> cases = {
      {"no filter",
       {},
       "",
       {"first", "salary", "pointed", "early", "late"},
       {noBreak("60,00 €"), noBreak("3 060,00 €"), noBreak("3 055,00 €"), noBreak("3 035,00 €"),
        noBreak("3 025,00 €")}},
      {"expenses only add up the expenses",
       {.type = TypeFilter::Expense},
       "",
       {"first", "pointed", "early", "late"},
       {noBreak("60,00 €"), noBreak("55,00 €"), noBreak("35,00 €"), noBreak("25,00 €")}},
      {"pointed only", {.checked = CheckedFilter::Checked}, "", {"pointed"}, {noBreak("95,00 €")}},
      {"unpointed only",
       {.checked = CheckedFilter::Unchecked},
       "",
       {"first", "salary", "early", "late"},
       {noBreak("60,00 €"), noBreak("3 060,00 €"), noBreak("3 040,00 €"), noBreak("3 030,00 €")}},
      {"one category", {.categoryId = "courses"}, "", {"first"}, {noBreak("60,00 €")}},
      {"search in the label, any case",
       {.search = "  MARCH "},
       "",
       {"first"},
       {noBreak("60,00 €")}},
      {"another month", {}, "2025-12", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The month member stays empty here and is filled in by listView; monthFilter is a separate
    // member, and it is the one that narrows the rows.
    const Json view = listView(data, {.monthFilter = c.monthFilter, .filters = c.filters});
    EXPECT_EQ(rowIds(view), c.ids);
    EXPECT_EQ(balances(view), c.balances);
  }
}

// Each operation is there for one special case: "a" for capitals and amount formats, "b" for an
// inactive category, "c" for a blank label and no category, "d" for a transfer whose label keeps
// its case, "e" for a destination account that does not exist.
TEST(OperationsList, RowCellsAndSharedCategoryChoices) {
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking", Cents{0}),
                    account("livret", "Livret", "savings", Cents{0})};
  parts.categories = {category("courses", "Courses", "expense"),
                      category("ancienne", "Ancienne", "expense", false),
                      category("cadeaux", "Cadeaux", "both"),
                      category("virement-interne", "Virement interne", "both")};
  parts.operations = {
      operation("a", "courant", "2026-01-05", "expense", Cents{123456},
                {{"label", Json("carrefour city")}, {"categoryId", Json("courses")}}),
      operation("b", "courant", "2026-01-06", "expense", Cents{100},
                {{"label", Json("Vieux")}, {"categoryId", Json("ancienne")}}),
      operation("c", "courant", "2026-01-07", "income", Cents{2500},
                {{"label", Json("  ")}, {"preserveLabelCase", Json(true)}}),
      operation("d", "courant", "2026-01-08", "expense", Cents{5000},
                {{"label", Json("Épargne iPhone")},
                 {"categoryId", Json("virement-interne")},
                 {"destinationAccountId", Json("livret")},
                 {"preserveLabelCase", Json(true)}}),
      operation("e", "courant", "2026-01-09", "expense", Cents{100},
                {{"destinationAccountId", Json("deleted")}}),
  };
  const Json view = listView(document(parts), {});

  const Json& a = *rowOf(view, "a");
  EXPECT_EQ(a.find("dateLabel")->asString(), "lun. 5 janv.");
  EXPECT_EQ(a.find("labelShown")->asString(), "CARREFOUR CITY");
  EXPECT_EQ(a.find("label")->asString(), "carrefour city");
  // The text for editing has neither grouping space, sign nor currency, while the shown text has
  // all three. The opening balance is zero, so the balance after this first expense equals its
  // signed amount.
  EXPECT_EQ(a.find("amountEdit")->asString(), "1234,56");
  EXPECT_EQ(a.find("amountText")->asString(), noBreak("−1 234,56 €"));
  EXPECT_EQ(a.find("balance")->find("text")->asString(), noBreak("−1 234,56 €"));
  EXPECT_TRUE(a.find("balance")->find("negative")->asBool());
  EXPECT_EQ(a.find("choices")->asString(), "expense");
  EXPECT_TRUE(a.find("destinationName")->isNull());
  EXPECT_TRUE(a.find("budget")->isNull());

  const Json& c = *rowOf(view, "c");
  EXPECT_EQ(c.find("labelShown")->asString(), "—");
  EXPECT_EQ(c.find("amountText")->asString(), noBreak("25,00 €"));
  EXPECT_EQ(c.find("categoryId")->asString(), "");
  EXPECT_EQ(c.find("choices")->asString(), "income");
  // Without a category the bubble's colour comes from the operation's type, here "income".
  EXPECT_EQ(c.find("bubble")->asString(), std::string(bubbleColour("income")));

  const Json& d = *rowOf(view, "d");
  EXPECT_EQ(d.find("labelShown")->asString(), "Épargne iPhone");
  EXPECT_EQ(d.find("destinationName")->asString(), "Livret");
  EXPECT_TRUE(rowOf(view, "e")->find("destinationName")->isNull());

  // The inactive current category is offered, marked, to its row only.
  EXPECT_EQ(rowOf(view, "b")->find("choices")->asString(), "expense+ancienne");
  // Rows name their list of choices by key instead of carrying it, and the lists stand once in the
  // view. The five rows need three of them: "expense", "income" and "expense+ancienne", the last
  // one being the expense list with the inactive category of row "b" added in its place.
  const Json& choices = *view.find("categoryChoices");
  ASSERT_EQ(choices.asObject().size(), 3u);
  // Flattens the groups of one list, so the order of the options is checked but not where one
  // group ends and the next begins.
  const auto texts = [&](std::string_view key) {
    std::vector<std::string> found;
    for (const Json& group : choices.find(key)->asArray()) {
      for (const Json& option : group.find("options")->asArray()) {
        found.emplace_back(option.find("text")->asString());
      }
    }
    return found;
  };
  EXPECT_EQ(texts("expense"), (std::vector<std::string>{"Courses", "Cadeaux", "Virement interne"}));
  EXPECT_EQ(texts("expense+ancienne"), (std::vector<std::string>{"Courses", "Ancienne (Désactivée)",
                                                                 "Cadeaux", "Virement interne"}));
  EXPECT_EQ(texts("income"), (std::vector<std::string>{"Cadeaux", "Virement interne"}));
}

// Around the current day the headings name single days, and elsewhere they name months, with the
// year added when it is not the current one. A heading appears when it differs from that of the
// row before, so "Janvier" comes twice: once before the named days and once after them for the
// 22nd.
TEST(OperationsList, HeadingsAroundToday) {
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking")};
  for (const char* date : {"2025-12-20", "2026-01-02", "2026-01-03", "2026-01-13", "2026-01-14",
                           "2026-01-15", "2026-01-16", "2026-01-22"}) {
    // The date doubles as the id, so the expected trails can be read as dates.
    parts.operations.push_back(operation(date, "courant", date, "expense", Cents{100}));
  }
  const AppData data = document(parts);
  EXPECT_EQ(itemTrail(listView(data, {})),
            (std::vector<std::string>{"#Décembre 2025", "2025-12-20", "#Janvier", "2026-01-02",
                                      "2026-01-03", "#Avant-hier", "2026-01-13", "#Hier",
                                      "2026-01-14", "#Aujourd’hui", "2026-01-15", "!À venir",
                                      "#Demain", "2026-01-16", "#Janvier", "2026-01-22"}));
  // The first row sent always has its heading.
  EXPECT_EQ(
      itemTrail(listView(data, {.count = 4})),
      (std::vector<std::string>{"#Hier", "2026-01-14", "#Aujourd’hui", "2026-01-15", "!À venir",
                                "#Demain", "2026-01-16", "#Janvier", "2026-01-22"}));
  // "À venir" stands before the first upcoming row only when that row is sent.
  EXPECT_EQ(itemTrail(listView(data, {.count = 1})),
            (std::vector<std::string>{"#Janvier", "2026-01-22"}));
  // Among the filtered rows: with the first upcoming row filtered out, the
  // heading moves to the next one.
  parts.operations[6] = operation("2026-01-16", "courant", "2026-01-16", "income", Cents{100});
  // The count of two applies to the rows that pass the filter. Once the 16th has become an income,
  // the last two expenses are the 15th and the 22nd, and the upcoming mark stands before the 22nd.
  EXPECT_EQ(
      itemTrail(listView(document(parts), {.filters = {.type = TypeFilter::Expense}, .count = 2})),
      (std::vector<std::string>{"#Aujourd’hui", "2026-01-15", "!À venir", "#Janvier",
                                "2026-01-22"}));
}

// With 120 expenses of 1 € and an opening balance of −25,50 €, each balance tells how many rows
// came before it. The opening line is sent when the oldest row is reached and no filter is active.
TEST(OperationsList, PagingOpeningLineAndEmptyList) {
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking", Cents{-2550}),
                    account("vide", "Vide", "checking", Cents{0})};
  for (int i = 0; i < 120; ++i) {
    // Gives days 10 to 27, which have two digits and exist in both months, so no padding is
    // needed.
    const std::string day = std::to_string(10 + i % 18);
    parts.operations.push_back(operation("op-" + std::to_string(i), "courant",
                                         "2025-" + std::string(i < 60 ? "11" : "12") + "-" + day,
                                         "expense", Cents{100}));
  }
  const AppData data = document(parts);
  struct Case {
    const char* name;
    std::string accountId;
    OperationsListQuery query;
    std::int64_t shown;
    bool older, opening, empty;
  };
  // A search that lets all 120 rows through still counts as a filter and drops the opening line,
  // while a search of blanks, the no-break space included, does not. The two lists without rows
  // differ as well: "empty" is set when a filter removed everything, but not for an account
  // without operations, which still shows its opening line.
  const std::vector<Case> cases = {
      {"the first page", "courant", {}, 50, true, false, false},
      {"one page more", "courant", {.count = 100}, 100, true, false, false},
      {"everything", "courant", {.count = 120}, 120, false, true, false},
      {"beyond the end", "courant", {.count = 500}, 120, false, true, false},
      {"everything, filtered",
       "courant",
       {.filters = {.search = "achat"}, .count = 500},
       120,
       false,
       false,
       false},
      {"a blank search is no filter",
       "courant",
       {.filters = {.search = " \u00A0"}, .count = 500},
       120,
       false,
       true,
       false},
      {"nothing passes",
       "courant",
       {.filters = {.type = TypeFilter::Income}},
       0,
       false,
       false,
       true},
      {"no operation at all", "vide", {}, 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case is const, so its query is copied before the account is set.
    OperationsListQuery query = c.query;
    query.accountId = c.accountId;
    const Json view = listView(data, query);
    EXPECT_EQ(view.find("shown")->asNumber(), c.shown);
    EXPECT_EQ(view.find("older")->asBool(), c.older);
    EXPECT_EQ(!view.find("opening")->isNull(), c.opening);
    EXPECT_EQ(view.find("empty")->asBool(), c.empty);
  }
  const Json page = listView(data, {});
  EXPECT_EQ(page.find("total")->asNumber(), 120);
  // The latest rows are sent, still oldest first.
  EXPECT_EQ(rows(page).front()->find("balance")->find("text")->asString(), noBreak("−96,50 €"));
  // The page holds rows 71 to 120. The first one stands at −25,50 − 71 = −96,50 and the last at
  // −25,50 − 120 = −145,50, which shows that the rows left out still count towards the balance.
  EXPECT_EQ(rows(page).back()->find("balance")->find("text")->asString(), noBreak("−145,50 €"));
  // Copies the member out, because the view it belongs to is a temporary that ends with this
  // statement.
  const Json opening = *listView(data, {.count = 120}).find("opening");
  // The text for editing uses the plain hyphen of a keyboard, the displayed balance the minus sign
  // U+2212.
  EXPECT_EQ(opening.find("editText")->asString(), "-25,50");
  EXPECT_EQ(opening.find("balance")->find("text")->asString(), noBreak("−25,50 €"));
}

// The budget line stands for 320 € of spending, set against four budget amounts. Against 300 €
// that is 106,67 %, rounded to 107, with 20 € over; against 1 234,56 € it is 25,9 %, rounded to
// 26. A budget spent exactly gives 100 % and no overrun. A budget of zero gives 0 % instead of a
// division by zero, and the whole 320 € is over.
TEST(OperationsList, BudgetLines) {
  struct Case {
    Cents budgetAmount;
    std::string phrase;
    std::int64_t percent;
    std::string percentText;
    Json overrun;
  };
  const std::vector<Case> cases = {
      {Cents{30000}, "Budget · Courses · " + noBreak("300 €"), 107, "107 %",
       Json("Dépassement " + noBreak("20,00 €"))},
      {Cents{123456}, "Budget · Courses · " + noBreak("1 235 €"), 26, "26 %", Json()},
      {Cents{32000}, "Budget · Courses · " + noBreak("320 €"), 100, "100 %", Json()},
      {Cents{0}, "Budget · Courses · " + noBreak("0 €"), 0, "0 %",
       Json("Dépassement " + noBreak("320,00 €"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budgetAmount);
    const Json view = listView(document(budgetedAccount(c.budgetAmount)), {});
    const Json& line = *rowOf(view, "line")->find("budget");
    EXPECT_TRUE(line.find("exists")->asBool());
    // The phrase rounds the budget to whole euros, so 1 234,56 € reads 1 235 €, while the overrun
    // keeps its cents.
    EXPECT_EQ(line.find("markName")->asString(), c.phrase);
    EXPECT_EQ(line.find("text")->asString(), c.phrase);
    EXPECT_EQ(line.find("percent")->asNumber(), c.percent);
    EXPECT_EQ(line.find("percentText")->asString(), c.percentText);
    EXPECT_EQ(line.find("overrun")->isNull() ? Json() : *line.find("overrun"), c.overrun);
  }

  const Json view = listView(document(budgetedAccount(Cents{30000})), {});
  // This row refers to a budget that no longer exists. It falls back on its own label, shown in
  // capitals, and has neither percentage nor overrun, but its category is still named.
  const Json& orphan = *rowOf(view, "orphan")->find("budget");
  EXPECT_FALSE(orphan.find("exists")->asBool());
  EXPECT_EQ(orphan.find("markName")->asString(), "Budget");
  EXPECT_EQ(orphan.find("text")->asString(), "ANCIEN BUDGET");
  EXPECT_TRUE(orphan.find("percent")->isNull());
  EXPECT_EQ(orphan.find("categoryName")->asString(), "Loisirs");
  EXPECT_TRUE(orphan.find("overrun")->isNull());
}

// The budget of 1 234,56 € puts both a rounded amount and a grouping space into the phrase, so the
// search has to work on the text as displayed and not on the stored amount.
TEST(OperationsList, SearchFindsABudgetLineByItsPhrase) {
  const AppData data = document(budgetedAccount(Cents{123456}));
  struct Case {
    std::string typed;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases = {
      // Typed with ordinary spaces where the phrase has no-break ones.
      {"1 235 €", {"line"}},
      {"Budget · courses · 1 235", {"line"}},
      {noBreak("1 235"), {"line"}},
      // A line whose budget is gone is found by its label only.
      {"budget", {"line", "orphan"}},
      {"loisirs", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The word "loisirs" finds nothing although it is the category name of the orphan row: that
    // name is not part of what is searched.
    EXPECT_EQ(rowIds(listView(data, {.filters = {.search = c.typed}})), c.ids);
  }
}

// The pairs of letters need different steps to fold: É to é is 0x20 apart in Unicode, Œ to œ is 1,
// and the Greek Ί to ί is 0x25. The signs × and ÷ lie among the Latin letters and are 0x20 apart
// as well, without being a pair of cases.
TEST(OperationsList, SearchFoldsCaseAccentsCapitalsAndNoBreakSpaces) {
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking")};
  const std::vector<std::pair<std::string, std::string>> labels = {
      {"ecole", "ÉCOLE SAINT-ÉLOI"}, {"latin", "ÀÂÇÈÊËÎÏÔÖÙÛÜ ×÷ß"},
      {"oeuf", "Œufs ×2"},           {"grec", "ΣΟΦΊΑ"},
      {"espace", "Loyer\u00A0mars"}, {"fine", "Prime\u202Fannuelle"},
  };
  for (const auto& [id, label] : labels) {
    parts.operations.push_back(
        operation(id, "courant", "2026-01-05", "expense", Cents{100}, {{"label", Json(label)}}));
  }
  const AppData data = document(parts);
  // Folding the case does not strip accents from other letters: "é" finds the label with É but not
  // the one with È, Ê and Ë.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"école saint-éloi", {"ecole"}},
      {"àâçèêëîïôöùûü ×÷ß", {"latin"}},
      {"ÀÂÇ", {"latin"}},
      {"œufs", {"oeuf"}},
      {"σοφία", {"grec"}},
      {"loyer mars", {"espace"}},
      {"prime annuelle", {"fine"}},
      {"é", {"ecole"}},
  };
  for (const auto& [typed, ids] : cases) {
    EXPECT_EQ(rowIds(listView(data, {.filters = {.search = typed}})), ids) << typed;
  }
}

// The unit of the hash matters beyond ASCII: "é" is one UTF-16 unit but two UTF-8 bytes, and
// U+1F600 is a surrogate pair, D83D DE00, so two units. Hashing bytes or whole code points would
// feed it other values. Different texts may share a colour, as "alimentation" and "é" do.
TEST(OperationsList, BubbleColourHashesUtf16CodeUnits) {
  const std::vector<std::pair<std::string, std::string_view>> cases = {
      {"expense", "#6c4dff"},
      {"income", "#12a3a8"},
      {"alimentation", "#7d8796"},
      {"virement-interne", "#c73686"},
      {"", "#12a3a8"},
      {"é", "#7d8796"},
      {"\U0001F600", "#3a6ee8"},
      {"café\U0001F600", "#7d8796"},
  };
  for (const auto& [text, colour] : cases) EXPECT_EQ(bubbleColour(text), colour) << text;
}

// The sorted operations rebuilt from an earlier version equal those read afresh,
// whatever the change between the two versions.
TEST(AccountOperations, RebuiltFromAnEarlierVersionEqualsAFreshBuild) {
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking", Cents{5000}),
                    account("joint", "Joint", "checking")};
  // Every third operation belongs to the other account, so positions in the document differ from
  // positions in the account's sorted list. The 200 operations fall on 28 days, so several share a
  // day and the order within a day is exercised too.
  for (int i = 0; i < 200; ++i) {
    const std::string day = std::string(i % 28 < 9 ? "0" : "").append(std::to_string(i % 28 + 1));
    parts.operations.push_back(operation(
        "op-" + std::to_string(1000 + i), i % 3 == 0 ? "joint" : "courant", "2025-11-" + day,
        i % 4 == 0 ? "income" : "expense", Cents{100 + i},
        {{"checked", Json(i % 5 == 0)},
         {"createdAt", Json("2025-11-01T10:00:" + std::to_string(10 + i % 50) + ".000Z")}}));
  }
  const auto before = std::make_shared<const AppData>(document(parts));
  // Makes a new record on 15 November, in the middle of the existing dates, so an added operation
  // has to be merged into the list and not just put at its end.
  const auto fresh = [](std::string id) {
    return std::make_shared<const Operation>(
        Operation::fromJson(operation(id, "courant", "2025-11-15", "expense", Cents{777})));
  };

  struct Case {
    const char* name;
    std::function<void(AppData&)> change;
  };
  // The changes cover equal records at the same place, shifted places, and a document in which no
  // record object is shared with the earlier version although the contents are the same.
  const std::vector<Case> cases = {
      {"nothing", [](AppData&) {}},
      {"one replaced in place", [&](AppData& d) { d.operations[10] = fresh("op-1010"); }},
      {"one moved to the other account",
       [](AppData& d) {
         d.operations[11] = std::make_shared<const Operation>(
             Operation::fromJson(d.operations[11]->json.with("accountId", Json("joint"))));
       }},
      {"one removed", [](AppData& d) { d.operations.erase(d.operations.begin() + 50); }},
      {"a block of forty removed",
       [](AppData& d) {
         d.operations.erase(d.operations.begin() + 20, d.operations.begin() + 60);
       }},
      {"scattered removals",
       [](AppData& d) {
         // Erases from the highest index down, so that each removal leaves the positions still to
         // be erased unchanged.
         for (int i : {150, 90, 89, 30, 2}) d.operations.erase(d.operations.begin() + i);
       }},
      {"two appended",
       [&](AppData& d) {
         d.operations.push_back(fresh("new-1"));
         d.operations.push_back(fresh("new-2"));
       }},
      {"a block inserted first",
       [&](AppData& d) {
         for (int i = 0; i < 30; ++i)
           d.operations.insert(d.operations.begin(), fresh("ins-" + std::to_string(i)));
       }},
      {"the opening balance changed",
       [](AppData& d) {
         // No operation changes here, yet each running balance moves, so balances cannot be taken
         // over just because the sorted operations are the same.
         d.accounts[0] = std::make_shared<const Account>(
             Account::fromJson(d.accounts[0]->json.with("initialBalance", Json(-100))));
       }},
      {"every record read again", [&](AppData& d) { d = document(parts); }},
  };
  const AccountOperations earlier(*before, before->accounts[0]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The copy shares its records with the earlier version through pointers; a change replaces a
    // pointer and leaves the record of the earlier version as it was.
    auto after = std::make_shared<AppData>(*before);
    c.change(*after);
    const AccountOperations rebuilt(*after, after->accounts[0], before, earlier);
    const AccountOperations expected(*after, after->accounts[0]);
    EXPECT_EQ(rebuilt.sorted(), expected.sorted());
    EXPECT_EQ(rebuilt.balances(), expected.balances());
    // A second step from the rebuilt version.
    AppData next = *after;
    // Uses the rebuilt result as the starting point of another rebuild, so that an error left in
    // its state would show even where its lists looked right.
    next.operations.erase(next.operations.begin() + 5);
    EXPECT_EQ(AccountOperations(next, next.accounts[0], after, rebuilt).sorted(),
              AccountOperations(next, next.accounts[0]).sorted());
  }
}

// The page's side of an answer with rows left out: a row sent as its id is
// the held row of that id, one sent with a balance the same with that
// balance. Nothing when the held view lacks a row left out.
std::optional<Json> patchedView(const Json& answer, const Json* held) {
  std::map<std::string, Json, std::less<>> heldRows;
  if (held != nullptr) {
    // Copies the held rows by id, as the items can come in another order or place. With no held
    // view the map stays empty, and any row left out makes the result empty.
    for (const Json* row : rows(*held)) heldRows.emplace(row->find("id")->asString(), *row);
  }
  JsonArray items;
  for (const Json& item : answer.find("items")->asArray()) {
    const bool bare = item.isString();
    // Full rows, headings and the upcoming mark pass through unchanged. What remains is a bare
    // string, the id of a row unchanged since the held view, or a "kept" item, which carries an id
    // and a new balance.
    if (!bare && item.find("kind")->asString() != "kept") {
      items.push_back(item);
      continue;
    }
    const auto found = heldRows.find(bare ? item.asString() : item.find("id")->asString());
    if (found == heldRows.end()) return std::nullopt;
    Json row = found->second;
    if (!bare) row = row.with("balance", *item.find("balance"));
    items.emplace_back(JsonObject{{"kind", Json("row")}, {"row", std::move(row)}});
  }
  // The stamp is removed because operationsListView, which the result is compared with, does not
  // write one.
  return answer.with("items", Json(std::move(items))).without("stamp");
}

// On a random series of changes, with the list and a smaller view of the same
// query asking in turn (as the filter panel does) and older rows added, the
// page's view patched with each answer is the full view of that version.
TEST(ListViewMemory, PatchedViewsEqualFullViewsOverRandomChanges) {
  DocumentParts parts = budgetedAccount(Cents{30000});
  for (int i = 0; i < 120; ++i) {
    const std::string day = std::string(i % 28 < 9 ? "0" : "").append(std::to_string(i % 28 + 1));
    parts.operations.push_back(operation(
        "op-" + std::to_string(1000 + i), "courant", (i < 60 ? "2025-12-" : "2026-01-") + day,
        i % 4 == 0 ? "income" : "expense", Cents{100 + i},
        {{"checked", Json(i % 5 == 0)}, {"categoryId", Json(i % 3 == 0 ? "courses" : "")}}));
  }
  auto current = std::make_shared<const AppData>(document(parts));
  // The fixed seed repeats the same series on each run with a given standard library; the
  // distribution's results may differ between libraries.
  std::mt19937 random(27);
  // Both bounds are inclusive, hence size − 1. The size must not be zero, or the subtraction would
  // wrap round.
  const auto pick = [&](std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
  };
  // Replaces the record by a changed one instead of writing into it, because the versions already
  // given to the memory share the old record.
  const auto changeOne = [&](AppData& d, const char* member, Json value) {
    const std::size_t at = pick(d.operations.size());
    d.operations[at] = std::make_shared<const Operation>(
        Operation::fromJson(d.operations[at]->json.with(member, std::move(value))));
  };
  ListViewMemory memory;
  std::map<std::size_t, Json> held;  // the page's views by count
  std::string today = "2026-01-15";
  std::size_t leftOut = 0;
  std::size_t listCount = 30;
  for (int step = 0; step < 60; ++step) {
    AppData next = *current;
    // The draw runs from 0 to 7, so the default branch stands for 7 alone.
    switch (pick(8)) {
      case 0:
        changeOne(next, "checked", Json(pick(2) == 0));
        break;
      case 1:
        changeOne(next, "amount", Json(static_cast<double>(100 + pick(5000))));
        break;
      case 2:
        changeOne(next, "label", Json("Libellé " + std::to_string(pick(4))));
        break;
      case 3:
        next.operations.erase(next.operations.begin() +
                              static_cast<long>(pick(next.operations.size())));
        break;
      case 4:
        next.operations.push_back(std::make_shared<const Operation>(Operation::fromJson(
            operation("new-" + std::to_string(step), "courant",
                      "2026-01-1" + std::to_string(pick(10)), "expense", Cents{300}))));
        break;
      case 5:
        // Renaming a category changes rows whose own operations did not change, so comparing
        // operations alone would not find what must be sent again.
        next.categories[1] = std::make_shared<const Category>(Category::fromJson(
            next.categories[1]->json.with("name", Json("Loisirs " + std::to_string(step)))));
        break;
      case 6:
        // The day can also go back. It changes headings and the upcoming mark without any change
        // in the document.
        today = pick(2) == 0 ? "2026-01-15" : "2026-01-16";
        break;
      default:
        listCount += 20;
        break;  // older rows asked for
    }
    current = std::make_shared<const AppData>(std::move(next));
    const AccountOperations operations(*current, current->accounts[0]);
    // When the long list has just grown, its count has no held view yet and the largest held one
    // serves as base. The one-row view starts from the long list's view in the same way.
    for (const std::size_t count : {listCount, std::size_t{1}}) {
      SCOPED_TRACE("step " + std::to_string(step) + ", " + std::to_string(count) + " rows");
      const OperationsListQuery query{.accountId = "courant", .month = "2026-01", .count = count};
      const ListRows listRows = filterListRows(*current, operations, query, budgetLineView());
      // The page sends the stamp of its view of the same count, else of its largest.
      const Json* base = held.contains(count) ? &held.at(count) : nullptr;
      if (base == nullptr && !held.empty()) base = &held.rbegin()->second;
      // A stamp of 0 stands for a page that holds nothing; a row left out of that first answer
      // would make patchedView return nothing and stop the test.
      const std::uint64_t since =
          base == nullptr ? 0 : static_cast<std::uint64_t>(base->find("stamp")->asNumber());
      const Json answer =
          memory.view(current, operations, listRows, query, today, budgetLineView(), since);
      for (const Json& item : answer.find("items")->asArray()) leftOut += item.isString();
      const std::optional<Json> patched = patchedView(answer, base);
      ASSERT_TRUE(patched.has_value());
      EXPECT_EQ(*patched,
                operationsListView(*current, operations, listRows, query, today, budgetLineView()));
      // Stored last, since base may point at the very entry being replaced. The new stamp goes
      // with the view, so the next request names this answer as its base.
      held[count] = patched->with("stamp", *answer.find("stamp"));
    }
  }
  // Sending every row in full would pass the comparisons above as well; this count shows that rows
  // were really left out.
  EXPECT_GT(leftOut, 1000u);

  // A stamp the memory does not know (an answer of another process, or one
  // forgotten) gets every row.
  const AccountOperations operations(*current, current->accounts[0]);
  const OperationsListQuery query{.accountId = "courant", .month = "2026-01", .count = 200};
  const ListRows listRows = filterListRows(*current, operations, query, budgetLineView());
  const Json answer =
      memory.view(current, operations, listRows, query, today, budgetLineView(), 12);
  // Compared without patching, so a single row replaced by its id would make the two differ.
  EXPECT_EQ(answer.without("stamp"),
            operationsListView(*current, operations, listRows, query, today, budgetLineView()));
}

}  // namespace
}  // namespace calepa
