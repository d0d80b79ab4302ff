#pragma once

// The forms in which the searches compare texts. Every search lowers the typed
// text and the searched one with the same Unicode lower-case mapping (French
// rules, which for lower case are the locale-independent ones) and looks for
// the one inside the other; the searches differ only in what they do with
// spaces, so each names its fold.
//
// Texts made only of ASCII and Latin-1 characters, most labels, are folded
// without the Unicode tables; the others go through ICU, with the same result.

#include <cstdint>
#include <string>
#include <string_view>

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

// True when foldText(text, fold) contains `foldedQuery`, a text already in the
// fold's form. The folded text is written into a buffer kept per thread, so
// that a search over many labels allocates nothing on the fast path.
bool foldedContains(std::string_view text, std::string_view foldedQuery, TextFold fold);

}  // namespace calepa
