/*
 * Builds the small JSON answers for amounts being typed, leaving the parsing and formatting to the
 * money and household helpers.
 */
#include "features/situation/field_views.h"

#include <optional>
#include <string>
#include <vector>

#include "core/money.h"
#include "features/situation/household_changes.h"

namespace calepa {

Json wholeEuroFieldView(std::string_view typed) {
  const std::optional<Cents> amount = parseTypedAmount(typed);
  return Json(JsonObject{{"text", amount ? Json(formatWholeAmountField(*amount)) : Json()}});
}

Json expenseDetailSumView(std::string_view amounts) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // `<=` lets a final empty line through: "12\n" gives "12" and "", and an empty text gives one
  // empty line.
  while (start <= amounts.size()) {
    const std::size_t end = amounts.find('\n', start);
    lines.emplace_back(amounts.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return Json(JsonObject{{"text", Json(detailSumText(lines))}});
}

}  // namespace calepa
