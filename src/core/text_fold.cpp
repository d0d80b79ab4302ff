#include "core/text_fold.h"

#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include <cstddef>
#include <limits>

#include "core/white_space.h"

namespace calepa {
namespace {

// The fold of a text of ASCII and Latin-1 characters, without the Unicode
// tables: the Latin-1 capitals (U+00C0 to U+00DE but U+00D7) lie 0x20 below
// their small letters, and no other of these characters changes in lower case.
// False, with `out` unspecified, for a text holding any other character or
// bytes that are not UTF-8; white space beyond Latin-1 is read by the Label
// fold, which drops it.
template <TextFold Fold>
bool foldLatin1(std::string_view text, std::string& out) {
  out.clear();
  bool pendingSpace = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if constexpr (Fold == TextFold::Label) {
      if (const std::size_t n = whiteSpaceAt(text, i)) {
        pendingSpace = !out.empty();
        i += n - 1;
        continue;
      }
      if (pendingSpace) out.push_back(' ');
      pendingSpace = false;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 0x20) : text[i]);
      continue;
    }
    if ((byte != 0xC2 && byte != 0xC3) || i + 1 >= text.size()) return false;
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (next < 0x80 || next > 0xBF) return false;
    ++i;
    if (Fold == TextFold::NoBreakSpaces && byte == 0xC2 && next == 0xA0) {
      out.push_back(' ');
    } else {
      out.push_back(static_cast<char>(byte));
      const bool capital = byte == 0xC3 && next <= 0x9E && next != 0x97;
      out.push_back(static_cast<char>(capital ? next + 0x20 : next));
    }
  }
  return true;
}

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

void foldInto(std::string_view text, TextFold fold, std::string& out) {
  switch (fold) {
    case TextFold::LowerCase:
      if (!foldLatin1<TextFold::LowerCase>(text, out)) lowerUnicode(text, out);
      return;
    case TextFold::NoBreakSpaces:
      if (!foldLatin1<TextFold::NoBreakSpaces>(text, out)) {
        lowerUnicode(text, out);
        spaceNoBreakSpaces(out);
      }
      return;
    case TextFold::Label:
      // White space has no case and no character lowers into white space, so
      // collapsing it before lowering gives the same text as after.
      if (!foldLatin1<TextFold::Label>(text, out)) lowerUnicode(collapseWhiteSpace(text), out);
      return;
  }
}

}  // namespace

std::string foldText(std::string_view text, TextFold fold) {
  std::string folded;
  folded.reserve(text.size());
  foldInto(text, fold, folded);
  return folded;
}

bool foldedContains(std::string_view text, std::string_view foldedQuery, TextFold fold) {
  thread_local std::string folded;
  foldInto(text, fold, folded);
  return folded.find(foldedQuery) != std::string::npos;
}

}  // namespace calepa
