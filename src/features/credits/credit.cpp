#include "features/credits/credit.h"

#include "features/document/record_fields.h"

namespace calepa {

CreditTerms CreditTerms::fromJson(Json json) {
  CreditTerms terms;
  terms.json = std::move(json);
  const Json& j = terms.json;
  terms.principal = wholeNumberField(j.find("principal"));
  terms.annualRate = wholeNumberField(j.find("annualRate"));
  terms.installments = wholeNumberField(j.find("installments"));
  terms.startDate = optionalTextField(j.find("startDate"));
  terms.insurance = wholeNumberField(j.find("insurance"));
  terms.contractNumber = optionalTextField(j.find("contractNumber"));
  return terms;
}

Json normaliseCreditTerms(const Json& stored) {
  const Json* contractNumber = stored.find("contractNumber");
  if (contractNumber == nullptr || !contractNumber->isString()) return stored;
  const std::string_view text = contractNumber->asString();
  const std::string_view trimmed = trimText(text);
  if (trimmed.empty()) return stored.without("contractNumber");
  if (trimmed.size() == text.size()) return stored;
  return stored.with("contractNumber", Json(trimmed));
}

}  // namespace calepa
