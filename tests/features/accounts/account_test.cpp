/*
 * Follows stored JSON accounts into typed records. normaliseAccounts takes the raw list and
 * repairs the JSON of its elements, while Account::fromJson reads one record and puts a default or
 * an empty optional where a member has the wrong type. The repair tests compare written JSON text,
 * so member order counts as well as values. The names of account types are checked in both
 * directions, since loading and saving both rest on them.
 */
#include "features/accounts/account.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/credits/credit.h"

namespace calepa {
namespace {

// Writes the json member rather than the typed fields, so members without a typed counterpart,
// such as zeta, take part in the comparison too.
std::vector<std::string> writtenAccounts(const RecordList<Account>& accounts) {
  std::vector<std::string> texts;
  for (const auto& account : accounts) texts.push_back(writeJson(account->json));
  return texts;
}

// A parse and a write remove differences in spacing and escapes between the literals and the
// output, leaving content and member order to compare.
std::string canonical(std::string_view json) { return writeJson(parseJson(json)); }

TEST(NormaliseAccounts, AStoredMemberThatIsNotAListGivesNoAccount) {
  for (const char* stored : {"null", "{}", "\"comptes\"", "3"}) {
    EXPECT_TRUE(normaliseAccounts(parseJson(stored)).empty()) << stored;
  }
  // A default-constructed Json, which never went through the parser, must behave like the parsed
  // non-lists above.
  EXPECT_TRUE(normaliseAccounts(Json()).empty());
}

// Each stored account and what loading makes of it.
TEST(NormaliseAccounts, RepairsTypesAndSubRecords) {
  struct Case {
    const char* stored;
    const char* loaded;
  };
  const std::vector<Case> cases = {
      // Unchanged: a sound account, extra members and all.
      {R"({"id": "a", "name": "Joint", "accountType": "checking", "iban": "FR76", "initialBalance": 100, "zeta": [1]})",
       R"({"id": "a", "name": "Joint", "accountType": "checking", "iban": "FR76", "initialBalance": 100, "zeta": [1]})"},
      // A missing or unknown type becomes checking, appended where JavaScript puts it.
      {R"({"id": "b", "initialBalance": "12"})",
       R"({"id": "b", "initialBalance": "12", "accountType": "checking"})"},
      {R"({"accountType": "Savings", "id": "c"})", R"({"accountType": "checking", "id": "c"})"},
      {R"({"accountType": 2})", R"({"accountType": "checking"})"},
      // A credit account's contract number is trimmed, or removed when empty.
      {R"({"accountType": "credit", "credit": {"principal": 100, "contractNumber": " \u00a0PR-1\u3000", "annualRate": "x"}, "iban": "FR"})",
       R"({"accountType": "credit", "credit": {"principal": 100, "contractNumber": "PR-1", "annualRate": "x"}, "iban": "FR"})"},
      {R"({"accountType": "credit", "credit": {"contractNumber": "  ", "installments": 0}})",
       R"({"accountType": "credit", "credit": {"installments": 0}})"},
      {R"({"accountType": "credit", "credit": {"contractNumber": 12}})",
       R"({"accountType": "credit", "credit": {"contractNumber": 12}})"},
      {R"({"accountType": "credit", "credit": "none"})",
       R"({"accountType": "credit", "credit": "none"})"},
      // A credit sub-record on another type stays until the account is saved.
      {R"({"accountType": "checking", "credit": {"contractNumber": " X "}})",
       R"({"accountType": "checking", "credit": {"contractNumber": " X "}})"},
      // A savings sub-record lives only on savings accounts.
      {R"({"accountType": "investment", "savings": {"contractNumber": "L1"}, "x": 1})",
       R"({"accountType": "investment", "x": 1})"},
      {R"({"savings": {"contractNumber": "L1"}})", R"({"accountType": "checking"})"},
      {R"({"accountType": "savings", "savings": {"contractNumber": " L1 ", "contractType": "livretA", "annualRate": 300}})",
       R"({"accountType": "savings", "savings": {"contractNumber": "L1", "contractType": "livretA", "annualRate": 300}})"},
      {R"({"accountType": "savings", "savings": {"contractType": "inconnu", "annualRate": -1}, "y": 2})",
       R"({"accountType": "savings", "y": 2})"},
      {R"({"accountType": "savings", "savings": 5})", R"({"accountType": "savings"})"},
      {R"({"accountType": "savings"})", R"({"accountType": "savings"})"},
      // Elements that are not records are kept as they stand.
      {"42", "42"},
      {"null", "null"},
      {R"(["x"])", R"(["x"])"},
  };
  // The stored texts are joined into one array and loaded by a single call. The comparison of
  // whole lists at the end therefore also fails if an element is dropped or moved.
  std::string stored = "[";
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    // A size above 1 means an element already follows the opening bracket, so the comma is left
    // out before the first one only.
    if (stored.size() > 1) stored += ",";
    stored += c.stored;
    expected.push_back(canonical(c.loaded));
  }
  stored += "]";
  EXPECT_EQ(writtenAccounts(normaliseAccounts(parseJson(stored))), expected);
}

TEST(NormaliseAccounts, KeepsTheStoredRecordOfASoundAccount) {
  // Kept in a named variable because its members are compared by address below, so it has to live
  // as long as the loaded accounts.
  const Json stored =
      parseJson(R"([{"id": "a", "accountType": "credit", "credit": {"principal": 5}}])");
  const RecordList<Account> accounts = normaliseAccounts(stored);
  ASSERT_EQ(accounts.size(), 1u);
  // Nothing was rebuilt: the record shares the stored members.
  EXPECT_EQ(&accounts[0]->json.asObject(), &stored.asArray()[0].asObject());
}

TEST(Account, ReadsTypedFieldsTolerantly) {
  const Account sound = Account::fromJson(parseJson(
      R"({"id": "a", "name": "Prêt", "bankId": "lcl", "accountType": "credit", "initialBalance": -1505,
          "credit": {"principal": 2500000, "annualRate": 3500, "installments": 240, "startDate": "2024-02-29",
                     "insurance": 0, "contractNumber": "PR-1"},
          "includeInTotal": true, "createdAt": "c", "updatedAt": "u"})"));
  EXPECT_EQ(sound.id, "a");
  EXPECT_EQ(sound.name, "Prêt");
  EXPECT_EQ(sound.bankId, "lcl");
  EXPECT_EQ(sound.accountType, AccountType::Credit);
  // A credit account takes no operations, however sound its members are.
  EXPECT_FALSE(acceptsOperations(sound));
  EXPECT_EQ(sound.initialBalance, Cents{-1505});
  ASSERT_TRUE(sound.credit.has_value());
  EXPECT_EQ(sound.credit->principal, Cents{2500000});
  EXPECT_EQ(sound.credit->annualRate, 3500);
  EXPECT_EQ(sound.credit->installments, 240);
  EXPECT_EQ(sound.credit->startDate, "2024-02-29");
  // A stored 0 is a value and differs from a missing insurance, which reads as an empty optional
  // in the odd record below.
  EXPECT_EQ(sound.credit->insurance, Cents{0});
  EXPECT_EQ(sound.credit->contractNumber, "PR-1");
  EXPECT_TRUE(sound.includeInTotal);
  EXPECT_EQ(sound.savings, nullptr);

  // Nearly every member here has the wrong type or an unusable value. Reading must still give an
  // account, field by field, without failing as a whole.
  const Account odd = Account::fromJson(parseJson(
      R"({"id": 5, "accountType": "loan", "initialBalance": "100", "iban": 7,
          "credit": {"principal": 12.5, "annualRate": "3500", "installments": 1e400, "startDate": 20240101},
          "savings": {"contractNumber": "L"}, "includeInTotal": "true"})"));
  EXPECT_EQ(odd.id, "");
  // The unknown type "loan" falls back to Checking, which is why this account accepts operations
  // although it carries a credit sub-record.
  EXPECT_EQ(odd.accountType, AccountType::Checking);
  EXPECT_TRUE(acceptsOperations(odd));
  // The text "100" is not converted to a number, so the balance falls back to 0.
  EXPECT_EQ(odd.initialBalance, Cents{0});
  EXPECT_FALSE(odd.iban.has_value());
  // The sub-record is read because it is an object, whatever the account type, and only its
  // unusable members come out empty.
  ASSERT_TRUE(odd.credit.has_value());
  // 12.5 is not a whole number of cents, so it is refused rather than rounded.
  EXPECT_FALSE(odd.credit->principal.has_value());
  EXPECT_FALSE(odd.credit->annualRate.has_value());
  // 1e400 exceeds the range of a double, so no count of installments can be taken from it.
  EXPECT_FALSE(odd.credit->installments.has_value());
  EXPECT_FALSE(odd.credit->startDate.has_value());
  EXPECT_FALSE(odd.credit->insurance.has_value());
  // fromJson keeps a savings object on an account it reads as Checking. Removing it by type is the
  // work of normaliseAccounts.
  ASSERT_NE(odd.savings, nullptr);
  EXPECT_TRUE(odd.savings->isObject());
  // Only a JSON boolean counts: the text "true" reads as false.
  EXPECT_FALSE(odd.includeInTotal);

  // Typed texts stay valid in copies of the record.
  const Account copy = [&] {
    // The parsed JSON ends with this statement and the local account with the lambda, so a name
    // that pointed into either without keeping it alive would dangle when it is read below.
    Account temporary =
        Account::fromJson(parseJson(R"({"name": "Compte joint de Camille et Dominique"})"));
    return temporary;
  }();
  EXPECT_EQ(copy.name, "Compte joint de Camille et Dominique");
}

TEST(AccountType, NamesInSelectorOrder) {
  EXPECT_EQ(accountTypeName(AccountType::Checking), "checking");
  EXPECT_EQ(accountTypeName(AccountType::Savings), "savings");
  EXPECT_EQ(accountTypeName(AccountType::Investment), "investment");
  EXPECT_EQ(accountTypeName(AccountType::Credit), "credit");
  for (AccountType type : {AccountType::Checking, AccountType::Savings, AccountType::Investment,
                           AccountType::Credit}) {
    // The name goes back through a Json value because parseAccountType takes a pointer to a
    // member's value, not a text.
    const Json name(accountTypeName(type));
    EXPECT_EQ(parseAccountType(&name), type);
  }
  // A null pointer gives no type at all, which leaves the choice of Checking as a fallback to the
  // caller.
  EXPECT_FALSE(parseAccountType(nullptr).has_value());
}

}  // namespace
}  // namespace calepa
