#include "core/text_fold.h"

#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include <cstddef>
#include <limits>

#include "core/white_space.h"

namespace calepa {
namespace {

// The text in Unicode lower case, written into `out`.
void lowerUnicode(std::string_view text, std::string& out) {
  out.clear();
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    out.assign(text);  // beyond what ICU's strings hold; no label comes near
    return;
  }
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
}

// The text without leading or trailing white space and with every run of it
// made one space.
std::string collapseWhiteSpace(std::string_view text) {
  std::string collapsed;
  collapsed.reserve(text.size());
  bool pendingSpace = false;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = whiteSpaceAt(text, i)) {
      pendingSpace = !collapsed.empty();
      i += n;
      continue;
    }
    if (pendingSpace) collapsed.push_back(' ');
    pendingSpace = false;
    collapsed.push_back(text[i++]);
  }
  return collapsed;
}

// Turns U+00A0 and U+202F into spaces, in place.
void spaceNoBreakSpaces(std::string& text) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "\u00A0") == 0) {
      text[kept++] = ' ';
      i += 2;
    } else if (text.compare(i, 3, "\u202F") == 0) {
      text[kept++] = ' ';
      i += 3;
    } else {
      text[kept++] = text[i++];
    }
  }
  text.resize(kept);
}

}  // namespace

namespace text_fold_detail {

void foldUnicode(std::string_view text, TextFold fold, std::string& out) {
  switch (fold) {
    case TextFold::LowerCase:
      lowerUnicode(text, out);
      return;
    case TextFold::NoBreakSpaces:
      lowerUnicode(text, out);
      spaceNoBreakSpaces(out);
      return;
    case TextFold::Label:
      // White space has no case and no character lowers into white space, so
      // collapsing it before lowering gives the same text as after.
      lowerUnicode(collapseWhiteSpace(text), out);
      return;
  }
}

}  // namespace text_fold_detail

std::string foldText(std::string_view text, TextFold fold) {
  std::string folded;
  switch (fold) {
    case TextFold::LowerCase:
      text_fold_detail::foldInto<TextFold::LowerCase>(text, folded);
      break;
    case TextFold::NoBreakSpaces:
      text_fold_detail::foldInto<TextFold::NoBreakSpaces>(text, folded);
      break;
    case TextFold::Label:
      text_fold_detail::foldInto<TextFold::Label>(text, folded);
      break;
  }
  return folded;
}

}  // namespace calepa
