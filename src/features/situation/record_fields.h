#pragma once

// Lenient readers of stored record fields shared by the normalisers of the
// savings and situation records.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace calepa::fields {

// Removes the white space that the interface's trim removes: ASCII white
// space, the no-break spaces, the Unicode space separators, the line and
// paragraph separators and the byte-order mark.
std::string trim(std::string_view text);

// A whole number held exactly by a double (at most 2^53 - 1 in magnitude), as
// an integer; nothing for any other value. Larger whole numbers cannot be
// amounts and are refused rather than overflowing.
inline std::optional<std::int64_t> wholeNumber(const Json* value) {
  constexpr double kMaxSafe = 9007199254740991.0;
  if (value == nullptr || !value->isNumber()) return std::nullopt;
  const double number = value->asNumber();
  if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > kMaxSafe) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(number);
}

// The member's text, or nothing when it is missing or not a text.
inline const std::string* text(const Json& record, std::string_view name) {
  const Json* value = record.find(name);
  return value != nullptr && value->isString() ? &value->asString() : nullptr;
}

// The member's text when it is a non-empty text.
inline std::optional<std::string> nonEmptyText(const Json& record, std::string_view name) {
  const std::string* value = text(record, name);
  if (value == nullptr || value->empty()) return std::nullopt;
  return *value;
}

// True only when the member is stored exactly as true.
inline bool isTrue(const Json& record, std::string_view name) {
  const Json* value = record.find(name);
  return value != nullptr && value->isBool() && value->asBool();
}

// True only when the member is stored exactly as false.
inline bool isFalse(const Json& record, std::string_view name) {
  const Json* value = record.find(name);
  return value != nullptr && value->isBool() && !value->asBool();
}

}  // namespace calepa::fields
