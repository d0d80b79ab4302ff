/*
 * Runs checkAccountForm on forms as typed, first for the error it reports, then for the values it
 * returns. Rows give the name, bank, type, IBAN and opening balance in that order, with loan terms
 * at the end where needed. A refusal carries an error key; success leaves the key empty and fills
 * the values. The account type decides which of the later fields are read at all.
 */
#include "features/accounts/account_form.h"

#include <gtest/gtest.h>

namespace calepa {
namespace {

// Valid terms shared by both tests. A credit row that omits them has empty terms and is refused
// for that reason.
const CreditFormFields kLoan{" LA-778 ", "10 000", "3,5", "12", "2024-01-31", "5"};

TEST(CheckAccountForm, ChecksRunInOrderAndTheFirstFailureWins) {
  struct Case {
    AccountFormFields fields;
    std::string_view errorKey;
  };
  // The first row is wrong in name, bank and balance at once. The next two repair one field each,
  // which uncovers the following error and so proves the order of the checks.
  const Case cases[] = {
      {{"   ", "", "checking", "", "abc"}, "errors.nameRequired"},
      {{"Courant", "", "checking", "", "abc"}, "errors.bankRequired"},
      {{"Courant", "lcl", "checking", "", "abc"}, "errors.invalidAmount"},
      {{"Courant", "lcl", "savings", "", "12,345"}, "errors.invalidAmount"},
      {{"Courant", "lcl", "checking", "", ""}, "errors.invalidAmount"},
      // One cent beyond what the file's numbers hold exactly, either way.
      {{"Courant", "lcl", "checking", "", "90071992547409,92"}, "errors.invalidAmount"},
      {{"Courant", "lcl", "checking", "", "-90071992547409,92"}, "errors.invalidAmount"},
      {{"Courant", "lcl", "checking", "", "90071992547409,91"}, ""},
      // A credit account has no opening balance to read, but its terms.
      {{"Prêt", "lcl", "credit", "", "abc", kLoan}, ""},
      {{"Prêt", "lcl", "credit", "", "0"}, "errors.invalidAmount"},
      {{"   ", "lcl", "credit", "", "0"}, "errors.nameRequired"},
      // The terms are read for a credit account only.
      {{"Courant", "lcl", "checking", "", "0", {"", "abc"}}, ""},
      {{"Courant", "lcl", "checking", "", "-150,5"}, ""},
  };
  // The accepted limit, 90071992547409,91, is 2^53 - 1 cents, far below what parseAmount can read,
  // so the form needs a range check of its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.name + " " + c.fields.accountType + " " + c.fields.initialBalance);
    const AccountFormResult result = checkAccountForm(c.fields);
    EXPECT_EQ(result.errorKey, c.errorKey);
    EXPECT_EQ(result.ok(), c.errorKey.empty());
  }
}

TEST(CheckAccountForm, ValidFormsGiveTheValuesOfTheirType) {
  struct Case {
    AccountFormFields fields;
    AccountType type;
    Cents initialBalance = Cents{0};
    std::optional<std::string> iban;
  };
  // An absent IBAN and an empty one differ: a current account with nothing typed gives "", the
  // other types give no value. An unknown type is treated as a current account, so its row expects
  // "" too.
  const Case cases[] = {
      {{"  Courant ", "lcl", "checking", "fr76 3000", "-150,5"},
       AccountType::Checking,
       Cents{-15050},
       "fr76 3000"},
      // The IBAN field is read for a current account only.
      {{"Livret", "lcl", "savings", "FR76", "1 234,50 €"}, AccountType::Savings, Cents{123450}, {}},
      {{"PEA", "lcl", "investment", "FR76", "0"}, AccountType::Investment, Cents{0}, {}},
      {{"Prêt", "lcl", "credit", "FR76", "500", kLoan}, AccountType::Credit, Cents{0}, {}},
      {{"Autre", "lcl", "something", "", "1"}, AccountType::Checking, Cents{100}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.name);
    const AccountFormResult result = checkAccountForm(c.fields);
    // Has to stop the test on a refusal, since the values are dereferenced from here on.
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.values->name,
              std::string(c.fields.name == "  Courant " ? "Courant" : c.fields.name));
    EXPECT_EQ(result.values->bankId, "lcl");
    EXPECT_EQ(result.values->accountType, c.type);
    // The credit row types 500 and still expects 0, because a loan's opening balance is not taken
    // from this field.
    EXPECT_EQ(result.values->initialBalance, c.initialBalance);
    EXPECT_EQ(result.values->iban, c.iban);
    EXPECT_EQ(result.values->credit.has_value(), c.type == AccountType::Credit);
    // Holds for the savings row as well: this check does not fill in the savings part.
    EXPECT_FALSE(result.values->savings);
  }
}

}  // namespace
}  // namespace calepa
