/*
 * Checks the credit calendar at two levels: the rows, years and yearly sums that
 * buildCreditCalendar and its helper functions compute, and the JSON that creditCalendarView makes
 * for the screen. Each test builds a document of loans, passes the current day in as text and
 * compares with dates and amounts worked out by hand. Loans with full terms get a bar and set the
 * range of years; credits without terms are still listed but add nothing to the grid.
 */
#include "screens/credit/credit_calendar.h"

#include <gtest/gtest.h>

#include "credit_views_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

TEST(CreditCalendar, PlacesEveryCreditOnTheYears) {
  // Six accounts give five rows, since the checking account is no credit. The rate is in
  // thousandths of a percent, so 3000 is 3 %.
  const AppData data =
      document({.accounts = {
                    loan("b", "Voiture", Cents{100000}, 3000, 40, "2023-03-15", Cents{0}, "V-1"),
                    account("courant", "Courant", "checking"),
                    loan("a", "école", Cents{200000}, 2000, 24, "2024-06-01"),
                    loan("c", "Banque", Cents{300000}, 2000, 12, "2023-09-01"),
                    account("x", "Zèbre", "credit"),
                    account("y", "avance", "credit"),
                }});
  const CreditCalendar calendar = buildCreditCalendar(data.accounts, "2025-03-05");
  // These are views of names held by the accounts, so data must stay alive while they are
  // compared.
  std::vector<std::string_view> names;
  for (const CreditCalendarRow& row : calendar.rows) names.push_back(row.account->name);
  // By start year then name, then the incomplete ones by name, accents and
  // case ignored.
  EXPECT_EQ(names,
            (std::vector<std::string_view>{"Banque", "Voiture", "école", "avance", "Zèbre"}));
  // The first year is the earliest start, 2023. The last is the latest end: Voiture in July 2026,
  // a month after école, which runs 24 months from June 2024.
  EXPECT_EQ(calendar.years, (std::vector<int>{2023, 2024, 2025, 2026}));
  EXPECT_EQ(calendar.currentYear, 2025);
  EXPECT_EQ(calendar.scrollYear, 2025);

  // March 2023 plus 40 months ends in July 2026.
  const Json view = creditCalendarView(data, "2025-03-05");
  const JsonArray& rows = view.find("rows")->asArray();
  // The offset counts months from January of the first year, so March 2023 is 2. The length counts
  // both the first and the last month: 40 months later makes 41 cells.
  EXPECT_EQ(*rows[1].find("bar"),
            Json(JsonObject{{"offsetMonths", Json(2)}, {"months", Json(41)}}));
  EXPECT_EQ(rows[1].find("number")->asString(), "n° V-1");
  EXPECT_EQ(rows[1].find("popover")->find("title")->asString(), "Voiture n° V-1");
  // June 2024 lies 12 + 5 = 17 months after January 2023, and 24 months make 25 cells.
  EXPECT_EQ(*rows[2].find("bar"),
            Json(JsonObject{{"offsetMonths", Json(17)}, {"months", Json(25)}}));
  // The fourth row is "avance", which has no terms: it keeps its line but has neither a bar nor a
  // popover.
  EXPECT_TRUE(rows[3].find("bar")->isNull());
  EXPECT_TRUE(rows[3].find("popover")->isNull());
  EXPECT_TRUE(view.find("hasGrid")->asBool());

  std::vector<std::string> lines;
  for (const Json& line : rows[1].find("popover")->find("lines")->asArray()) {
    lines.emplace_back(std::string(line.find("label")->asString()) + ": " +
                       std::string(line.find("value")->asString()));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Montant emprunté: " + noBreak("1 000 €"),
                                             "Date début: 15/03/2023", "Date fin: 15/07/2026",
                                             "Montant échéance: " + noBreak("26,30 €")}));
}

TEST(CreditCalendar, ScrollsToTheNearestYearOfTheGrid) {
  // The grid covers 2030 to 2032, because the loan ends on 1 January 2032 and that month still
  // needs a column. A current year outside the range moves to the nearer end.
  const AppData data =
      document({.accounts = {loan("a", "Prêt", Cents{100000}, 0, 24, "2030-01-01")}});
  EXPECT_EQ(buildCreditCalendar(data.accounts, "2025-03-05").scrollYear, 2030);
  EXPECT_EQ(buildCreditCalendar(data.accounts, "2040-03-05").scrollYear, 2032);

  // A credit without terms counts for hasCredits but gives no year, so there is nothing to draw
  // and nowhere to scroll.
  const AppData incomplete = document({.accounts = {account("x", "Prêt", "credit")}});
  const Json view = creditCalendarView(incomplete, "2025-03-05");
  EXPECT_TRUE(view.find("hasCredits")->asBool());
  EXPECT_FALSE(view.find("hasGrid")->asBool());
  EXPECT_TRUE(view.find("scrollYear")->isNull());
  EXPECT_TRUE(view.find("years")->asArray().empty());
  EXPECT_FALSE(creditCalendarView(document({}), "2025-03-05").find("hasCredits")->asBool());
}

TEST(CreditCalendar, YearFiguresSumInstallmentsAndCapitalDue) {
  // Installments from 2024-01-31 to 2024-12-31: 854,22 € each, insurance included.
  const AppData data =
      document({.accounts = {
                    loan("a", "Auto", Cents{1000000}, 3500, 12, "2023-12-31", Cents{500}),
                    loan("b", "Travaux", Cents{120000}, 0, 12, "2024-06-15"),
                }});
  const CreditCalendar calendar = buildCreditCalendar(data.accounts, "2024-03-05");
  const CreditTerms& auto_ = *calendar.rows[0].terms;
  // Twelve installments of 854,22 € make 10 250,64 €. The start date itself is not an installment,
  // so 2023 has nothing repaid.
  EXPECT_EQ(repaidInYear(auto_, 2024), Cents{1025064});
  EXPECT_EQ(repaidInYear(auto_, 2023), Cents{0});
  EXPECT_EQ(remainingAtYearEnd(auto_, 2022), Cents{0});        // before the start
  EXPECT_EQ(remainingAtYearEnd(auto_, 2023), Cents{1000000});  // on the start date
  EXPECT_EQ(remainingAtYearEnd(auto_, 2024), Cents{0});        // the year of the last installment

  struct Case {
    int year;
    Cents repaid = Cents{0};
    Cents remaining = Cents{0};
  };
  // At the end of 2023 only the first loan has begun, so the second adds nothing yet. In 2024 it
  // repays from 15 July to 15 December, six times 100 €, and owes the other 600 €, which fall in
  // 2025.
  const Case cases[] = {
      {2023, Cents{0}, Cents{1000000}},
      // Six of the 100 € installments of the second loan fall in 2024.
      {2024, Cents{1025064 + 60000}, Cents{60000}},
      {2025, Cents{60000}, Cents{0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    const YearFigures figures = yearFigures(calendar.rows, c.year);
    EXPECT_EQ(figures.repaid, c.repaid);
    EXPECT_EQ(figures.remaining, c.remaining);
  }
  // Copied out on purpose: the view is a temporary that is gone after this statement, and a
  // reference into it would dangle.
  const Json years = *creditCalendarView(data, "2024-03-05").find("years");
  EXPECT_EQ(years.asArray()[1].find("repaid")->asString(),
            "Total des échéances remboursées 2024 : ");
  EXPECT_EQ(years.asArray()[1].find("remaining")->asString(),
            "Capital restant dû au 31/12/2024 : ");
  EXPECT_EQ(years.asArray()[1].find("remainingAmount")->asString(), noBreak("600,00 €"));
  EXPECT_TRUE(years.asArray()[1].find("current")->asBool());
}

}  // namespace
}  // namespace calepa
