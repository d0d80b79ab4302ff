/*
 * Reads a stored loan record into typed terms and tidies its contract number, handing back the
 * stored value itself when there is nothing to tidy.
 */
#include "features/credits/credit.h"

#include "features/document/record_fields.h"

namespace calepa {

CreditTerms CreditTerms::fromJson(Json json) {
  return readRecord<CreditTerms>(std::move(json), [](CreditTerms& terms, const FieldReader& field) {
    terms.principal = field.wholeCents("principal");
    terms.annualRate = field.wholeNumber("annualRate");
    terms.installments = field.wholeNumber("installments");
    terms.startDate = field.optionalText("startDate");
    terms.insurance = field.wholeCents("insurance");
    terms.contractNumber = field.optionalText("contractNumber");
  });
}

Json normaliseCreditTerms(const Json& stored) {
  const Json* contractNumber = stored.find("contractNumber");
  if (contractNumber == nullptr || !contractNumber->isString()) return stored;
  const std::string_view text = contractNumber->asString();
  const std::string_view trimmed = trimText(text);
  if (trimmed.empty()) return stored.without("contractNumber");
  // The trimmed text is a part of the original, so equal lengths mean equal texts: " 12 " has 4
  // characters against 2 and is rewritten, "12" is kept.
  if (trimmed.size() == text.size()) return stored;
  return stored.with("contractNumber", Json(trimmed));
}

}  // namespace calepa
