/*
 * Reads typed values out of JSON members that may be missing or malformed, answering with an
 * empty, zero, false or absent value instead of an error. The functions that take a pointer accept
 * the null that a lookup gives for a missing member, and those that take a record do the lookup
 * and share the same rules. The second half trims Unicode white space directly on UTF-8 bytes,
 * without decoding the text.
 */
#include "features/document/record_fields.h"

#include <cmath>

namespace calepa {
namespace {

// Whole numbers beyond 2^53 - 1 are not held exactly by the stored doubles, so
// they cannot be amounts or counts; refusing them also keeps sums from
// overflowing.
constexpr double kMaxSafe = 9007199254740991.0;

}  // namespace

// Missing, wrongly typed and empty all look alike here; optionalTextField tells an empty text from
// the others. The view owns nothing and must not outlive the JSON value.
std::string_view textField(const Json* value) {
  if (value == nullptr || !value->isString()) return {};
  return value->asString();
}

std::optional<std::string_view> optionalTextField(const Json* value) {
  if (value == nullptr || !value->isString()) return std::nullopt;
  return value->asString();
}

// 3.0 gives 3, while 2.5 and 2^53 give nothing. The range check also keeps the conversion to an
// integer within bounds.
std::optional<std::int64_t> wholeNumberField(const Json* value) {
  if (value == nullptr || !value->isNumber()) return std::nullopt;
  const double number = value->asNumber();
  if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > kMaxSafe) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(number);
}

Cents centsField(const Json* value) {
  if (value == nullptr || !value->isNumber()) return Cents{0};
  // Halves go away from zero: 12.5 becomes 13 and -12.5 becomes -13.
  const double rounded = std::round(value->asNumber());
  // The bounds are 2^63 and -2^63. The lower one fits in 64 bits and the upper does not, hence
  // `>=` on one side and `<` on the other; converting a double outside them is undefined.
  if (!std::isfinite(rounded) || rounded >= 9223372036854775808.0 ||
      rounded < -9223372036854775808.0) {
    return Cents{0};
  }
  return Cents(static_cast<std::int64_t>(rounded));
}

// Refuses what centsField would round: 12.5 gives nothing here.
std::optional<Cents> wholeCentsField(const Json* value) {
  const std::optional<std::int64_t> whole = wholeNumberField(value);
  if (!whole) return std::nullopt;
  return Cents(*whole);
}

// Only a JSON true counts; the number 1 and the text "true" give false.
bool trueField(const Json* value) { return value != nullptr && value->isBool() && value->asBool(); }

std::optional<std::string_view> textMember(const Json& record, std::string_view name) {
  return optionalTextField(record.find(name));
}

// A text of spaces counts as non-empty, since nothing is trimmed. The result is a copy,
// independent of the record.
std::optional<std::string> nonEmptyTextMember(const Json& record, std::string_view name) {
  const std::optional<std::string_view> value = textMember(record, name);
  if (!value || value->empty()) return std::nullopt;
  return std::string(*value);
}

bool trueMember(const Json& record, std::string_view name) { return trueField(record.find(name)); }

std::string trimmedText(std::string_view text) { return std::string(trimText(text)); }

}  // namespace calepa

namespace calepa {
namespace {

// Length of the white space or line terminator starting at `at`, else 0.
std::size_t spaceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(at);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && at + 1 < text.size() && byte(at + 1) == 0xA0) return 2;  // U+00A0
  // The remaining forms take three bytes, so a shorter rest cannot hold one.
  if (at + 2 >= text.size()) return 0;
  const unsigned c1 = byte(at + 1), c2 = byte(at + 2);
  if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;  // U+1680
  // Covers U+2000 to U+200A, U+2028, U+2029 and U+202F.
  if (c == 0xE2 && c1 == 0x80 &&
      ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) {
    return 3;
  }
  if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;  // U+3000
  if (c == 0xEF && c1 == 0xBB && c2 == 0xBF) return 3;  // U+FEFF
  return 0;
}

// Length of the white space ending just before `end`, else 0.
std::size_t spaceBefore(std::string_view text, std::size_t end) {
  // Tries each possible start and accepts it only if the space ends exactly at `end`. For a final
  // C2 A0, length 1 sees A0 alone and fails, then length 2 matches.
  for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
    if (spaceAt(text, end - length) == length) return length;
  }
  return 0;
}

}  // namespace

std::string_view trimText(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t n = spaceAt(text, begin);
    if (n == 0) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t n = spaceBefore(text, end);
    // The trailing side must not reach back into what the leading side removed. A text of white
    // space alone is used up by the first loop and gives an empty view.
    if (n == 0 || end - n < begin) break;
    end -= n;
  }
  return text.substr(begin, end - begin);
}

}  // namespace calepa
