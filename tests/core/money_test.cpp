/*
 * Pins how amounts held as a 64-bit number of cents convert, calculate, parse and print. The
 * compile-time checks at the top settle which conversions and operators exist, so breaking one
 * stops the build before a test runs. The tests after them are mostly tables of inputs and
 * expected results, and kMax and kMin recur there because the ends of the range are where
 * negation, rounding and sums overflow. Parsing and formatting are checked apart against literal
 * texts, then against each other in a round trip. The last tests read a number of months in a
 * year, from stored JSON with a fallback and from typed text with a refusal.
 */
#include "core/money.h"

#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>

namespace calepa {
namespace {

// Needs std::numeric_limits to be specialised for Cents. The general template would return Cents{}
// for both limits, and each edge row below would then test zero.
constexpr Cents kMax = std::numeric_limits<Cents>::max();
// Lies one cent further from zero than kMax, so -kMin does not fit in an amount. Several rows
// below depend on this.
constexpr Cents kMin = std::numeric_limits<Cents>::min();

// An amount is never mixed with a count, a day, an index or a rate by accident:
// no integer or double turns into an amount, nor an amount into an integer,
// without saying so; amounts add only to amounts and scale by counts.
template <typename A, typename B>
concept Addable = requires(A a, B b) {
  // Only asks whether the expression compiles. As the operands are template parameters, a missing
  // operator makes the concept false instead of failing the build, which lets the assertions
  // require that an operator does not exist.
  a + b;
};
template <typename A, typename B>
concept Comparable = requires(A a, B b) {
  a < b;
};
// is_convertible asks about implicit conversions and is_constructible about written-out ones.
// Together they require an explicit constructor from std::int64_t.
static_assert(!std::is_convertible_v<std::int64_t, Cents>);
static_assert(!std::is_convertible_v<int, Cents>);
static_assert(!std::is_convertible_v<Cents, std::int64_t>);
static_assert(!std::is_convertible_v<Cents, double>);
static_assert(!std::is_convertible_v<Cents, bool>);
static_assert(std::is_constructible_v<Cents, std::int64_t>);
// An explicit constructor alone would not refuse these two, since double and bool convert to
// std::int64_t by themselves: Cents(12.5) would quietly become 12 cents.
static_assert(!std::is_constructible_v<Cents, double>);
static_assert(!std::is_constructible_v<Cents, bool>);
// Both operand orders are asked, because an operator taking (int, Cents) could exist without the
// one taking (Cents, int).
static_assert(!Addable<Cents, int> && !Addable<int, Cents> && Addable<Cents, Cents>);
static_assert(!Comparable<Cents, int> && Comparable<Cents, Cents>);
static_assert(!Addable<Cents, double>);
template <typename A, typename B>
concept Scalable = requires(A a, B b) {
  a* b;
};
// A product of two amounts would be in square cents, and a double factor would need a rounding
// rule, so only whole factors scale.
static_assert(Scalable<Cents, int> && !Scalable<Cents, double> && !Scalable<double, Cents> &&
              !Scalable<Cents, Cents>);
static_assert(std::is_trivially_copyable_v<Cents> && sizeof(Cents) == sizeof(std::int64_t));
static_assert(Cents{} == Cents{0});
static_assert(Cents{1250} + Cents{-50} == Cents{1200} && Cents{5} - Cents{7} == Cents{-2});
static_assert(-Cents{5} == Cents{-5} && Cents{-3} < Cents{0});
static_assert(Cents{1000} * 3 == Cents{3000} && 3 * Cents{1000} == Cents{3000});
// Division drops the fraction and % gives back what it dropped: 3 * 333 + 1 = 1000. Code that
// splits an amount has to place that last cent itself.
static_assert(Cents{1000} / 3 == Cents{333} && Cents{1000} % 3 == Cents{1});
// Signed overflow is not allowed in a constant expression, so these lines would not compile if the
// functions overflowed first and clamped afterwards.
static_assert(addSaturating(kMax, Cents{1}) == kMax && subtractSaturating(kMin, Cents{1}) == kMin);
static_assert(Cents::max().value() == std::numeric_limits<std::int64_t>::max());

TEST(Cents, AddsInPlaceWritesItsNumberAndIsAJsonNumber) {
  Cents amount{1000};
  amount += Cents{250};
  amount -= Cents{50};
  EXPECT_EQ(amount, Cents{1200});
  EXPECT_EQ(amount.value(), 1200);
  std::ostringstream written;
  // The stream operator writes the bare count of cents, not -15,05; the readable forms come from
  // the format functions.
  written << Cents{-1505};
  EXPECT_EQ(written.str(), "-1505");
  // 9007199254740991 is 2^53 - 1, up to which a double holds every integer exactly. It has to come
  // out in full digits, without an exponent or a decimal part.
  EXPECT_EQ(writeJson(Json(JsonArray{Json(Cents{-1505}), kLargestTypedCents})),
            "[\n  -1505,\n  9007199254740991\n]");
}

TEST(ParseAmount, ReadsTypedAmounts) {
  const struct {
    const char* text;
    Cents cents = Cents{0};
  } cases[] = {
      {"12", Cents{1200}},
      {"12,5", Cents{1250}},
      {"12.5", Cents{1250}},
      {"12,34", Cents{1234}},
      {"1\u00A0234,56", Cents{123456}},
      {"1\u202F234,56", Cents{123456}},
      {"  1 234,56\t", Cents{123456}},
      {"12 €", Cents{1200}},
      {"€12", Cents{1200}},
      {"12\u00A0€", Cents{1200}},
      {"-0,05", Cents{-5}},
      {"-12", Cents{-1200}},
      {"007", Cents{700}},
      {"0", Cents{0}},
      {"-0", Cents{0}},
      {"- 1 2", Cents{-1200}},
      {"92233720368547758,07", kMax},
      {"-92233720368547758,08", kMin},
      {"000000000000000000000000000001", Cents{100}},
  };
  // A single decimal counts tenths: "12,5" is 12 * 100 + 50 = 1250. Spaces are dropped even after
  // the sign and between digits, so "- 1 2" reads as -12 euros.
  for (const auto& c : cases) {
    // With the expected value wrapped in an optional, a refused text fails the comparison instead
    // of being read through an empty result.
    EXPECT_EQ(parseAmount(c.text), std::optional<Cents>(c.cents)) << c.text;
  }
}

TEST(ParseAmount, RefusesAnythingElse) {
  // Thousands may be grouped by spaces only, so a text with both a full stop and a comma is
  // refused. A third decimal is refused too rather than rounded, and only ASCII digits count. The
  // limits differ by sign: ,08 is one cent too many above zero but still fits below it.
  const char* const cases[] = {
      "",
      "   ",
      "\u00A0",
      "€",
      "+12",
      "12,",
      ",5",
      "12,345",
      "1.234,56",
      "1,234.56",
      "1e3",
      "12 €€",
      "--1",
      "-",
      "12-",
      "1,2,3",
      "12.",
      "abc",
      "12$",
      "0x10",
      "١٢",
      "12\xFF",
      // Beyond the largest amount: refused rather than wrapped around.
      "92233720368547758,08",
      "-92233720368547758,09",
      "99999999999999999999999999",
  };
  for (const char* text : cases) {
    EXPECT_EQ(parseAmount(text), std::nullopt) << text;
  }
}

TEST(FormatAmount, WritesTheSixForms) {
  // The whole forms round halves away from zero: 250 gives 3, where rounding to even would give 2,
  // and -150 gives -2. An amount that rounds to zero keeps its sign, so -5 is written "-0".
  const struct {
    Cents cents = Cents{0};
    const char* amount;
    const char* whole;
    const char* sign;
    const char* field;
    const char* wholeField;
    const char* plain;
  } cases[] = {
      {Cents{123456}, "1\u00A0234,56\u00A0€", "1\u00A0235\u00A0€", "+1\u00A0234,56\u00A0€",
       "1\u00A0234,56", "1\u00A0235", "1234,56"},
      {Cents{-5}, "-0,05\u00A0€", "-0\u00A0€", "\u22120,05\u00A0€", "-0,05", "-0", "-0,05"},
      {Cents{250}, "2,50\u00A0€", "3\u00A0€", "+2,50\u00A0€", "2,50", "3", "2,50"},
      {Cents{0}, "0,00\u00A0€", "0\u00A0€", "0,00\u00A0€", "0,00", "0", "0,00"},
      {Cents{150}, "1,50\u00A0€", "2\u00A0€", "+1,50\u00A0€", "1,50", "2", "1,50"},
      {Cents{-150}, "-1,50\u00A0€", "-2\u00A0€", "\u22121,50\u00A0€", "-1,50", "-2", "-1,50"},
      {Cents{149}, "1,49\u00A0€", "1\u00A0€", "+1,49\u00A0€", "1,49", "1", "1,49"},
      {Cents{1250}, "12,50\u00A0€", "13\u00A0€", "+12,50\u00A0€", "12,50", "13", "12,50"},
      {Cents{-123456}, "-1\u00A0234,56\u00A0€", "-1\u00A0235\u00A0€", "\u22121\u00A0234,56\u00A0€",
       "-1\u00A0234,56", "-1\u00A0235", "-1234,56"},
      {Cents{100000000}, "1\u00A0000\u00A0000,00\u00A0€", "1\u00A0000\u00A0000\u00A0€",
       "+1\u00A0000\u00A0000,00\u00A0€", "1\u00A0000\u00A0000,00", "1\u00A0000\u00A0000",
       "1000000,00"},
      // Grouping applies from four digits on.
      {Cents{123400}, "1\u00A0234,00\u00A0€", "1\u00A0234\u00A0€", "+1\u00A0234,00\u00A0€",
       "1\u00A0234,00", "1\u00A0234", "1234,00"},
      {kMin, "-92\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758,08\u00A0€",
       "-92\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758\u00A0€",
       "\u221292\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758,08\u00A0€",
       "-92\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758,08",
       "-92\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758", "-92233720368547758,08"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cents);
    EXPECT_EQ(formatAmount(c.cents), c.amount);
    // For kMin the cents are 08, so the euros stay at ...758. Making the amount positive before
    // rounding would overflow on this row.
    EXPECT_EQ(formatWholeAmount(c.cents), c.whole);
    // This form alone writes a true minus sign (U+2212) and a plus; zero takes neither. The others
    // use the ASCII hyphen.
    EXPECT_EQ(formatSignedAmount(c.cents), c.sign);
    EXPECT_EQ(formatAmountField(c.cents), c.field);
    EXPECT_EQ(formatWholeAmountField(c.cents), c.wholeField);
    EXPECT_EQ(formatAmountPlain(c.cents), c.plain);
  }
}

TEST(FormatAmount, WrittenFormsReadBack) {
  const Cents cases[] = {
      Cents{0},       Cents{1},        Cents{-1},   Cents{5},         Cents{-5},
      Cents{99},      Cents{100},      Cents{-100}, Cents{123456},    Cents{-123456},
      Cents{1000000}, Cents{-999},     Cents{1250}, Cents{100000000}, Cents{-7},
      kMax,           kMax - Cents{1}, kMin,        kMin + Cents{1}};
  // Only these three forms can be read back: the whole forms lose the cents, and parseAmount
  // refuses the leading "+" of the signed one. With kMin the digits alone exceed kMax, so the
  // parser must take the sign into account before it judges the range.
  for (const Cents cents : cases) {
    EXPECT_EQ(parseAmount(formatAmountField(cents)), cents) << cents;
    EXPECT_EQ(parseAmount(formatAmount(cents)), cents) << cents;
    EXPECT_EQ(parseAmount(formatAmountPlain(cents)), cents) << cents;
    // Groups are separated by U+00A0, not by the narrow U+202F, although the parser accepts both.
    EXPECT_EQ(formatAmount(cents).find("\u202F"), std::string::npos) << cents;
  }
}

TEST(RepeatAmount, AddsTheAmountCountTimes) {
  EXPECT_EQ(repeatAmount(Cents{1250}, 12), Cents{15000});
  EXPECT_EQ(repeatAmount(Cents{-333}, 3), Cents{-999});
  EXPECT_EQ(repeatAmount(Cents{1250}, 1), Cents{1250});
  EXPECT_EQ(repeatAmount(Cents{1250}, 0), Cents{0});
  // A negative count gives zero like an empty one; it does not flip the sign of the amount.
  EXPECT_EQ(repeatAmount(Cents{1250}, -2), Cents{0});
  // kMax / 2 drops a half, so twice (kMax / 2 + 1) is kMax + 1, the smallest overflow there is.
  EXPECT_EQ(repeatAmount(kMax / 2 + Cents{1}, 2), kMax);
  EXPECT_EQ(repeatAmount(kMin, 12), kMin);
}

TEST(SaturatingArithmetic, ExactInsideTheRangeAndAtItsLimitBeyond) {
  const struct {
    Cents a = Cents{0};
    Cents b = Cents{0};
    Cents sum = Cents{0};
    Cents difference = Cents{0};
  } cases[] = {
      {Cents{1250}, Cents{-250}, Cents{1000}, Cents{1500}},
      {kMax - Cents{1}, Cents{1}, kMax, kMax - Cents{2}},
      {kMax, Cents{1}, kMax, kMax - Cents{1}},
      {kMax, kMax, kMax, Cents{0}},
      {kMin, Cents{-1}, kMin, kMin + Cents{1}},
      {kMin, Cents{1}, kMin + Cents{1}, kMin},
      {Cents{-1}, kMin, kMin, kMax},  // -1 - kMin is exactly kMax
      {Cents{0}, kMin, kMin, kMax},   // 0 - kMin passes kMax by one
      {kMax, kMin, Cents{-1}, kMax},
      {kMin, kMax, Cents{-1}, kMin},
  };
  // Subtraction cannot be done by adding the negated second amount, since -kMin does not fit.
  // Clamping that negation to kMax first would turn -1 - kMin into kMax - 1, one cent short of the
  // exact result the table asks for.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a.value()) + ", " + std::to_string(c.b.value()));
    EXPECT_EQ(addSaturating(c.a, c.b), c.sum);
    EXPECT_EQ(subtractSaturating(c.a, c.b), c.difference);
  }
  static_assert(addSaturating(kMax, Cents{1}) == kMax);
}

TEST(MonthsInYear, NormalisesStoredValues) {
  EXPECT_EQ(normaliseMonthsInYear(Json(6)), 6);
  EXPECT_EQ(normaliseMonthsInYear(Json(1)), 1);
  EXPECT_EQ(normaliseMonthsInYear(Json(12)), 12);
  // A whole number stored as a double is accepted; 2.5 below is not.
  EXPECT_EQ(normaliseMonthsInYear(Json(6.0)), 6);
  // Unusable values become 12, not the nearest limit: 0 and -3 do not turn into 1. A text or a
  // boolean is not converted either, even when it looks like a count.
  for (const Json& value :
       {Json(0), Json(13), Json(2.5), Json(-3), Json("6"), Json(), Json(true)}) {
    EXPECT_EQ(normaliseMonthsInYear(value), 12);
  }
}

TEST(MonthsInYear, ParsesTypedCounts) {
  EXPECT_EQ(parseMonthsInYear("06"), 6);
  EXPECT_EQ(parseMonthsInYear(" 12 "), 12);
  EXPECT_EQ(parseMonthsInYear("1"), 1);
  EXPECT_EQ(parseMonthsInYear("\u00A03\u00A0"), 3);
  // Typed counts are stricter than typed amounts: spaces are trimmed at the ends, but "1 2" is
  // refused. "3.0" is refused although a stored 6.0 passes, and leading zeros do not hide a value
  // above 12.
  for (const char* text : {"3.0", "13", "0", "", " ", "-1", "+3", "1 2", "x", "0000000000013"}) {
    EXPECT_EQ(parseMonthsInYear(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace calepa
