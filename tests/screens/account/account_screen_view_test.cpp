/*
 * Builds one household in memory and checks the account screen made from it for the different
 * kinds of account. Each test calls accountScreenView with an account id and a fixed day, then
 * reads the JSON it returns: header, tabs, details, balances and lists of choices. The amounts and
 * dates are picked so that each expected figure can be worked out by hand from household().
 */
#include "screens/account/account_screen_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/operations/operations_list.h"
#include "features/savings/savings.h"
#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

// Falls between the operations of 10 and 20 January, so that one is past and the other still to
// come.
constexpr std::string_view kToday = "2026-01-15";

// Amounts are in cents: courant opens with 100,00 € and livret with 500,00 €. Only courant names a
// bank here; the screens of the others are expected to say LCL.
AppData household() {
  DocumentParts parts;
  parts.accounts = {
      withMembers(account("courant", "Courant", "checking", Cents{10000}),
                  {{"bankId", Json("credit-agricole")},
                   {"iban", Json("FR76 3000 6000 0112 3456 7890 189")}}),
      account("sans-iban", "Sans IBAN", "checking"),
      withMembers(account("livret", "Livret A", "savings", Cents{50000}),
                  {{"savings", Json(JsonObject{{"contractNumber", Json("LA-1")},
                                               {"contractType", Json("livretA")},
                                               {"annualRate", Json(2400)}})}}),
      account("pea", "PEA", "investment"),
      withMembers(account("pret", "Prêt", "credit"), {{"iban", Json("FR7612345")}}),
  };
  // ancienne is the one category with a false flag: it can still be filtered on but is not offered
  // for a new operation. cadeaux belongs to both directions.
  parts.categories = {
      category("courses", "Courses", "expense"), category("ancienne", "Ancienne", "expense", false),
      category("salaire", "Salaire", "income"), category("cadeaux", "Cadeaux", "both")};
  parts.operations = {operation("passe", "courant", "2026-01-10", "expense", Cents{2500}),
                      operation("futur", "courant", "2026-01-20", "income", Cents{100000}),
                      operation("epargne", "livret", "2026-02-01", "income", Cents{1000})};
  AppData data = document(parts);
  // The ceiling is in cents too: 2295000 is shown as 22 950,00 €. It is found through the contract
  // type, livretA.
  data.savingsCeilings = std::make_shared<const SavingsCeilings>(normaliseCeilings(
      Json(JsonObject{{"savingsCeilings", Json(JsonObject{{"livretA", Json(2295000)}})}})));
  return data;
}

// Collects one text member from each item, in list order. The member must be present in every
// item, since find's result is used unchecked.
std::vector<std::string> members(const Json& list, std::string_view name) {
  std::vector<std::string> texts;
  for (const Json& item : list.asArray()) texts.emplace_back(item.find(name)->asString());
  return texts;
}

TEST(AccountScreen, HeaderTabsAndDetailsByKindOfAccount) {
  const AppData data = household();
  struct Case {
    std::string id;
    std::string subtitle;
    std::vector<std::string> tabs;
    // Empty means that the screen has no details at all, not an empty list.
    std::vector<std::string> detailLabels;
  };
  // The four digits are the last of the IBAN once its spaces are gone: "7890 189" ends in 0189. An
  // account without an IBAN shows its bank alone.
  const std::vector<Case> cases = {
      {"courant", "•••• 0189 — CRÉDIT AGRICOLE", {"operations", "budgets", "analysis"}, {}},
      {"sans-iban", "LCL", {"operations", "budgets", "analysis"}, {}},
      {"livret",
       "LCL",
       {"operations", "details"},
       {"Type de compte", "Banque", "IBAN / RIB", "Numéro du contrat", "Type de contrat",
        "Taux d\u2019intérêt", "Plafond", "Solde actuel"}},
      {"pea", "LCL", {"operations", "details"}, {"Type de compte", "Banque", "Solde actuel"}},
  };
  for (const Case& c : cases) {
    // Adds the account's id to the failures of this round.
    SCOPED_TRACE(c.id);
    const Json view = accountScreenView(data, c.id, kToday);
    EXPECT_TRUE(view.find("found")->asBool());
    EXPECT_EQ(view.find("account")->find("subtitle")->asString(), c.subtitle);
    EXPECT_TRUE(view.find("account")->find("acceptsOperations")->asBool());
    EXPECT_EQ(members(*view.find("tabs"), "id"), c.tabs);
    if (c.detailLabels.empty()) {
      EXPECT_TRUE(view.find("details")->isNull());
    } else {
      EXPECT_EQ(members(*view.find("details"), "label"), c.detailLabels);
    }
  }

  const Json livret = accountScreenView(data, "livret", kToday);
  // The values follow the order of the labels above. A missing IBAN keeps its row and shows a
  // dash, and the stored rate of 2400 reads as 2,40 %.
  EXPECT_EQ(members(*livret.find("details"), "value"),
            (std::vector<std::string>{"Épargne", "LCL", "—", "LA-1", "Livret A", noBreak("2,40 %"),
                                      noBreak("22 950,00 €"), noBreak("510,00 €")}));
  // The current balance counts the operations to come, unlike the header's first figure.
  EXPECT_EQ(livret.find("balances")->find("today")->find("text")->asString(), noBreak("500,00 €"));
  // 500,00 € plus the 10,00 € dated 1 February makes 510,00 €; the header leaves that operation
  // out.
  EXPECT_EQ(livret.find("details")->asArray().back().find("balance")->find("text")->asString(),
            noBreak("510,00 €"));
}

TEST(AccountScreen, BalancesAndChoices) {
  const AppData data = household();
  const Json view = accountScreenView(data, "courant", kToday);
  // The account's sorted operations give the same screen.
  for (const auto& account : data.accounts) {
    // The fourth argument is optional and must not change the result, so each account is built
    // with and without it, the credit one included.
    const AccountOperations operations(data, account);
    EXPECT_EQ(accountScreenView(data, account->id, kToday, &operations),
              accountScreenView(data, account->id, kToday))
        << account->id;
  }
  const Json& balances = *view.find("balances");
  // 100,00 € less the 25,00 € spent on 10 January.
  EXPECT_EQ(balances.find("today")->find("text")->asString(), noBreak("75,00 €"));
  EXPECT_EQ(balances.find("caption")->asString(), "Solde au 15 janv. 2026");
  // 75,00 € plus the 1 000,00 € expected on 20 January.
  EXPECT_EQ(balances.find("afterUpcoming")->find("text")->asString(), noBreak("1 075,00 €"));
  EXPECT_EQ(view.find("currentMonth")->asString(), "2026-01");

  // Flattens the groups into one list of values, keeping their order and dropping the headings.
  const auto optionValues = [](const Json& groups) {
    std::vector<std::string> values;
    for (const Json& group : groups.asArray()) {
      for (const Json& option : group.find("options")->asArray()) {
        values.emplace_back(option.find("value")->asString());
      }
    }
    return values;
  };
  EXPECT_EQ(optionValues(*view.find("composeCategories")->find("expense")),
            (std::vector<std::string>{"courses", "cadeaux"}));
  EXPECT_EQ(optionValues(*view.find("composeCategories")->find("income")),
            (std::vector<std::string>{"salaire", "cadeaux"}));
  // The filter lists categories of every direction, the inactive one included, and cadeaux only
  // once.
  EXPECT_EQ(optionValues(*view.find("filterCategories")),
            (std::vector<std::string>{"courses", "ancienne", "salaire", "cadeaux"}));

  // Headings get a "#" so that one list checks the groups, their order and their accounts. The
  // account on screen and the credit account are not offered.
  std::vector<std::string> destinations;
  for (const Json& group : view.find("destinationGroups")->asArray()) {
    destinations.emplace_back(std::string("#").append(group.find("heading")->asString()));
    for (const std::string& name : members(*group.find("accounts"), "name")) {
      destinations.emplace_back(name);
    }
  }
  EXPECT_EQ(destinations, (std::vector<std::string>{"#Comptes courants", "Sans IBAN", "#Épargne",
                                                    "Livret A", "#Placement financier", "PEA"}));
  // The same accounts as the destinations, but without groups.
  EXPECT_EQ(members(*view.find("moveTargets"), "id"),
            (std::vector<std::string>{"sans-iban", "livret", "pea"}));
}

TEST(AccountScreen, CreditAndUnknownAccounts) {
  const AppData data = household();
  const Json credit = accountScreenView(data, "pret", kToday);
  EXPECT_TRUE(credit.find("found")->asBool());
  EXPECT_FALSE(credit.find("account")->find("acceptsOperations")->asBool());
  EXPECT_EQ(credit.find("account")->find("name")->asString(), "Prêt");
  // Only the bank is shown here, although this account does have an IBAN.
  EXPECT_EQ(credit.find("account")->find("subtitle")->asString(), "LCL");
  // The account is found, but it takes no operations and so has no balances to show.
  EXPECT_TRUE(credit.find("balances")->isNull());

  // An id that no account has still gets a screen, with found false and null in place of the
  // account and its balances.
  const Json unknown = accountScreenView(data, "supprime", kToday);
  EXPECT_FALSE(unknown.find("found")->asBool());
  EXPECT_TRUE(unknown.find("account")->isNull());
  EXPECT_TRUE(unknown.find("balances")->isNull());
}

}  // namespace
}  // namespace calepa
