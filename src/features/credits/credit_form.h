#pragma once

// The credit fields of the account dialog: their checks, the terms a valid
// form gives, and the monthly installment shown while they are typed.

#include <optional>
#include <string>

#include "core/json.h"
#include "core/money.h"
#include "features/credits/credit.h"

namespace calepa {

// The credit fields as typed.
struct CreditFormFields {
  std::string contractNumber = {};
  std::string amount = {};
  std::string annualRate = {};
  std::string installments = {};
  std::string startDate = {};
  std::string insurance = {};
};

// Either the stored form of the terms or the catalogue key of the first
// failed check ("errors.invalidRate").
struct CreditFormResult {
  std::optional<Json> terms;
  std::string errorKey;

  bool ok() const { return terms.has_value(); }
};

// The checks in the dialog's order: an amount that does not read, an amount
// of 0 or less, a rate parseRate cannot read, installments parseInstallments
// cannot read, a start date that is not a calendar date, an insurance that
// does not read or is negative. A valid form gives complete terms: principal,
// annualRate, installments, startDate, insurance, and contractNumber trimmed
// (left out when empty).
CreditFormResult checkCreditForm(const CreditFormFields& fields);

// The "Mensualité" line of the form: installmentWithInsurance of the typed
// amount, rate, installments and insurance; nothing while any of them does
// not read, the amount is 0 or less or the insurance is negative. The start
// date plays no part.
std::optional<Cents> typedInstallment(const CreditFormFields& fields);

// The credit fields as the dialog first shows them: empty to add a loan, with
// 0 for the insurance; the stored terms to edit one (the amounts in the form
// of an amount field, the rate in that of a rate field). A stored value that
// is missing or malformed shows as an empty field.
// {"contractNumber", "amount", "annualRate", "installments", "startDate", "insurance"}
Json creditFormTexts(const std::optional<CreditTerms>& stored);

}  // namespace calepa
