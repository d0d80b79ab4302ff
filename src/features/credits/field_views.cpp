/*
 * Answers typed credit fields with the formatted installment or rate, read by the form's own
 * parsers; input that does not read gives an empty Json value as `text`.
 */
#include "features/credits/field_views.h"

#include <cstdint>
#include <optional>

#include "core/money.h"
#include "features/credits/loan.h"

namespace calepa {

Json installmentView(const CreditFormFields& fields) {
  const std::optional<Cents> installment = typedInstallment(fields);
  return Json(JsonObject{{"text", installment ? Json(formatAmount(*installment)) : Json()}});
}

Json rateFieldView(std::string_view typed) {
  const std::optional<std::int64_t> rate = parseRate(typed);
  return Json(JsonObject{{"text", rate ? Json(formatRate(*rate, false)) : Json()}});
}

}  // namespace calepa
