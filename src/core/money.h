#pragma once

// Amounts are whole euro cents. Sums are integer additions, exact until they
// would leave the range of Cents, where they stay at its limit; floating point
// never holds an amount. The French written forms come from the CLDR French
// (France) currency format, created once and shared by every call.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace calepa {

using Cents = std::int64_t;

// a + b, or the limit of Cents that the exact sum would pass.
constexpr Cents addSaturating(Cents a, Cents b) {
  Cents sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<Cents>::max() : std::numeric_limits<Cents>::min();
  }
  return sum;
}
// a - b, or the limit of Cents that the exact difference would pass.
constexpr Cents subtractSaturating(Cents a, Cents b) {
  Cents difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) {
    return b < 0 ? std::numeric_limits<Cents>::max() : std::numeric_limits<Cents>::min();
  }
  return difference;
}

// Reads an amount typed by the user: white space anywhere (U+00A0 and U+202F
// included) and the first euro sign are ignored, a comma or a point separates
// at most two decimals, a leading "-" is allowed. "12,5" gives 1250, "-0,05"
// gives -5. Gives nothing for any other text, and for a value that does not
// fit in Cents.
std::optional<Cents> parseAmount(std::string_view text);
// Whole numbers beyond 2^53 - 1 are not held exactly by the file format's
// numbers (nor by the page's), so no amount the user types may go beyond.
inline constexpr Cents kLargestTypedCents = 9007199254740991;
// parseAmount, and nothing for a value beyond kLargestTypedCents in magnitude.
std::optional<Cents> parseTypedAmount(std::string_view text);

// "1 234,56 €": two decimals, groups of three digits; every space is U+00A0.
std::string formatAmount(Cents amount);
// "1 235 €": rounded to whole euros, halves away from zero; -1 gives "-0 €".
std::string formatWholeAmount(Cents amount);
// "+1 234,56 €", "−0,05 €" (U+2212), "0,00 €": the absolute value with its
// direction.
std::string formatSignedAmount(Cents amount);
// formatAmount without the euro sign ("1 234,56"); parseAmount reads it back.
std::string formatAmountField(Cents amount);
// formatWholeAmount without the euro sign ("1 235").
std::string formatWholeAmountField(Cents amount);
// Digits, a comma and two decimals, no grouping, no euro sign ("1234,56").
std::string formatAmountPlain(Cents amount);

// The amount added count times (0 for a count of 0 or less). Saturates at the
// limits of Cents instead of overflowing.
Cents repeatAmount(Cents amount, int count);

// A stored count of months in a year: a whole number from 1 to 12 is kept,
// anything else (missing, text, 0, 13, 2.5) gives 12.
int normaliseMonthsInYear(const Json& value);
// A typed count of months: digits only after trimming, from 1 to 12 ("06" is 6).
std::optional<int> parseMonthsInYear(std::string_view text);

}  // namespace calepa
