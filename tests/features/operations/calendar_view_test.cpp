/*
 * Checks the JSON view of an account's month as a calendar: a grid of whole weeks whose cells
 * carry the day's closing balance and a pill for each operation shown. Operations are gathered for
 * the account first, then the view is built from them with a month, filters and today's date.
 * Filters decide which pills appear, while balances keep counting the whole account. Today's date
 * decides between a real and a forecast balance.
 */
#include "features/operations/calendar_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

// Lies between the operations of the 3rd and the 12th, so one month shows past, present and future
// days.
constexpr std::string_view kToday = "2026-02-10";

// February 2026 begins on a Sunday. The account opens at 10,00 € and spends
// 30,00 € on the 3rd (pointed) and 5,00 € on the 12th; a budget line closes
// the month. Operations of January and of another account frame it.
AppData february() {
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking", Cents{1000}),
                    account("joint", "Joint", "checking", Cents{0})};
  parts.categories = {category("courses", "Courses", "expense")};
  // The records cover three category states: none on "loyer", an unknown one on "prime" and a
  // known one on "pain". The spaces around "Loyer" are there to be trimmed.
  parts.operations = {
      operation("jan", "courant", "2026-01-20", "income", Cents{500}),
      operation("loyer", "courant", "2026-02-03", "expense", Cents{3000},
                {{"label", Json(" Loyer ")}, {"checked", Json(true)}}),
      operation("prime", "courant", "2026-02-03", "income", Cents{1500},
                {{"label", Json("Prime")}, {"categoryId", Json("inconnue")}}),
      operation("pain", "courant", "2026-02-12", "expense", Cents{500},
                {{"label", Json("Pain")}, {"categoryId", Json("courses")}}),
      operation(
          "line", "courant", "2026-02-28", "expense", Cents{2000},
          {{"label", Json("Courses")}, {"categoryId", Json("courses")}, {"budgetId", Json("b1")}}),
      operation("ailleurs", "joint", "2026-02-03", "expense", Cents{99900}),
  };
  return document(parts);
}

// The view is always asked for the account "courant", so that account must come first in the
// document.
Json calendar(const AppData& data, OperationFilters filters, std::string month = "2026-02") {
  std::shared_ptr<const Account> account = data.accounts.front();
  const AccountOperations operations(data, account);
  return operationsCalendarView(data, operations, {"courant", std::move(month), std::move(filters)},
                                kToday);
}

// Null cells are padding around the month and are skipped. The fallback is static because the
// function returns a reference, which must stay valid after the call.
const Json& day(const Json& view, int number) {
  for (const Json& cell : view.find("cells")->asArray()) {
    if (!cell.isNull() && cell.find("day")->asNumber() == number) return cell;
  }
  static const Json none;
  ADD_FAILURE() << "no day " << number;
  return none;
}

std::vector<std::string> pillIds(const Json& cell) {
  std::vector<std::string> ids;
  for (const Json& pill : cell.find("pills")->asArray())
    ids.emplace_back(pill.find("id")->asString());
  return ids;
}

TEST(OperationsCalendar, WeeksOfTheMonthWithDayBalances) {
  const Json view = calendar(february(), {});
  EXPECT_EQ(view.find("title")->asString(), "Février 2026");
  EXPECT_EQ(view.find("navigatorTitle")->asString(), "Février");
  EXPECT_TRUE(view.find("isCurrentMonth")->asBool());
  EXPECT_EQ(view.find("weekdays")->asArray(),
            (JsonArray{"Lun", "Mar", "Mer", "Jeu", "Ven", "Sam", "Dim"}));
  const JsonArray& cells = view.find("cells")->asArray();
  // Weeks start on Monday and the 1st is a Sunday, so six empty cells come first. With 28 days
  // that makes 34, and one more completes the fifth week.
  ASSERT_EQ(cells.size(), 35u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(cells[i].isNull()) << i;
  EXPECT_EQ(cells[6].find("date")->asString(), "2026-02-01");
  EXPECT_EQ(cells[33].find("date")->asString(), "2026-02-28");
  EXPECT_TRUE(cells[34].isNull());

  struct Case {
    int day;
    std::string balance;
    bool negative, today, future;
    std::string tooltip;
  };
  // Balances run on from January: 10,00 + 5,00 = 15,00 on the 1st, then - 30,00 + 15,00 = 0,00 on
  // the 3rd, - 5,00 on the 12th and - 25,00 after the budget line. The large expense of the other
  // account stays out. Zero is not negative, and today is not yet future, so it keeps the plain
  // tooltip.
  const std::vector<Case> cases = {
      {1, noBreak("15,00 €"), false, false, false, "Solde"},
      {3, noBreak("0,00 €"), false, false, false, "Solde"},
      {10, noBreak("0,00 €"), false, true, false, "Solde"},
      {12, noBreak("−5,00 €"), true, false, true, "Solde prévisionnel"},
      {28, noBreak("−25,00 €"), true, false, true, "Solde prévisionnel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    const Json& cell = day(view, c.day);
    EXPECT_EQ(cell.find("balance")->find("text")->asString(), c.balance);
    EXPECT_EQ(cell.find("balance")->find("negative")->asBool(), c.negative);
    EXPECT_EQ(cell.find("today")->asBool(), c.today);
    EXPECT_EQ(cell.find("future")->asBool(), c.future);
    EXPECT_EQ(cell.find("tooltip")->asString(), c.tooltip);
  }
  // A day without operations still gets its panel title.
  EXPECT_EQ(day(view, 5).find("panelTitle")->asString(), "Opérations du 05/02/2026");
}

TEST(OperationsCalendar, PillsPassTheFiltersButTheDayBalancesDoNot) {
  const AppData data = february();
  const Json all = calendar(data, {});
  // Income first on the same day, as the list orders them.
  EXPECT_EQ(pillIds(day(all, 3)), (std::vector<std::string>{"prime", "loyer"}));

  // Second in the list, since the income of that day comes before it.
  const Json& loyer = day(all, 3).find("pills")->asArray()[1];
  EXPECT_EQ(loyer.find("text")->asString(), noBreak("−30,00 €"));
  EXPECT_EQ(loyer.find("name")->asString(), "Loyer " + noBreak("−30,00 €"));
  EXPECT_EQ(loyer.find("label")->asString(), "LOYER");
  // A missing category gives a null id. The unknown one of "prime" keeps its id, but both show the
  // same dash as a name.
  EXPECT_TRUE(loyer.find("categoryId")->isNull());
  EXPECT_EQ(loyer.find("categoryName")->asString(), "—");
  EXPECT_EQ(loyer.find("typeWord")->asString(), "Dépense");
  EXPECT_FALSE(loyer.find("income")->asBool());
  const Json& prime = day(all, 3).find("pills")->asArray()[0];
  EXPECT_EQ(prime.find("text")->asString(), noBreak("15,00 €"));
  EXPECT_EQ(prime.find("categoryId")->asString(), "inconnue");
  EXPECT_EQ(prime.find("categoryName")->asString(), "—");
  EXPECT_EQ(prime.find("typeWord")->asString(), "Recette");
  EXPECT_TRUE(day(all, 28).find("pills")->asArray()[0].find("budget")->asBool());

  struct Case {
    const char* name;
    OperationFilters filters;
    std::vector<std::string> day3, day12, day28;
  };
  // The search ignores letter case and the spaces around it, so " PAIN " finds "Pain". Each row
  // lists the pills left on the three days with operations; the first row keeps the budget line
  // because it is not pointed.
  const std::vector<Case> cases = {
      {"unpointed", {.checked = CheckedFilter::Unchecked}, {"prime"}, {"pain"}, {"line"}},
      {"pointed", {.checked = CheckedFilter::Checked}, {"loyer"}, {}, {}},
      {"income", {.type = TypeFilter::Income}, {"prime"}, {}, {}},
      {"category", {.categoryId = "courses"}, {}, {"pain"}, {"line"}},
      {"search in the label", {.search = " PAIN "}, {}, {"pain"}, {}},
      // The budget phrase is not searched here, only the label.
      {"no budget phrase", {.search = "budget"}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json view = calendar(data, c.filters);
    EXPECT_EQ(pillIds(day(view, 3)), c.day3);
    EXPECT_EQ(pillIds(day(view, 12)), c.day12);
    EXPECT_EQ(pillIds(day(view, 28)), c.day28);
    for (int number : {1, 3, 12, 28}) {
      // Compares the whole balance object, text and sign flag alike, with the unfiltered view.
      // Hiding the rent must not make the account look richer.
      EXPECT_EQ(*day(view, number).find("balance"), *day(all, number).find("balance")) << number;
    }
  }
}

TEST(OperationsCalendar, AnotherMonthIsNotTheCurrentOne) {
  // The month precedes every operation, so its last day still shows the opening 10,00. It is in
  // the past, hence the plain tooltip, and the navigator title carries the year that it leaves out
  // for the current month.
  const Json view = calendar(february(), {}, "2025-12");
  EXPECT_EQ(view.find("navigatorTitle")->asString(), "Décembre 2025");
  EXPECT_FALSE(view.find("isCurrentMonth")->asBool());
  EXPECT_EQ(day(view, 31).find("balance")->find("text")->asString(), noBreak("10,00 €"));
  EXPECT_EQ(day(view, 31).find("tooltip")->asString(), "Solde");
}

}  // namespace
}  // namespace calepa
