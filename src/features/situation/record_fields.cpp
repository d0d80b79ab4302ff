/*
 * Strips white space from both ends of UTF-8 text by comparing raw bytes, without decoding it.
 * trim walks forward with spaceLength, then backward with spaceLengthBefore, removing one whole
 * character of one to three bytes per step. White space inside the text stays, and a text of
 * nothing else becomes empty.
 */
#include "features/situation/record_fields.h"

namespace calepa::fields {
namespace {

// Length of the white-space character starting at `at`, or 0.
std::size_t spaceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const std::size_t left = text.size() - at;
  const unsigned char first = byte(0);
  if (first == ' ' || (first >= 0x09 && first <= 0x0D)) return 1;
  if (first == 0xC2 && left >= 2 && byte(1) == 0xA0) return 2;  // U+00A0
  if (left < 3) return 0;
  const unsigned char second = byte(1), third = byte(2);
  if (first == 0xE1 && second == 0x9A && third == 0x80) return 3;  // U+1680
  if (first == 0xE2 && second == 0x80) {
    // U+2000..U+200A, U+2028, U+2029, U+202F
    if ((third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9 || third == 0xAF) {
      return 3;
    }
  }
  if (first == 0xE2 && second == 0x81 && third == 0x9F) return 3;  // U+205F
  if (first == 0xE3 && second == 0x80 && third == 0x80) return 3;  // U+3000
  if (first == 0xEF && second == 0xBB && third == 0xBF) return 3;  // U+FEFF
  return 0;
}

// Length of the white-space character ending just before `end`, or 0.
std::size_t spaceLengthBefore(std::string_view text, std::size_t end) {
  // Each length is tried by reading forward, and counts only when the character found ends exactly
  // at `end`. A final A0 byte is thus removed after C2, but kept in C3 A0, which is a letter.
  for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
    if (spaceLength(text, end - length) == length) return length;
  }
  return 0;
}

}  // namespace

std::string trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t length = spaceLength(text, begin);
    if (length == 0) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t length = spaceLengthBefore(text, end);
    if (length == 0 || end - length < begin) break;
    end -= length;
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace calepa::fields
