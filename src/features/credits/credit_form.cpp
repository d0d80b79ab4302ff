/*
 * Moves loan terms between the typed texts of the form and their stored form. checkCreditForm
 * parses the fields one by one and stops at the first failure, typedInstallment parses a subset of
 * them without reporting why one fails, and creditFormTexts goes the other way, from stored terms
 * to field texts.
 */
#include "features/credits/credit_form.h"

#include "core/dates.h"
#include "features/credits/loan.h"
#include "features/document/record_fields.h"

namespace calepa {
namespace {

CreditFormResult failure(std::string key) { return {std::nullopt, std::move(key)}; }

}  // namespace

CreditFormResult checkCreditForm(const CreditFormFields& fields) {
  const std::optional<Cents> principal = parseTypedAmount(fields.amount);
  if (!principal) return failure("errors.invalidAmount");
  // The amount must be above 0, while the insurance further down may be exactly 0.
  if (*principal <= Cents{0}) return failure("errors.amountPositive");
  const std::optional<std::int64_t> rate = parseRate(fields.annualRate);
  if (!rate) return failure("errors.invalidRate");
  const std::optional<std::int64_t> installments = parseInstallments(fields.installments);
  if (!installments) return failure("errors.invalidInstallments");
  const std::optional<LocalDay> start = parseTypedDate(fields.startDate);
  if (!start) {
    // Parsing fails alike for a blank date and a wrong one, so the text is looked at again to
    // choose the message.
    return failure(trimText(fields.startDate).empty() ? "errors.dateRequired"
                                                      : "errors.invalidDate");
  }
  const std::optional<Cents> insurance = parseTypedAmount(fields.insurance);
  if (!insurance || *insurance < Cents{0}) return failure("errors.invalidAmount");

  // Parsed values are stored, not the typed texts. An insurance of 0 is written too, so that it
  // can be told from a missing one.
  JsonObject terms{{"principal", Json(*principal)},
                   {"annualRate", Json(*rate)},
                   {"installments", Json(*installments)},
                   {"startDate", Json(toIsoDate(*start))},
                   {"insurance", Json(*insurance)}};
  // The contract number is optional, so a blank one leaves the member out and is not an error.
  if (const std::string_view number = trimText(fields.contractNumber); !number.empty()) {
    terms.emplace_back("contractNumber", Json(number));
  }
  return {Json(std::move(terms)), {}};
}

std::optional<Cents> typedInstallment(const CreditFormFields& fields) {
  const std::optional<Cents> principal = parseTypedAmount(fields.amount);
  const std::optional<std::int64_t> rate = parseRate(fields.annualRate);
  const std::optional<std::int64_t> installments = parseInstallments(fields.installments);
  const std::optional<Cents> insurance = parseTypedAmount(fields.insurance);
  if (!principal || !rate || !installments || !insurance) return std::nullopt;
  // The same limits as in checkCreditForm, so no installment is shown for amounts the form would
  // refuse.
  if (*principal <= Cents{0} || *insurance < Cents{0}) return std::nullopt;
  return installmentWithInsurance(*principal, *rate, *installments, *insurance);
}

Json creditFormTexts(const std::optional<CreditTerms>& stored) {
  // A missing amount gives an empty field, whereas a stored 0 is formatted as an amount.
  const auto amountText = [](const std::optional<Cents>& cents) {
    return cents ? formatAmountField(*cents) : std::string();
  };
  if (!stored) {
    return Json(JsonObject{{"contractNumber", Json("")},
                           {"amount", Json("")},
                           {"annualRate", Json("")},
                           {"installments", Json("")},
                           {"startDate", Json("")},
                           {"insurance", Json(formatAmountField(Cents{0}))}});
  }
  const CreditTerms& terms = *stored;
  return Json(JsonObject{
      {"contractNumber", Json(terms.contractNumber.value_or(""))},
      {"amount", Json(amountText(terms.principal))},
      {"annualRate", Json(terms.annualRate ? formatRate(*terms.annualRate, false) : "")},
      {"installments",
       Json(terms.installments ? std::to_string(*terms.installments) : std::string())},
      {"startDate", Json(terms.startDate.value_or(""))},
      {"insurance", Json(amountText(terms.insurance))},
  });
}

}  // namespace calepa
