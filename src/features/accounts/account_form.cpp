#include "features/accounts/account_form.h"

#include "core/json.h"
#include "core/money.h"
#include "features/document/record_fields.h"

namespace calepa {
namespace {

AccountFormResult failure(std::string key) { return {std::nullopt, std::move(key)}; }

}  // namespace

AccountFormResult checkAccountForm(const AccountFormFields& fields) {
  const std::string name(trimText(fields.name));
  if (name.empty()) return failure("errors.nameRequired");
  if (fields.bankId.empty()) return failure("errors.bankRequired");

  const Json typeName(fields.accountType);
  const AccountType type = parseAccountType(&typeName).value_or(AccountType::Checking);

  AccountFormValues values;
  values.name = name;
  values.bankId = fields.bankId;
  values.accountType = type;

  if (type == AccountType::Credit) {
    CreditFormResult terms = checkCreditForm(fields.credit);
    if (!terms.ok()) return failure(std::move(terms.errorKey));
    values.initialBalance = 0;
    values.credit = std::move(terms.terms);
    return {std::move(values), {}};
  }

  const std::optional<Cents> balance = parseTypedAmount(fields.initialBalance);
  if (!balance) return failure("errors.invalidAmount");
  values.initialBalance = *balance;
  if (type == AccountType::Checking) values.iban = fields.iban;
  // A savings account's rate is checked here, and its contract fills
  // values.savings, once the savings fields are part of the dialog.
  return {std::move(values), {}};
}

}  // namespace calepa
