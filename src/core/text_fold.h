#pragma once

// The forms in which the searches compare texts. Every search lowers the typed
// text and the searched one with the same Unicode lower-case mapping (French
// rules, which for lower case are the locale-independent ones) and looks for
// the one inside the other; the searches differ only in what they do with
// spaces, so each names its fold.
//
// Texts made only of ASCII and Latin-1 characters, most labels, are folded
// without the Unicode tables; the others go through ICU, with the same result.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/white_space.h"

namespace calepa {

enum class TextFold : std::uint8_t {
  // Lower case only: the searches of the accounts screen and of the calendar.
  LowerCase,
  // Lower case, with the no-break spaces U+00A0 and U+202F turned into
  // ordinary spaces: the search of the operations list.
  NoBreakSpaces,
  // Lower case, without leading or trailing white space, every run of white
  // space (no-break spaces included) made one space: labels as the
  // suggestions compare them.
  Label,
};

// The text in the fold's form. Bytes that are not UTF-8 become U+FFFD.
std::string foldText(std::string_view text, TextFold fold);

// The fast path is written in this header so that a search over many labels
// (the operations list folds some 38 000 per request) inlines it.
namespace text_fold_detail {

// The fold of a text of ASCII and Latin-1 characters, without the Unicode
// tables: the Latin-1 capitals (U+00C0 to U+00DE but U+00D7) lie 0x20 below
// their small letters, and no other of these characters changes in lower case.
// False, with `out` unspecified, for a text holding any other character or
// bytes that are not UTF-8; white space beyond Latin-1 is read by the Label
// fold, which drops it.
template <TextFold Fold>
inline bool foldLatin1(std::string_view text, std::string& out) {
  // No character folds into more bytes than it has; writing through a pointer
  // spares the hot loop the checks of push_back.
  out.resize(text.size());
  char* const first = out.data();
  char* next = first;
  bool pendingSpace = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if constexpr (Fold == TextFold::Label) {
      if (const std::size_t n = whiteSpaceAt(text, i)) {
        pendingSpace = next != first;
        i += n - 1;
        continue;
      }
      if (pendingSpace) *next++ = ' ';
      pendingSpace = false;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      *next++ = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 0x20) : text[i];
      continue;
    }
    if ((byte != 0xC2 && byte != 0xC3) || i + 1 >= text.size()) return false;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < 0x80 || second > 0xBF) return false;
    ++i;
    if (Fold == TextFold::NoBreakSpaces && byte == 0xC2 && second == 0xA0) {
      *next++ = ' ';
    } else {
      const bool capital = byte == 0xC3 && second <= 0x9E && second != 0x97;
      *next++ = static_cast<char>(byte);
      *next++ = static_cast<char>(capital ? second + 0x20 : second);
    }
  }
  out.resize(static_cast<std::size_t>(next - first));
  return true;
}

// The folds through the Unicode tables, written into `out`.
void foldUnicode(std::string_view text, TextFold fold, std::string& out);

template <TextFold Fold>
void foldInto(std::string_view text, std::string& out) {
  if (!foldLatin1<Fold>(text, out)) foldUnicode(text, Fold, out);
}

}  // namespace text_fold_detail

// True when foldText(text, Fold) contains `foldedQuery`, a text already in
// the fold's form. The folded text is written into a buffer kept per thread,
// so that a search over many labels allocates nothing on the fast path.
template <TextFold Fold>
bool foldedContains(std::string_view text, std::string_view foldedQuery) {
  thread_local std::string folded;
  text_fold_detail::foldInto<Fold>(text, folded);
  return folded.find(foldedQuery) != std::string::npos;
}

}  // namespace calepa
