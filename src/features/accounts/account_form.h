#pragma once

// The checks of the account dialog: from the texts typed in its fields to the
// values of a valid form, or the first check that fails.

#include <optional>
#include <string>
#include <string_view>

#include "features/accounts/accounts_ops.h"
#include "features/credits/credit_form.h"

namespace calepa {

// The fields of the account dialog as typed. `accountType` is one of the four
// type names (anything else counts as "checking"); `iban` is read for a current
// account only, `initialBalance` for every type but credit, and `credit` for a
// credit account only.
// The savings fields as typed: a product key or "" for none, the contract
// number, and the rate ("3,5").
struct SavingsFormFields {
  std::string contractNumber = {};
  std::string contractType = {};
  std::string annualRate = {};
};

struct AccountFormFields {
  std::string name = {};
  std::string bankId = {};
  std::string accountType = "checking";
  std::string iban = {};
  std::string initialBalance = {};
  CreditFormFields credit = {};
  SavingsFormFields savings = {};
};

// Either the values to save or the catalogue key of the first failed check
// ("errors.nameRequired").
struct AccountFormResult {
  std::optional<AccountFormValues> values;
  std::string errorKey;

  bool ok() const { return values.has_value(); }
};

// Runs the checks in the dialog's order: a name that is empty once trimmed,
// no bank, then for a credit account the checks of its terms, and for the
// other types an opening balance that parseAmount cannot read (a negative one
// is accepted), then for a savings account the check of its rate
// ("errors.invalidRate" for a rate typed that parseRate cannot read).
AccountFormResult checkAccountForm(const AccountFormFields& fields);

}  // namespace calepa
