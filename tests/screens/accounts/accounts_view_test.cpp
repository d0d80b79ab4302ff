/*
 * Checks the JSON that accountsView and accountDialogView build, with no screen involved. The
 * household document supplies the shared accounts and operations; headings, cards and search
 * results are compared with figures worked out by hand for one fixed day. One test instead takes
 * its expected figures from balanceAt and upcomingTotal, so cards and functions have to agree.
 * Small helpers walk from sections to cards and dereference what find returns, so they need a view
 * that has those members. The dialog test reads the bank and type lists and the form values.
 */
#include "screens/accounts/accounts_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/money.h"
#include "features/operations/balances.h"
#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

// The line between balance and upcoming: an operation dated on this day still counts in the
// balance (o3), one dated later is upcoming (o6, two days on).
constexpr std::string_view kToday = "2025-03-05";

// Written amounts separate with no-break spaces.
std::string nb(std::string_view text) {
  // Works byte by byte. A UTF-8 sequence never contains the byte of a plain space, so accents, the
  // euro sign and the minus sign pass through unchanged while each space becomes the two bytes of
  // U+00A0.
  std::string out;
  for (char c : text) out += c == ' ' ? std::string("\u00A0") : std::string(1, c);
  return out;
}

// Takes the record by value and rebuilds it one member at a time, since Json::with returns a new
// value. The caller's record changes only if the result is assigned back, as household does for
// the first loan.
Json with(Json record, JsonObject members) {
  for (auto& [name, value] : members) record = record.with(name, value);
  return record;
}

// Headings of the sections, in order.
std::vector<std::string> headings(const Json& view) {
  std::vector<std::string> texts;
  for (const Json& section : view.find("sections")->asArray()) {
    texts.emplace_back(section.find("heading")->asString());
  }
  return texts;
}

// Ids of the cards of every section, in order.
std::vector<std::string> cardIds(const Json& view) {
  std::vector<std::string> ids;
  for (const Json& section : view.find("sections")->asArray()) {
    for (const Json& card : section.find("cards")->asArray())
      ids.emplace_back(card.find("id")->asString());
  }
  return ids;
}

// The reference points into the view, so the view must outlive it; a temporary view would leave it
// dangling.
const Json& cardOf(const Json& view, std::string_view id) {
  for (const Json& section : view.find("sections")->asArray()) {
    for (const Json& card : section.find("cards")->asArray()) {
      if (card.find("id")->asString() == id) return card;
    }
  }
  // Static, so that a reference can still be returned when no card matches. ADD_FAILURE marks the
  // test as failed but does not stop it, and the caller goes on with this value.
  static const Json none;
  ADD_FAILURE() << "no card " << id;
  return none;
}

// The accounts are deliberately not grouped by type: a loan comes second and the account of
// unknown type fifth. A view that kept the document's order would therefore fail the section
// tests.
DocumentParts household() {
  DocumentParts parts;
  parts.accounts = {
      with(account("joint", "Compte joint", "checking", Cents{100000}),
           {{"iban", Json("FR7630006000011234567890189")}, {"bankId", Json("credit-agricole")}}),
      account("pret", "Prêt immobilier", "credit"),
      with(account("livret", "Livret A", "savings", Cents{50000}),
           {{"iban", Json("FR76")},
            {"savings", Json(JsonObject{{"contractNumber", Json("LA-778")}})},
            {"bankId", Json("societe-generale")}}),
      with(account("pea", "PEA", "investment"),
           {{"iban", Json("FR7612345678901234")}, {"bankId", Json("banque-inconnue")}}),
      account("perso", "Compte perso", "unknown-type", Cents{-2500}),
      account("pret2", "Prêt auto", "credit"),
      Json(42),  // not a record: left out of the screen
  };
  // Gives the loan a contract number and no other term. That is enough for the number line and the
  // search, while the card still shows a plain balance.
  parts.accounts[1] =
      with(parts.accounts[1], {{"credit", Json(JsonObject{{"contractNumber", Json("CR-12")}})}});
  // As of 5 March 2025, joint has 40,00 € and 10,00 € spent and 1 500,00 € to come, livret has
  // +20,00 € and −20,00 € to come, and perso has −5,00 € to come.
  parts.operations = {
      operation("o1", "joint", "2025-03-04", "expense", Cents{4000},
                {{"label", Json("Boulangerie Paul")}}),
      operation("o2", "joint", "2025-03-10", "income", Cents{150000}, {{"label", Json("Salaire")}}),
      operation("o3", "joint", "2025-03-05", "expense",
                Cents{1000}),  // today counts in the balance
      operation("o4", "livret", "2025-04-01", "income", Cents{2000}),
      operation("o5", "livret", "2025-04-02", "expense", Cents{2000}),  // upcoming sums to 0
      operation("o6", "perso", "2025-03-07", "expense", Cents{500},
                {{"label", Json("Cinéma Étoile")}}),
  };
  return parts;
}

// Six of the seven entries become cards, because the bare number is dropped from cards and counts
// alike. The unknown type falls under the checking heading, and inside a section the cards keep
// the document's order: joint before perso, pret before pret2.
TEST(AccountsView, SectionsInTypeOrderWithCountsAndThePluralCreditHeading) {
  const Json view = accountsView(document(household()), kToday, "");
  EXPECT_TRUE(view.find("hasAccounts")->asBool());
  EXPECT_FALSE(view.find("noMatch")->asBool());
  EXPECT_EQ(headings(view), (std::vector<std::string>{"Comptes courants (2)", "Épargne (1)",
                                                      "Placement financier (1)", "Crédits (2)"}));
  EXPECT_EQ(cardIds(view),
            (std::vector<std::string>{"joint", "perso", "livret", "pea", "pret", "pret2"}));
  const JsonArray& sections = view.find("sections")->asArray();
  EXPECT_FALSE(sections[0].find("creditCalendar")->asBool());
  EXPECT_TRUE(sections[3].find("creditCalendar")->asBool());

  // With a single loan the heading turns singular. Only credit is tried both ways here, and the
  // calendar flag above belongs to that section alone.
  DocumentParts oneLoan;
  oneLoan.accounts = {account("pret", "Prêt", "credit")};
  EXPECT_EQ(headings(accountsView(document(oneLoan), kToday, "")),
            std::vector<std::string>{"Crédit (1)"});
}

// Accounts without a bankId are expected under LCL, as perso and pret show. A long IBAN is cut to
// its last four characters: the one ending in 0189 gives "•••• 0189".
TEST(AccountsView, CardsShowNumbersBankAndFigures) {
  const Json view = accountsView(document(household()), kToday, "");
  struct Case {
    std::string_view id;
    std::vector<std::string> numbers;
    std::string_view bank;
    std::string figure;
    bool negative;
    Json upcoming;
  };
  // The upcoming member is null both when nothing is to come (pea, pret) and when the amounts
  // cancel out (livret). Otherwise its text carries a sign, plus included, whereas a positive
  // balance is written without one.
  const Case cases[] = {
      // 1 000,00 − 40,00 − 10,00; the income in five days is upcoming.
      {"joint",
       {"n° •••• 0189"},
       "CRÉDIT AGRICOLE",
       nb("950,00 €"),
       false,
       Json(JsonObject{{"text", Json(nb("+1 500,00 €"))}, {"negative", Json(false)}})},
      {"perso",
       {},
       "LCL",
       nb("−25,00 €"),
       true,
       Json(JsonObject{{"text", Json(nb("−5,00 €"))}, {"negative", Json(true)}})},
      // A short IBAN shows as it is; the contract number follows.
      {"livret", {"n° FR76", "n° LA-778"}, "SOCIÉTÉ GÉNÉRALE", nb("500,00 €"), false, Json()},
      // No IBAN on an investment card; an unknown bank shows its id.
      {"pea", {}, "BANQUE-INCONNUE", nb("0,00 €"), false, Json()},
      {"pret", {"n° CR-12"}, "LCL", nb("0,00 €"), false, Json()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Json& card = cardOf(view, c.id);
    JsonArray numbers;
    // The comparison below is between whole arrays, so an account with no number must give an
    // empty array, and an extra or reordered line fails.
    for (const std::string& number : c.numbers) numbers.emplace_back(number);
    EXPECT_EQ(*card.find("numbers"), Json(numbers));
    EXPECT_EQ(card.find("bank")->asString(), c.bank);
    EXPECT_EQ(card.find("figure")->find("kind")->asString(), "balance");
    EXPECT_EQ(card.find("figure")->find("text")->asString(), c.figure);
    EXPECT_EQ(card.find("figure")->find("negative")->asBool(), c.negative);
    EXPECT_EQ(*card.find("upcoming"), c.upcoming);
  }
}

// The cards' one pass over the operations gives the figures of the balance
// functions: ids that share their length and their first and last eight
// characters, a short id, a repeated id, and dates that are not ten
// characters long (compared as text).
TEST(AccountsView, CardFiguresAreThoseOfTheBalanceFunctions) {
  // Ids a and b differ in one character in the middle, so a lookup that compared only length and
  // both ends would mix up their amounts.
  DocumentParts parts;
  const std::string_view ids[] = {"compte-00000000-a-fin-commune", "compte-00000000-b-fin-commune",
                                  "c1"};
  // C and D share the id c1. Both cards must count the same operations, but each starts from its
  // own opening amount, 30,00 € or 40,00 €.
  parts.accounts = {
      account(ids[0], "A", "checking", Cents{1000}), account(ids[1], "B", "savings", Cents{2000}),
      account(ids[2], "C", "checking", Cents{3000}), account(ids[2], "D", "savings", Cents{4000})};
  // Read as text against 2025-03-05, the short "2025-03-1" comes later because 1 is above 0 at the
  // ninth character, and the form with a time comes later because it is longer. The empty date
  // comes first of all.
  const std::string_view dates[] = {"2025-03-05",       "2025-03-06", "2025-03-1",
                                    "2025-03-05T23:00", "",           "2025-02-28"};
  std::int64_t amount = 1;
  // The last id belongs to no account. Its operations must not reach a card, although it looks
  // like a and b at both ends.
  for (std::string_view id :
       {ids[0], ids[1], ids[2], std::string_view("compte-00000000-c-fin-commune")}) {
    for (std::string_view date : dates) {
      // Tripling gives 3, 9, 27 and so on up to 3 to the power 24, which fits in 64 bits. The full
      // value goes into the operation id, so ids do not repeat. The amount is the remainder by
      // 997, never 0 because 997 is a prime other than 3; the seventh is 2187 − 1994 = 193 cents.
      amount *= 3;
      // Appended rather than "o" + ...: GCC 12 at -O3 warns of a possible
      // overlap in that concatenation (-Wrestrict), a false positive.
      std::string operationId = "o";
      operationId.append(std::to_string(amount));
      parts.operations.push_back(operation(
          operationId, id, date, amount % 2 == 0 ? "income" : "expense", Cents{amount % 997}));
    }
  }
  const AppData data = document(parts);
  const Json view = accountsView(data, kToday, "");
  // Four cards from three different ids: a repeated id must not merge two accounts. The loop below
  // could pass without comparing anything if cards were lost, so the count is checked first.
  ASSERT_EQ(cardIds(view).size(), 4U);
  for (const auto& account : data.accounts) {
    SCOPED_TRACE(account->name);
    const Cents balance = balanceAt(*account, data.operations, kToday);
    const Cents upcoming = upcomingTotal(data.operations, account->id, kToday);
    // A zero total would leave the card with a null upcoming member, as for livret in the
    // household, and there would be no text to read below.
    ASSERT_NE(upcoming, Cents{0});
    std::string figure;
    for (const Json& section : view.find("sections")->asArray()) {
      for (const Json& card : section.find("cards")->asArray()) {
        // Cards are matched by name because C and D have the same id; the four names are distinct.
        if (card.find("name")->asString() != account->name) continue;
        // The sign is written only for a negative balance; the upcoming total always goes through
        // the signed form.
        EXPECT_EQ(card.find("figure")->find("text")->asString(),
                  balance < Cents{0} ? formatSignedAmount(balance) : formatAmount(balance));
        EXPECT_EQ(card.find("upcoming")->find("text")->asString(), formatSignedAmount(upcoming));
      }
    }
  }
}

TEST(AccountsView, SearchLooksAtEveryFieldAndOperationLabels) {
  const AppData data = document(household());
  struct Case {
    std::string_view query;
    std::vector<std::string> ids;
  };
  // A query of spaces counts as no search and keeps the full list in section order. Folding case
  // has to work beyond ASCII, since "ÉTOILE" must find "Cinéma Étoile". The IBAN of pea is not
  // searched, in line with its card, which does not show it.
  const Case cases[] = {
      {"   ", {"joint", "perso", "livret", "pea", "pret", "pret2"}},
      {"  COMPTE ", {"joint", "perso"}},       // name, trimmed, any case
      {"crédit agricole", {"joint"}},          // bank name
      {"placement", {"pea"}},                  // type label
      {"compte courant", {"joint", "perso"}},  // type label of an unknown type
      {"fr7630006", {"joint"}},                // IBAN
      {"fr7612345", {}},                       // not the IBAN of an investment
      {"la-778", {"livret"}},                  // savings contract
      {"cr-12", {"pret"}},                     // credit contract
      {"boulangerie", {"joint"}},              // an operation's label
      {"ÉTOILE", {"perso"}},                   // accented label
      {"salaire", {"joint"}},                  // an upcoming operation counts too
      {"nulle part", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const Json view = accountsView(data, kToday, c.query);
    EXPECT_EQ(cardIds(view), c.ids);
    // The household has accounts, so the no-match line depends only on whether the search left any
    // card.
    EXPECT_EQ(view.find("noMatch")->asBool(), c.ids.empty());
  }
  // Counts follow the search.
  EXPECT_EQ(headings(accountsView(data, kToday, "prêt")), std::vector<std::string>{"Crédits (2)"});
  // The heading's number follows what is left: "prêt" is in the names of both loans, "auto" only
  // in "Prêt auto".
  EXPECT_EQ(headings(accountsView(data, kToday, "auto")), std::vector<std::string>{"Crédit (1)"});
}

TEST(AccountsView, AnEmptyDocumentHasNoAccountsAndNoNoMatchLine) {
  // The query is not empty on purpose: with no account at all, a search that finds nothing must
  // still not raise the no-match line.
  const Json view = accountsView(document({}), kToday, "x");
  EXPECT_FALSE(view.find("hasAccounts")->asBool());
  EXPECT_FALSE(view.find("noMatch")->asBool());
  EXPECT_TRUE(view.find("sections")->asArray().empty());
}

TEST(AccountDialogView, BanksSortedWithOtherLastAndValuesOfTheAccount) {
  DocumentParts parts = household();
  const AppData data = document(parts);
  // An empty id asks for the form of a new account; an id that names no account gives null, as the
  // last line checks.
  const Json add = accountDialogView(data, "");
  EXPECT_EQ(add.find("mode")->asString(), "add");
  EXPECT_EQ(add.find("title")->asString(), "Ajouter un compte");
  const JsonArray& banks = add.find("banks")->asArray();
  // The count includes the placeholder with the empty id at the front and "Autre" at the back,
  // which leaves 27 banks between them. A bank added to the catalogue changes this number here and
  // in the edit form.
  ASSERT_EQ(banks.size(), 29u);
  EXPECT_EQ(*banks.front().find("name"), Json("Choisir une banque"));
  EXPECT_EQ(*banks.front().find("id"), Json(""));
  EXPECT_EQ(*banks.back().find("name"), Json("Autre"));
  std::vector<std::string> names;
  for (const Json& bank : banks) names.emplace_back(bank.find("name")->asString());
  const auto at = [&](std::string_view name) {
    // A name that is not in the list gives the size of the list, here 29, instead of a valid
    // position.
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  // Three neighbours show that case is ignored: in plain byte order the lowercase "bunq" would
  // come after the capitalised names.
  EXPECT_EQ(at("bunq"), at("BoursoBank") + 1);
  EXPECT_EQ(at("Caisse d'Épargne"), at("bunq") + 1);
  // Compared as a whole object, so a new, missing or renamed form field fails here. Amounts that
  // have a default start as "0,00"; the loan amount, the rates and the installments start empty.
  EXPECT_EQ(*add.find("values"), Json(JsonObject{{"id", Json("")},
                                                 {"name", Json("")},
                                                 {"accountType", Json("checking")},
                                                 {"bankId", Json("")},
                                                 {"iban", Json("")},
                                                 {"initialBalance", Json("0,00")},
                                                 {"credit", Json(JsonObject{
                                                                {"contractNumber", Json("")},
                                                                {"amount", Json("")},
                                                                {"annualRate", Json("")},
                                                                {"installments", Json("")},
                                                                {"startDate", Json("")},
                                                                {"insurance", Json("0,00")},
                                                            })},
                                                 {"savings", Json(JsonObject{
                                                                 {"contractNumber", Json("")},
                                                                 {"contractType", Json("")},
                                                                 {"annualRate", Json("")},
                                                             })}}));
  // The order is that of the sections on the accounts screen, but the labels are singular and
  // carry no count.
  JsonArray typeLabels;
  for (const Json& type : add.find("types")->asArray()) typeLabels.push_back(*type.find("label"));
  EXPECT_EQ(Json(typeLabels), Json(JsonArray{Json("Compte courant"), Json("Épargne"),
                                             Json("Placement financier"), Json("Crédit")}));

  const Json edit = accountDialogView(data, "perso");
  EXPECT_EQ(edit.find("title")->asString(), "Modifier le compte");
  // The stored "unknown-type" is offered as checking, which matches the section its card appears
  // in.
  EXPECT_EQ(*edit.find("values")->find("accountType"), Json("checking"));
  // The field holds text for editing, with an ASCII hyphen and no currency, unlike the card's
  // "−25,00 €", which has a minus sign and no-break spaces.
  EXPECT_EQ(*edit.find("values")->find("initialBalance"), Json("-25,00"));
  EXPECT_EQ(edit.find("banks")->asArray().size(), 29u);

  // A bank the catalogue does not know stays selectable under its id.
  const Json unknownBank = accountDialogView(data, "pea");
  // The unknown bank goes to the very end, so for this account "Autre" is no longer the last
  // choice.
  EXPECT_EQ(*unknownBank.find("banks")->asArray().back().find("id"), Json("banque-inconnue"));
  EXPECT_TRUE(accountDialogView(data, "missing").isNull());
}

}  // namespace
}  // namespace calepa
