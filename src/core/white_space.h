#pragma once

// White space as the interface's text functions see it: the ASCII spaces and
// line breaks plus the Unicode space separators, U+00A0, U+2028, U+2029 and
// U+FEFF included, read from UTF-8 text.

#include <cstddef>
#include <string_view>

namespace calepa {

// The length in bytes of the white-space character starting at `at`, else 0.
inline std::size_t whiteSpaceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(at);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c < 0xC2) return 0;
  if (c == 0xC2) return at + 1 < text.size() && byte(at + 1) == 0xA0 ? 2 : 0;  // U+00A0
  if (at + 2 >= text.size()) return 0;
  const unsigned c1 = byte(at + 1), c2 = byte(at + 2);
  if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;  // U+1680
  if (c == 0xE2 && c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return 3;
  if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;  // U+3000
  if (c == 0xEF && c1 == 0xBB && c2 == 0xBF) return 3;  // U+FEFF
  return 0;
}

}  // namespace calepa
