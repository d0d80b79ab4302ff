#pragma once

// Tolerant readers of record fields, shared by every record type and by the
// normalisers of stored records. A record's typed fields are views into its
// own `json`: texts are std::string_view into the json's immutable strings, which
// every copy of the json shares, so they stay valid as long as the record (or
// any copy of it) lives. A record is never changed in place; a change builds a
// new record from a new json with T::fromJson.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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
// wholeNumberField, as an amount in cents.
std::optional<Cents> wholeCentsField(const Json* value);
// The text without the leading and trailing white space and line terminators
// that JavaScript's String.prototype.trim removes (U+00A0 and U+FEFF included).
std::string_view trimText(std::string_view text);
// True only for the JSON value true.
bool trueField(const Json* value);

// The same readers by member name, for the normalisers of stored records.
// The member's text, or nothing when it is missing or not a text.
std::optional<std::string_view> textMember(const Json& record, std::string_view name);
// The member's text when it is a non-empty text.
std::optional<std::string> nonEmptyTextMember(const Json& record, std::string_view name);
// True only when the member is stored exactly as true.
bool trueMember(const Json& record, std::string_view name);
// trimText, as a text of its own.
std::string trimmedText(std::string_view text);

// Reads the members of one record's json by name.
class FieldReader {
 public:
  explicit FieldReader(const Json& record) : record_(record) {}
  std::string_view text(std::string_view name) const { return textField(record_.find(name)); }
  std::optional<std::string_view> optionalText(std::string_view name) const {
    return optionalTextField(record_.find(name));
  }
  std::optional<std::int64_t> wholeNumber(std::string_view name) const {
    return wholeNumberField(record_.find(name));
  }
  Cents cents(std::string_view name) const { return centsField(record_.find(name)); }
  std::optional<Cents> wholeCents(std::string_view name) const {
    return wholeCentsField(record_.find(name));
  }
  bool isTrue(std::string_view name) const { return trueField(record_.find(name)); }

 private:
  const Json& record_;
};

// A record built from its json: the record keeps the json, then `read` sets
// the typed fields from the record's own copy (read(record, FieldReader)), so
// that their views point into it.
template <typename Record, typename Read>
Record readRecord(Json json, Read read) {
  Record record;
  record.json = std::move(json);
  read(record, FieldReader(record.json));
  return record;
}

}  // namespace calepa
