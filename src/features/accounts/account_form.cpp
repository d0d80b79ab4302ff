/*
 * Checks the texts of the account dialog in order and stops at the first failure, returning its
 * key without values. The type then splits the path: a credit account leaves early with the terms
 * from checkCreditForm, while the others go on to the opening balance and, for savings, a contract
 * built as json. The values are in the form that createAccount and applyAccountEdit take.
 */
#include "features/accounts/account_form.h"

#include "core/json.h"
#include "core/money.h"
#include "features/credits/loan.h"
#include "features/document/record_fields.h"
#include "features/savings/savings.h"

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
    values.initialBalance = Cents{0};
    values.credit = std::move(terms.terms);
    return {std::move(values), {}};
  }

  const std::optional<Cents> balance = parseTypedAmount(fields.initialBalance);
  if (!balance) return failure("errors.invalidAmount");
  values.initialBalance = *balance;
  // Savings and investment leave `iban` unset, which applyAccountEdit takes as no change to the
  // stored one.
  if (type == AccountType::Checking) values.iban = fields.iban;
  if (type == AccountType::Savings) {
    const std::string rateText = trimmedText(fields.savings.annualRate);
    // An empty rate is valid and leaves `annualRate` out of the contract.
    std::optional<std::int64_t> rate;
    if (!rateText.empty()) {
      rate = parseRate(rateText);
      if (!rate) return failure("errors.invalidRate");
    }
    JsonObject contract;
    contract.emplace_back("contractNumber", Json(fields.savings.contractNumber));
    if (!fields.savings.contractType.empty()) {
      contract.emplace_back("contractType", Json(fields.savings.contractType));
    }
    if (rate) contract.emplace_back("annualRate", Json(*rate));
    // When normalisation yields nothing, `savings` stays absent and an edit drops the stored
    // contract.
    values.savings = normaliseSavingsContract(Json(std::move(contract)));
  }
  return {std::move(values), {}};
}

}  // namespace calepa
