/*
 * Turns an optional parse result into a one-member object; the optional decides, not the number,
 * so a parsed 0 is a value and not null.
 */
#include "features/operations/field_views.h"

#include <optional>

#include "core/money.h"

namespace calepa {

Json amountFieldView(std::string_view typed) {
  const std::optional<Cents> amount = parseAmount(typed);
  return Json(JsonObject{{"text", amount ? Json(formatAmountField(*amount)) : Json()}});
}

Json amountValueView(std::string_view typed) {
  const std::optional<Cents> amount = parseTypedAmount(typed);
  return Json(JsonObject{{"cents", amount ? Json(*amount) : Json()}});
}

}  // namespace calepa
