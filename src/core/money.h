#pragma once

// Amounts are whole euro cents. Sums are integer additions, exact until they
// would leave the range of Cents, where they stay at its limit; floating point
// never holds an amount. The French written forms come from the CLDR French
// (France) currency format, created once and shared by every call.

#include <compare>
#include <concepts>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace calepa {

// An amount of whole euro cents. Only amounts add to, subtract from and compare
// with amounts; an amount scales by a count (installments, shares) and splits
// by one, and never turns into or from an integer without saying so
// (Cents{1234}, amount.value()). As cheap to copy and add as the integer it
// holds: arithmetic wraps as std::int64_t does, so sums that may leave the
// range use addSaturating and subtractSaturating.
class Cents {
 public:
  constexpr Cents() = default;
  constexpr explicit Cents(std::int64_t value) : value_(value) {}
  // A double must be rounded by its caller first; a bool is no amount.
  template <typename T>
  requires std::floating_point<T> || std::same_as<T, bool> Cents(T)
  = delete;

  constexpr std::int64_t value() const { return value_; }

  static constexpr Cents max() { return Cents(std::numeric_limits<std::int64_t>::max()); }
  static constexpr Cents min() { return Cents(std::numeric_limits<std::int64_t>::min()); }

  friend constexpr bool operator==(Cents, Cents) = default;
  friend constexpr auto operator<=>(Cents, Cents) = default;

  constexpr Cents operator-() const { return Cents(-value_); }
  constexpr Cents& operator+=(Cents other) {
    value_ += other.value_;
    return *this;
  }
  constexpr Cents& operator-=(Cents other) {
    value_ -= other.value_;
    return *this;
  }
  friend constexpr Cents operator+(Cents a, Cents b) { return Cents(a.value_ + b.value_); }
  friend constexpr Cents operator-(Cents a, Cents b) { return Cents(a.value_ - b.value_); }
  // An amount times a count, a part of an amount, what is left of a split.
  friend constexpr Cents operator*(Cents a, std::int64_t count) { return Cents(a.value_ * count); }
  friend constexpr Cents operator*(std::int64_t count, Cents a) { return Cents(count * a.value_); }
  friend constexpr Cents operator/(Cents a, std::int64_t parts) { return Cents(a.value_ / parts); }
  friend constexpr Cents operator%(Cents a, std::int64_t parts) { return Cents(a.value_ % parts); }
  // A rate is no count: scaling by one goes through value() and a rounding.
  template <std::floating_point F>
  friend Cents operator*(Cents, F) = delete;
  template <std::floating_point F>
  friend Cents operator*(F, Cents) = delete;
  template <std::floating_point F>
  friend Cents operator/(Cents, F) = delete;

  // The amount as a JSON number (Json's constructor for value types).
  friend double jsonNumber(Cents amount) { return static_cast<double>(amount.value_); }
  // Writes the number of cents ("1234"), as test failures show an amount.
  friend std::ostream& operator<<(std::ostream& out, Cents amount);

 private:
  std::int64_t value_ = 0;
};

// a + b, or the limit of Cents that the exact sum would pass.
constexpr Cents addSaturating(Cents a, Cents b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a.value(), b.value(), &sum)) {
    return b > Cents{0} ? Cents::max() : Cents::min();
  }
  return Cents(sum);
}
// a - b, or the limit of Cents that the exact difference would pass.
constexpr Cents subtractSaturating(Cents a, Cents b) {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(a.value(), b.value(), &difference)) {
    return b < Cents{0} ? Cents::max() : Cents::min();
  }
  return Cents(difference);
}

// Reads an amount typed by the user: white space anywhere (U+00A0 and U+202F
// included) and the first euro sign are ignored, a comma or a point separates
// at most two decimals, a leading "-" is allowed. "12,5" gives 1250, "-0,05"
// gives -5. Gives nothing for any other text, and for a value that does not
// fit in Cents.
std::optional<Cents> parseAmount(std::string_view text);
// Whole numbers beyond 2^53 - 1 are not held exactly by the file format's
// numbers (nor by the page's), so no amount the user types may go beyond.
inline constexpr Cents kLargestTypedCents{9007199254740991};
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

// The limits of an amount are those of the integer it holds.
template <>
struct std::numeric_limits<calepa::Cents> : std::numeric_limits<std::int64_t> {
  static constexpr calepa::Cents min() noexcept { return calepa::Cents::min(); }
  static constexpr calepa::Cents max() noexcept { return calepa::Cents::max(); }
  static constexpr calepa::Cents lowest() noexcept { return calepa::Cents::min(); }
};

template <>
struct std::hash<calepa::Cents> {
  std::size_t operator()(calepa::Cents amount) const noexcept {
    return std::hash<std::int64_t>()(amount.value());
  }
};
