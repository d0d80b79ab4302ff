#pragma once

// Tolerant readers of record fields. A record's typed fields are views into its
// own `json`: texts are std::string_view into the json's immutable strings, which
// every copy of the json shares, so they stay valid as long as the record (or
// any copy of it) lives. A record is never changed in place; a change builds a
// new record from a new json with T::fromJson.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/json.h"
#include "core/money.h"

namespace calepa {

// The text of a member, or "" when it is missing or not a text.
std::string_view textField(const Json* value);
// The text of a member when it is a text, else nothing.
std::optional<std::string_view> optionalTextField(const Json* value);
// A whole number of at most 2^53 - 1 in magnitude, else nothing (text "12",
// 12.5, 1e400, 2^70 and missing members give nothing).
std::optional<std::int64_t> wholeNumberField(const Json* value);
// An amount in cents as the balances read it: a number rounded to the nearest
// cent, 0 for anything else (texts, infinities, beyond 2^53 - 1).
Cents centsField(const Json* value);
// The text without the leading and trailing white space and line terminators
// that JavaScript's String.prototype.trim removes (U+00A0 and U+FEFF included).
std::string_view trimText(std::string_view text);
// True only for the JSON value true.
bool trueField(const Json* value);

}  // namespace calepa
