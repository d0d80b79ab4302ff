#include "core/money.h"

#include <unicode/currunit.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace calepa {
namespace {

using icu::number::LocalizedNumberFormatter;

// U+202F (narrow no-break space) and U+00A0 (no-break space) in UTF-8.
constexpr std::string_view kNarrowNoBreakSpace = "\xE2\x80\xAF";
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
constexpr std::string_view kEuroSign = "\xE2\x82\xAC";

// The French (France) euro formats, built once. ICU formatters are immutable
// and safe to share between threads. The value given is an integer number of
// cents; the formatter scales it by 10^-2 in decimal arithmetic, so no cent is
// ever lost to binary floating point.
LocalizedNumberFormatter makeFormatter(bool whole) {
  UErrorCode status = U_ZERO_ERROR;
  icu::CurrencyUnit euro(u"EUR", status);
  auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale("fr", "FR"))
                       .unit(euro)
                       .grouping(UNUM_GROUPING_ON_ALIGNED)
                       .scale(icu::number::Scale::powerOfTen(-2))
                       // Ties go away from zero: 2,50 € is 3 €, -1,50 € is -2 €.
                       .roundingMode(UNUM_ROUND_HALFUP);
  return whole ? formatter.precision(icu::number::Precision::integer())
               : formatter.precision(icu::number::Precision::fixedFraction(2));
}

const LocalizedNumberFormatter& centsFormatter() {
  static const LocalizedNumberFormatter formatter = makeFormatter(false);
  return formatter;
}

const LocalizedNumberFormatter& wholeFormatter() {
  static const LocalizedNumberFormatter formatter = makeFormatter(true);
  return formatter;
}

// Formats and turns every U+202F into U+00A0, so that all spaces of a written
// amount are the same no-break space.
std::string formatWith(const LocalizedNumberFormatter& formatter, Cents amount) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text = formatter.formatInt(amount.value(), status).toString(status);
  std::string out;
  if (U_FAILURE(status)) return out;
  text.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x202F)),
                      icu::UnicodeString(static_cast<UChar>(0x00A0)));
  text.toUTF8String(out);
  return out;
}

// Removes a trailing euro sign, the white space before it, and surrounding white
// space (ASCII, U+00A0 and U+202F, the only ones the formatter writes).
std::string withoutEuroSign(std::string text) {
  auto endsWith = [&](std::string_view tail) {
    return text.size() >= tail.size() &&
           std::string_view(text).substr(text.size() - tail.size()) == tail;
  };
  if (endsWith(kEuroSign)) text.resize(text.size() - kEuroSign.size());
  for (;;) {
    if (endsWith(" ")) {
      text.pop_back();
    } else if (endsWith(kNoBreakSpace)) {
      text.resize(text.size() - kNoBreakSpace.size());
    } else if (endsWith(kNarrowNoBreakSpace)) {
      text.resize(text.size() - kNarrowNoBreakSpace.size());
    } else {
      break;
    }
  }
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}

// Decodes the UTF-8 code point at text[i] and its length. A malformed sequence
// reads as one byte holding U+FFFD, which is never white space.
char32_t codePointAt(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (extra == 0 || i + extra >= text.size()) return 0xFFFD;
  char32_t value = lead & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0xFFFD;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  length = extra + 1;
  return value;
}

// White space as a JavaScript regular expression's \s sees it.
bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::ostream& operator<<(std::ostream& out, Cents amount) { return out << amount.value(); }

std::optional<Cents> parseAmount(std::string_view text) {
  // Drop every white-space character, then the first euro sign.
  std::string compact;
  compact.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const char32_t c = codePointAt(text, i, length);
    if (!isWhiteSpace(c)) compact.append(text.substr(i, length));
    i += length;
  }
  if (const auto euro = compact.find(kEuroSign); euro != std::string::npos) {
    compact.erase(euro, kEuroSign.size());
  }
  if (compact.empty()) return std::nullopt;
  if (const auto comma = compact.find(','); comma != std::string::npos) compact[comma] = '.';

  // Exactly: optional "-", digits, optionally "." and one or two digits.
  std::size_t i = 0;
  const bool negative = compact[0] == '-';
  if (negative) ++i;
  // The magnitude is gathered unsigned so that the most negative amount, whose
  // magnitude exceeds the largest positive one, is still read.
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 63
               : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t whole = 0;
  bool overflow = false;
  const std::size_t digitsStart = i;
  for (; i < compact.size() && isDigit(compact[i]); ++i) {
    const auto digit = static_cast<std::uint64_t>(compact[i] - '0');
    if (whole > (limit - digit) / 10) overflow = true;
    if (!overflow) whole = whole * 10 + digit;
  }
  if (i == digitsStart) return std::nullopt;
  std::uint64_t hundredths = 0;
  if (i < compact.size()) {
    if (compact[i] != '.') return std::nullopt;
    ++i;
    const std::size_t decimalsStart = i;
    for (; i < compact.size() && isDigit(compact[i]); ++i) {
      hundredths = hundredths * 10 + static_cast<std::uint64_t>(compact[i] - '0');
    }
    const std::size_t decimals = i - decimalsStart;
    if (decimals == 0 || decimals > 2 || i != compact.size()) return std::nullopt;
    if (decimals == 1) hundredths *= 10;
  }
  if (overflow || whole > (limit - hundredths) / 100) return std::nullopt;
  const std::uint64_t magnitude = whole * 100 + hundredths;
  if (!negative) return Cents(static_cast<std::int64_t>(magnitude));
  // Negating in unsigned arithmetic and converting back is exact for 2^63 too.
  return Cents(static_cast<std::int64_t>(~magnitude + 1));
}

std::string formatAmount(Cents amount) { return formatWith(centsFormatter(), amount); }

std::string formatWholeAmount(Cents amount) { return formatWith(wholeFormatter(), amount); }

std::string formatSignedAmount(Cents amount) {
  if (amount == Cents{0}) return formatAmount(Cents{0});
  std::string text = formatAmount(amount);
  // The formatter writes a negative value with a leading hyphen-minus; the
  // written magnitude is the rest (this also holds for the most negative value,
  // which has no positive counterpart to format).
  if (amount < Cents{0} && !text.empty() && text[0] == '-') text.erase(0, 1);
  return (amount > Cents{0} ? "+" : "\xE2\x88\x92") + text;
}

std::string formatAmountField(Cents amount) { return withoutEuroSign(formatAmount(amount)); }

std::string formatWholeAmountField(Cents amount) {
  return withoutEuroSign(formatWholeAmount(amount));
}

std::string formatAmountPlain(Cents amount) {
  const std::uint64_t magnitude = amount < Cents{0}
                                      ? ~static_cast<std::uint64_t>(amount.value()) + 1
                                      : static_cast<std::uint64_t>(amount.value());
  std::string text = amount < Cents{0} ? "-" : "";
  text += std::to_string(magnitude / 100);
  text += ',';
  text += static_cast<char>('0' + magnitude % 100 / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

Cents repeatAmount(Cents amount, int count) {
  if (count <= 0) return Cents{0};
  std::int64_t total = 0;
  if (__builtin_mul_overflow(amount.value(), static_cast<std::int64_t>(count), &total)) {
    return amount < Cents{0} ? Cents::min() : Cents::max();
  }
  return Cents(total);
}

int normaliseMonthsInYear(const Json& value) {
  if (!value.isNumber()) return 12;
  const double months = value.asNumber();
  if (months >= 1 && months <= 12 && std::floor(months) == months) {
    return static_cast<int>(months);
  }
  return 12;
}

std::optional<int> parseMonthsInYear(std::string_view text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  // Trimming follows the same white-space rule as the amount parser.
  for (std::size_t length = 1; start < end; start += length) {
    if (!isWhiteSpace(codePointAt(text, start, length))) break;
  }
  while (end > start) {
    // Step back to the start of the last code point.
    std::size_t last = end - 1;
    while (last > start && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
    std::size_t length = 1;
    if (!isWhiteSpace(codePointAt(text, last, length)) || last + length != end) break;
    end = last;
  }
  const std::string_view digits = text.substr(start, end - start);
  if (digits.empty()) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 12) return std::nullopt;
  }
  if (value < 1) return std::nullopt;
  return value;
}

std::optional<Cents> parseTypedAmount(std::string_view text) {
  const std::optional<Cents> amount = parseAmount(text);
  if (!amount || *amount > kLargestTypedCents || *amount < -kLargestTypedCents) {
    return std::nullopt;
  }
  return amount;
}

}  // namespace calepa
