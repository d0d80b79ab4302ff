#include "features/savings/ceilings_page.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/text_fold.h"
#include "core/white_space.h"

namespace calepa {
namespace {

constexpr std::string_view kEuro = "\u20ac";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A character of a word, for the word boundaries of the page's markup and
// labels: a letter, a digit, a combining mark or an underscore, so that "lepé"
// is not the word "lep". Punctuation, symbols and spaces, of ASCII or beyond
// ("Livret A’", "Livret A…"), end a word. A byte that is not UTF-8 counts as
// part of a word.
bool isWordCharacter(UChar32 c) {
  if (c < 0) return true;
  return c == '_' || u_isalnum(c) || (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

bool wordCharacterAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  auto offset = static_cast<std::int32_t>(at);
  UChar32 c = 0;
  U8_NEXT(text.data(), offset, static_cast<std::int32_t>(text.size()), c);
  return isWordCharacter(c);
}

bool wordCharacterBefore(std::string_view text, std::size_t at) {
  if (at == 0) return false;
  auto offset = static_cast<std::int32_t>(at);
  UChar32 c = 0;
  U8_PREV(text.data(), 0, offset, c);
  return isWordCharacter(c);
}

bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  if (at + prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (asciiLower(text[at + i]) != prefix[i]) return false;
  }
  return true;
}

// The first position at or after `from` where `needle` (lower case) starts,
// ignoring ASCII case; npos when there is none.
std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
    if (startsWithNoCase(text, at, needle)) return at;
  }
  return std::string_view::npos;
}

bool boundaryAt(std::string_view text, std::size_t at) { return !wordCharacterAt(text, at); }

// The text holds `word` with no word character on either side.
bool containsWord(std::string_view text, std::string_view word) {
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    if (!wordCharacterBefore(text, at) && boundaryAt(text, at + word.size())) return true;
  }
  return false;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The end of the run of digits and white space starting at `at`.
std::size_t endOfDigitRun(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    if (isDigit(text[at])) {
      ++at;
    } else if (const std::size_t space = whiteSpaceAt(text, at); space > 0) {
      at += space;
    } else {
      break;
    }
  }
  return at;
}

struct AmountMatch {
  std::string_view digits;
  std::size_t end = 0;  // just after the euro sign
};

// A run of digits and white space starting with a digit at `at` and followed
// by the euro sign (white space between them belongs to the run).
std::optional<AmountMatch> amountAt(std::string_view text, std::size_t at) {
  if (at >= text.size() || !isDigit(text[at])) return std::nullopt;
  const std::size_t end = endOfDigitRun(text, at);
  if (text.substr(end, kEuro.size()) != kEuro) return std::nullopt;
  return AmountMatch{text.substr(at, end - at), end + kEuro.size()};
}

// The first amount at or after `from`. A run that is not followed by the euro
// sign is skipped whole: no start inside it can end elsewhere.
std::optional<AmountMatch> nextAmount(std::string_view text, std::size_t from) {
  std::size_t at = from;
  while (at < text.size()) {
    if (!isDigit(text[at])) {
      ++at;
      continue;
    }
    if (std::optional<AmountMatch> match = amountAt(text, at)) return match;
    at = endOfDigitRun(text, at);
  }
  return std::nullopt;
}

// The amount after "Particulier", optional white space, a colon and optional
// white space; the first such place that holds one.
std::optional<AmountMatch> particulierAmount(std::string_view text) {
  constexpr std::string_view kWord = "particulier";
  for (std::size_t at = findNoCase(text, kWord, 0); at != std::string_view::npos;
       at = findNoCase(text, kWord, at + 1)) {
    std::size_t next = at + kWord.size();
    while (next < text.size() && whiteSpaceAt(text, next) > 0) next += whiteSpaceAt(text, next);
    if (next >= text.size() || text[next] != ':') continue;
    ++next;
    while (next < text.size() && whiteSpaceAt(text, next) > 0) next += whiteSpaceAt(text, next);
    if (std::optional<AmountMatch> match = amountAt(text, next)) return match;
  }
  return std::nullopt;
}

// The opening tag `<name` followed by a word boundary, from `from`.
std::size_t findOpeningTag(std::string_view html, std::string_view name, std::size_t from) {
  std::string opening(1, '<');
  opening += name;
  for (std::size_t at = findNoCase(html, opening, from); at != std::string_view::npos;
       at = findNoCase(html, opening, at + 1)) {
    if (boundaryAt(html, at + opening.size())) return at;
  }
  return std::string_view::npos;
}

// The texts of a row's cells (td or th, with any attributes), each up to the
// nearest closing cell tag of either kind.
std::vector<std::string> rowCells(std::string_view row) {
  std::vector<std::string> cells;
  std::size_t from = 0;
  while (true) {
    const std::size_t td = findOpeningTag(row, "td", from);
    const std::size_t th = findOpeningTag(row, "th", from);
    const std::size_t open = std::min(td, th);
    if (open == std::string_view::npos) break;
    const std::size_t close = row.find('>', open);
    if (close == std::string_view::npos) break;
    const std::size_t contentStart = close + 1;
    const std::size_t endTd = findNoCase(row, "</td>", contentStart);
    const std::size_t endTh = findNoCase(row, "</th>", contentStart);
    const std::size_t end = std::min(endTd, endTh);
    if (end == std::string_view::npos) break;
    cells.push_back(cellText(row.substr(contentStart, end - contentStart)));
    from = end + 5;
  }
  return cells;
}

}  // namespace

std::string cellText(std::string_view html) {
  // Tags become spaces and the few entities are decoded first; white space is
  // collapsed afterwards, so a decoded no-break space counts as white space.
  std::string plain;
  plain.reserve(html.size());
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&nbsp;", " "}, {"&#160;", " "}, {"&#39;", "'"},
      {"&apos;", "'"}, {"&amp;", "&"},  {"&euro;", "\u20ac"}};
  for (std::size_t at = 0; at < html.size();) {
    if (html[at] == '<') {
      const std::size_t close = html.find('>', at);
      if (close != std::string_view::npos) {
        plain += ' ';
        at = close + 1;
        continue;
      }
    }
    bool decoded = false;
    if (html[at] == '&') {
      for (const auto& [entity, text] : kEntities) {
        if (html.substr(at, entity.size()) == entity) {
          plain += text;
          at += entity.size();
          decoded = true;
          break;
        }
      }
    }
    if (!decoded) plain += html[at++];
  }
  std::string text;
  text.reserve(plain.size());
  bool pendingSpace = false;
  for (std::size_t at = 0; at < plain.size();) {
    if (const std::size_t space = whiteSpaceAt(plain, at); space > 0) {
      pendingSpace = true;
      at += space;
      continue;
    }
    if (pendingSpace && !text.empty()) text += ' ';
    pendingSpace = false;
    text += plain[at++];
  }
  return text;
}

std::optional<SavingsProduct> productOfRowLabel(std::string_view label) {
  const std::string text = foldText(label, TextFold::LowerCase);
  if (text.starts_with("livret a") && boundaryAt(text, 8)) return SavingsProduct::LivretA;
  if (contains(text, "ldds") || contains(text, "développement durable") ||
      contains(text, "developpement durable")) {
    return SavingsProduct::Ldds;
  }
  if (containsWord(text, "lep") || contains(text, "épargne populaire") ||
      contains(text, "epargne populaire")) {
    return SavingsProduct::Lep;
  }
  if (contains(text, "livret jeune")) return SavingsProduct::LivretJeune;
  // The housing savings account often names the housing plan beside it.
  if (contains(text, "compte épargne logement") || containsWord(text, "cel")) return std::nullopt;
  if (containsWord(text, "pel") || contains(text, "plan d'épargne logement") ||
      contains(text, "plan d\u2019épargne logement")) {
    return SavingsProduct::Pel;
  }
  return std::nullopt;
}

std::optional<Cents> wholeEurosToCents(std::string_view digits) {
  std::string compact;
  for (std::size_t at = 0; at < digits.size();) {
    if (const std::size_t space = whiteSpaceAt(digits, at); space > 0) {
      at += space;
      continue;
    }
    if (!isDigit(digits[at])) return std::nullopt;
    compact += digits[at++];
  }
  // Leading zeros aside, 13 digits of euros stay far inside the file's
  // exactly held whole numbers once made cents.
  const std::size_t first = compact.find_first_not_of('0');
  if (first == std::string::npos || compact.size() - first > 13) return std::nullopt;
  std::int64_t euros = 0;
  for (std::size_t at = first; at < compact.size(); ++at) euros = euros * 10 + (compact[at] - '0');
  return Cents(euros * 100);
}

std::optional<Cents> amountInCell(std::string_view text) {
  const std::optional<AmountMatch> match = nextAmount(text, 0);
  if (!match) return std::nullopt;
  return wholeEurosToCents(match->digits);
}

std::optional<Cents> livretACeilingInCell(std::string_view text) {
  if (const std::optional<AmountMatch> match = particulierAmount(text)) {
    return wholeEurosToCents(match->digits);
  }
  const std::optional<AmountMatch> first = nextAmount(text, 0);
  if (!first || nextAmount(text, first->end)) return std::nullopt;
  return wholeEurosToCents(first->digits);
}

std::optional<RefreshedCeilings> parseCeilingsPage(std::string_view html) {
  std::array<std::optional<Cents>, 5> found;
  std::size_t ceilingColumn = 3;
  bool anyRow = false;
  std::size_t from = 0;
  while (true) {
    const std::size_t open = findOpeningTag(html, "tr", from);
    if (open == std::string_view::npos) break;
    const std::size_t close = findNoCase(html, "</tr>", open);
    if (close == std::string_view::npos) break;
    anyRow = true;
    const std::vector<std::string> cells = rowCells(html.substr(open, close - open));
    from = close + 5;

    bool header = false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (foldText(cells[i], TextFold::LowerCase) == "plafond") {
        ceilingColumn = i;
        header = true;
        break;
      }
    }
    if (header) continue;

    const std::optional<SavingsProduct> product =
        productOfRowLabel(cells.empty() ? std::string_view() : std::string_view(cells.front()));
    if (!product) continue;
    const std::string_view cell =
        ceilingColumn < cells.size() ? std::string_view(cells[ceilingColumn]) : std::string_view();
    const std::optional<Cents> amount =
        *product == SavingsProduct::LivretA ? livretACeilingInCell(cell) : amountInCell(cell);
    if (!amount) return std::nullopt;
    found[static_cast<std::size_t>(*product)] = amount;
  }
  if (!anyRow) return std::nullopt;
  RefreshedCeilings ceilings{};
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (!found[i]) return std::nullopt;
    ceilings[i] = *found[i];
  }
  return ceilings;
}

}  // namespace calepa
