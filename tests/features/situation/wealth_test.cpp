/*
 * Builds whole documents from small JSON pieces and checks the figures derived from them at a
 * fixed date. A document first becomes a WealthSnapshot with accounts sorted by wealth class,
 * loans with their remaining capital, and totals; the debt ratio and the liquidity cushion are
 * then computed from the document together with that snapshot. Amounts are integer cents, and
 * ratios are compared as formatted text. Incomes, expenses and properties go through the
 * normalisers, so a malformed piece would silently vanish from the figures.
 */
#include "features/situation/wealth.h"

#include <gtest/gtest.h>

#include "credit_views_fixture.h"
#include "features/situation/household.h"
#include "features/situation/household_changes.h"

namespace calepa {
namespace {

using testing::account;
using testing::loan;
using testing::operation;
using testing::withMembers;

// Decides which operations count in a balance and how many installments are paid, so the expected
// capitals below depend on it.
constexpr std::string_view kToday = "2025-03-05";

// Stored form of an income, before normalising. The role is the stored text, and a misspelt one
// would make the normaliser drop the line and leave the figures at zero.
Json income(std::string_view id, std::string_view role, Cents monthly, int months = 12,
            bool rentCushion = false) {
  return Json(JsonObject{{"id", Json(id)},
                         {"label", Json(std::string("Revenu ") + std::string(id))},
                         {"monthlyAmount", Json(monthly)},
                         {"monthsInYear", Json(months)},
                         {"role", Json(role)},
                         {"rentCushion", Json(rentCushion)}});
}

// The detail list is empty, so the expense's own monthly amount is the one that counts.
Json expense(std::string_view id, Cents monthly, int months = 12, bool inDebtRatio = false) {
  return Json(JsonObject{{"id", Json(id)},
                         {"label", Json(std::string("Dépense ") + std::string(id))},
                         {"monthlyAmount", Json(monthly)},
                         {"monthsInYear", Json(months)},
                         {"inDebtRatio", Json(inDebtRatio)},
                         {"details", Json(JsonArray{})}});
}

// Stored form of a property; no dates are given, so the normaliser fills them in.
Json property(std::string_view id, std::string_view name, Cents estimate, bool primary,
              std::string_view creditAccountId = {}, std::string_view holder = {}) {
  JsonObject members{{"id", Json(id)},
                     {"name", Json(name)},
                     {"estimate", Json(estimate)},
                     {"holder", Json(holder)},
                     {"primaryResidence", Json(primary)}};
  // The link is left out when empty, as in a normalised property without a loan.
  if (!creditAccountId.empty()) members.emplace_back("creditAccountId", Json(creditAccountId));
  return Json(std::move(members));
}

// 120 000 € at 0 % over 120 months: 1 000 € a month, until 2029.
Json runningLoan(std::string_view id = "loan") {
  // 12000000 cents over 120 months at no interest gives exactly 100000 a month, which keeps
  // rounding out of the expected figures.
  return loan(id, "Prêt maison", Cents{12000000}, 0, 120, "2020-01-01");
}
// Repaid long ago: 1 200 € at 0 % over 12 months from 2010, 100 € a month.
Json endedLoan() { return loan("old", "Prêt auto", Cents{120000}, 0, 12, "2010-01-01"); }
// Terms missing their installments.
Json incompleteLoan() {
  // An ordinary credit account whose terms hold just a principal, so no monthly installment can be
  // worked out.
  return withMembers(account("broken", "Prêt incomplet", "credit"),
                     {{"credit", Json(JsonObject{{"principal", Json(100000)}})}});
}

// The test table fills these lists by position, so their order must stay accounts, incomes,
// expenses, properties. They share one type, and the compiler would not notice a swap.
struct Household {
  JsonArray accounts, incomes, expenses, properties;
};

// Turns the pieces into a document. The account wealth list is left empty, so accounts keep their
// default class until a test sets another.
AppData documentOf(const Household& household) {
  testing::DocumentParts parts;
  parts.accounts = household.accounts;
  parts.situation = Json(
      JsonObject{{"accountWealth", Json(JsonArray{})}, {"properties", Json(household.properties)}});
  AppData data = testing::document(parts);
  // The household lists are set on the finished document, after the call that builds it from its
  // parts.
  data.householdIncomes = normaliseIncomes(Json(household.incomes), testing::kNow);
  data.householdExpenses = normaliseExpenses(Json(household.expenses), testing::kNow);
  return data;
}

// One row per rule of the two indicators. The ratio is yearly credits plus marked expenses over
// yearly salaries plus 90 % of rents: (1200000 + 240000) / 3600000 gives 40,0 %. The cushion is
// half the yearly expenses, plus six times the monthly amount of marked rents, plus six
// installments of the primary residence's loan. The halving uses the year: 60000 over 10 months
// gives 300000, not 360000.
TEST(HouseholdIndicatorsTest, DebtRatioAndCushionOfEachHousehold) {
  const struct {
    std::string_view name;
    // The rent rows show where months matter: 80000 over 10 months and 50000 over 12 give 1400000
    // a year, of which 90 % is 1260000, while the cushion takes 6 × 80000 = 480000 for the marked
    // rent alone.
    Household household;
    // Debt ratio, yearly cents.
    Cents creditsAnnual, marked, salaries, rentsShare;
    // Set when a loan lacks usable terms. Its cost is then missing from creditsAnnual, so the
    // ratio is too low and the reader has to be told.
    bool incomplete;
    // No value means the denominator is zero, as with no income at all or just an "other" one;
    // that differs from "0,0 %", where there is income but no debt.
    std::optional<std::string> ratio;
    // Cushion, cents.
    Cents cushionExpenses, cushionRents;
    bool rentMarked;
    // Six installments of the linked loan, 6 × 100000 in the one row that counts it. The second
    // row also has a running loan, but no property links to it, so it weighs on the ratio and not
    // on the cushion.
    Cents residenceCredit = Cents{0};
    // Tells apart the reasons for a zero amount: None when no property is the primary residence,
    // NoCredit when there is one but its link is absent, incomplete or not a loan, and Counted
    // when the loan was used.
    ResidenceCredit residence;
  } cases[] = {
      {"nothing: the ratio cannot be computed",
       {},
       Cents{0},
       Cents{0},
       Cents{0},
       Cents{0},
       false,
       std::nullopt,
       Cents{0},
       Cents{0},
       false,
       Cents{0},
       ResidenceCredit::None},
      {"a salary, a loan and a marked expense give 40,0 %",
       {{runningLoan()},
        {income("s", "salary", Cents{300000})},
        {expense("e", Cents{20000}, 12, true)},
        {}},
       Cents{1200000},
       Cents{240000},
       Cents{3600000},
       Cents{0},
       false,
       "40,0\u00a0%",
       Cents{120000},
       Cents{0},
       false,
       Cents{0},
       ResidenceCredit::None},
      {"a rent counts for 90 %",
       {{}, {income("r", "rent", Cents{100000})}, {}, {}},
       Cents{0},
       Cents{0},
       Cents{0},
       Cents{1080000},
       false,
       "0,0\u00a0%",
       Cents{0},
       Cents{0},
       false,
       Cents{0},
       ResidenceCredit::None},
      {"90 % of 3333 cents is 3000 cents",
       {{}, {income("r", "rent", Cents{3333}, 1)}, {}, {}},
       Cents{0},
       Cents{0},
       Cents{0},
       Cents{3000},
       false,
       "0,0\u00a0%",
       Cents{0},
       Cents{0},
       false,
       Cents{0},
       ResidenceCredit::None},
      {"an other income changes neither indicator",
       {{}, {income("o", "other", Cents{500000})}, {}, {}},
       Cents{0},
       Cents{0},
       Cents{0},
       Cents{0},
       false,
       std::nullopt,
       Cents{0},
       Cents{0},
       false,
       Cents{0},
       ResidenceCredit::None},
      {"six months of expenses counted ten months a year",
       {{}, {}, {expense("e", Cents{60000}, 10)}, {}},
       Cents{0},
       Cents{0},
       Cents{0},
       Cents{0},
       false,
       std::nullopt,
       Cents{300000},
       Cents{0},
       false,
       Cents{0},
       ResidenceCredit::None},
      {"half of 100001 cents rounds up",
       {{}, {}, {expense("e", Cents{100001}, 1)}, {}},
       Cents{0},
       Cents{0},
       Cents{0},
       Cents{0},
       false,
       std::nullopt,
       Cents{50001},
       Cents{0},
       false,
       Cents{0},
       ResidenceCredit::None},
      {"a marked rent counts six monthly amounts whatever its months",
       {{},
        {income("r", "rent", Cents{80000}, 10, true), income("u", "rent", Cents{50000})},
        {},
        {}},
       Cents{0},
       Cents{0},
       Cents{0},
       Cents{1260000},
       false,
       "0,0\u00a0%",
       Cents{0},
       Cents{480000},
       true,
       Cents{0},
       ResidenceCredit::None},
      {"an ended loan still counts; an incomplete one is left out with a note",
       {{endedLoan(), incompleteLoan()}, {income("s", "salary", Cents{200000})}, {}, {}},
       Cents{120000},
       Cents{0},
       Cents{2400000},
       Cents{0},
       true,
       "5,0\u00a0%",
       Cents{0},
       Cents{0},
       false,
       Cents{0},
       ResidenceCredit::None},
      {"the primary residence's loan: six installments",
       {{runningLoan()}, {}, {}, {property("p", "Maison", Cents{30000000}, true, "loan")}},
       Cents{1200000},
       Cents{0},
       Cents{0},
       Cents{0},
       false,
       std::nullopt,
       Cents{0},
       Cents{0},
       false,
       Cents{600000},
       ResidenceCredit::Counted},
      {"a primary residence without a loan",
       {{runningLoan()}, {}, {}, {property("p", "Maison", Cents{30000000}, true)}},
       Cents{1200000},
       Cents{0},
       Cents{0},
       Cents{0},
       false,
       std::nullopt,
       Cents{0},
       Cents{0},
       false,
       Cents{0},
       ResidenceCredit::NoCredit},
      {"a primary residence linked to an incomplete loan",
       {{incompleteLoan()}, {}, {}, {property("p", "Maison", Cents{1}, true, "broken")}},
       Cents{0},
       Cents{0},
       Cents{0},
       Cents{0},
       true,
       std::nullopt,
       Cents{0},
       Cents{0},
       false,
       Cents{0},
       ResidenceCredit::NoCredit},
      {"a primary residence linked to an account that is not a loan",
       {{account("cur", "Courant", "checking")},
        {},
        {},
        {property("p", "Maison", Cents{1}, true, "cur")}},
       Cents{0},
       Cents{0},
       Cents{0},
       Cents{0},
       false,
       std::nullopt,
       Cents{0},
       Cents{0},
       false,
       Cents{0},
       ResidenceCredit::NoCredit},
      {"a property that is not the primary residence counts for nothing",
       {{runningLoan()}, {}, {}, {property("p", "Studio", Cents{1}, false, "loan")}},
       Cents{1200000},
       Cents{0},
       Cents{0},
       Cents{0},
       false,
       std::nullopt,
       Cents{0},
       Cents{0},
       false,
       Cents{0},
       ResidenceCredit::None},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const AppData document = documentOf(each.household);
    // Built once per row and used by both indicators, so they work from the same loans.
    const WealthSnapshot snapshot = buildWealthSnapshot(document, kToday);
    const DebtRatio debt = debtRatio(document, snapshot.credits);
    EXPECT_EQ(debt.creditsAnnual, each.creditsAnnual);
    EXPECT_EQ(debt.markedExpensesAnnual, each.marked);
    // Derived from the row's own columns, so a row cannot state a numerator that disagrees with
    // its parts; the denominator and the cushion total below are handled the same way.
    EXPECT_EQ(debt.numerator, each.creditsAnnual + each.marked);
    EXPECT_EQ(debt.salariesAnnual, each.salaries);
    EXPECT_EQ(debt.rentsShare, each.rentsShare);
    EXPECT_EQ(debt.denominator, each.salaries + each.rentsShare);
    EXPECT_EQ(debt.creditsIncomplete, each.incomplete);
    // Compared as displayed text, which avoids equality on floating-point values while still
    // telling a missing ratio from a zero one. The space before the percent sign is a no-break
    // space.
    EXPECT_EQ(debt.ratio ? std::optional(formatRatio(*debt.ratio)) : std::nullopt, each.ratio);
    const LiquidityCushion cushion = liquidityCushion(document, snapshot);
    EXPECT_EQ(cushion.expenses, each.cushionExpenses);
    EXPECT_EQ(cushion.rents, each.cushionRents);
    EXPECT_EQ(cushion.rentMarked, each.rentMarked);
    EXPECT_EQ(cushion.residenceCredit, each.residenceCredit);
    EXPECT_EQ(cushion.residence, each.residence);
    EXPECT_EQ(cushion.total, each.cushionExpenses + each.cushionRents + each.residenceCredit);
  }
}

// A ratio may exceed 100 %, since debts can be larger than income, while a negative share is shown
// as zero. Rounding is to the nearest tenth: 45,67 becomes 45,7.
TEST(HouseholdIndicatorsTest, RatiosAndSharesHaveOneDecimal) {
  EXPECT_EQ(formatRatio(0.3333), "33,3\u00a0%");
  EXPECT_EQ(formatRatio(0.4), "40,0\u00a0%");
  EXPECT_EQ(formatRatio(1.25), "125,0\u00a0%");
  EXPECT_EQ(formatShare(0.4567), "45,7\u00a0%");
  EXPECT_EQ(formatShare(30.0 / 120.0), "25,0\u00a0%");
  EXPECT_EQ(formatShare(-0.2), "0,0\u00a0%");
}

// A single household that exercises each part of the snapshot, so its totals can be followed by
// hand. Both the omitted current account and the one outside the net worth must stay out of the
// gross total, and three loans in different states feed the liabilities.
TEST(WealthSnapshotTest, ClassesHoldersLiabilitiesAndNetWorth) {
  Household household;
  household.accounts = {
      account("cur", "Compte courant", "checking", Cents{150000}),   // omitted by default
      account("liv", "Livret A", "savings", Cents{1000000}),         // cash by default
      account("av", "Assurance vie", "investment", Cents{2000000}),  // set to life insurance
      account("pea", "PEA", "investment", Cents{500000}),            // outside the net worth
      account("liv2", "livret jeune", "savings", Cents{200000}),     // holder "anne"
      runningLoan(),
      endedLoan(),
      incompleteLoan()};
  household.properties = {property("m", "Maison", Cents{30000000}, true, "loan", "Commun")};
  AppData document = documentOf(household);
  // A copy is edited because the document's situation is const; it is put back below once the
  // choices are made.
  Situation situation = *document.situation;
  // The third argument is the account's default class and the fourth the choice. They differ here,
  // so the class is stored along with the trimmed holder.
  situation = setAccountWealth(situation, "av", WealthClass::Investment, WealthClass::LifeInsurance,
                               " Anne ");
  situation =
      setAccountWealth(situation, "pea", WealthClass::Investment, WealthClass::OutsideNet, "");
  // The choice equals the default, so this entry stores the holder alone.
  situation = setAccountWealth(situation, "liv", WealthClass::Cash, WealthClass::Cash, "Anne");
  situation = setAccountWealth(situation, "liv2", WealthClass::Cash, WealthClass::Cash, "anne");
  document.situation = std::make_shared<const Situation>(situation);
  // An operation dated after today is not part of the balance.
  document.operations = recordsFromJson<Operation>(
      JsonArray{operation("o1", "liv", "2025-03-01", "income", Cents{5000}),
                operation("o2", "liv", "2025-04-01", "income", Cents{999900})});

  const WealthSnapshot snapshot = buildWealthSnapshot(document, kToday);
  // Sizes are asserted first, since the indexing that follows would be undefined on a shorter
  // list.
  ASSERT_EQ(snapshot.omitted.size(), 1u);
  EXPECT_EQ(snapshot.omitted[0].account->id, "cur");
  ASSERT_EQ(snapshot.outsideNet.size(), 1u);
  EXPECT_EQ(snapshot.outsideNetTotal, Cents{500000});
  // Cash first, then life insurance; by name within a class.
  ASSERT_EQ(snapshot.included.size(), 3u);
  EXPECT_EQ(snapshot.included[0].account->id, "liv");
  EXPECT_EQ(snapshot.included[1].account->id, "liv2");
  EXPECT_EQ(snapshot.included[2].account->id, "av");
  // 1005000 for "liv" plus 200000 for "liv2".
  EXPECT_EQ(snapshot.totals.cash, Cents{1205000});
  EXPECT_EQ(snapshot.totals.lifeInsurance, Cents{2000000});
  EXPECT_EQ(snapshot.totals.realEstate, Cents{30000000});
  // 1205000 + 2000000 + 30000000; the 150000 of "cur" and the 500000 of "pea" are absent.
  EXPECT_EQ(snapshot.totals.gross, Cents{33205000});
  // Holders differing by case stay apart (equal in the collation: first seen first).
  EXPECT_EQ(snapshot.holders,
            (std::vector<HolderTotal>{{"Anne", Cents{3005000}}, {"anne", Cents{200000}}}));
  // Credits by name: the incomplete one adds nothing; the ended one adds its
  // installment but no capital.
  ASSERT_EQ(snapshot.credits.size(), 3u);
  EXPECT_EQ(snapshot.credits[0].account->id, "old");
  // Complete refers to the loan's terms, not to its repayment: a loan repaid long ago is still
  // complete.
  EXPECT_TRUE(snapshot.credits[0].complete);
  EXPECT_EQ(snapshot.credits[0].remainingCapital, Cents{0});
  EXPECT_FALSE(snapshot.credits[1].complete);
  const CreditLiability& house = snapshot.credits[2];
  EXPECT_EQ(house.monthly, Cents{100000});
  EXPECT_EQ(house.remainingCapital, Cents{12000000 - 62 * 100000});  // 62 installments paid
  // 62 installments paid by kToday and 58 to come make up the 120 of the loan.
  EXPECT_EQ(house.endDate, "2030-01-01");
  EXPECT_EQ(house.remainingMonths, 58);
  // 100000 for the house loan and 10000 for the ended one, which still counts by its installment.
  EXPECT_EQ(snapshot.liabilityMonthly, Cents{110000});
  // Just the house loan has capital left: 12000000 - 6200000.
  EXPECT_EQ(snapshot.liabilityCapital, Cents{5800000});
  // Real estate enters the gross amount in full and its loan is subtracted here, which leaves
  // 27405000.
  EXPECT_EQ(snapshot.net, Cents{33205000 - 5800000});
  // Suggestions also draw on property holders, hence "Commun", which the holder totals lack.
  // "Anne" appears once despite two accounts, and "anne" remains a separate name.
  EXPECT_EQ(holderSuggestions(snapshot), (std::vector<std::string>{"Commun", "Anne", "anne"}));
}

}  // namespace
}  // namespace calepa
