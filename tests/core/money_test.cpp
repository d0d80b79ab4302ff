/*
 * Checks the conversions between euro text and a whole number of cents, and the arithmetic that
 * stays inside the range of Cents. Table rows pair an input with its expected output, so most new
 * cases need only a new row. The read-back test ties both directions together by feeding three of
 * the written forms to parseAmount. The last tests cover the number of months in a year: a stored
 * Json value falls back to 12 when it is unusable, while typed text gives no value at all.
 */
#include "core/money.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace calepa {
namespace {

// The negative end reaches one cent further than the positive one, so kMin has no positive
// counterpart in Cents. Several rows below depend on that asymmetry.
constexpr Cents kMax = std::numeric_limits<Cents>::max();
constexpr Cents kMin = std::numeric_limits<Cents>::min();

// Spaces, no-break spaces and one euro sign are ignored, and a single decimal digit counts tens of
// cents, so "12,5" is 1250. The row of zeros ending in 1 gives 100: overflow is judged by the
// value, not by the number of digits. The kMin row rules out reading the digits as a positive
// Cents and negating afterwards, since that magnitude is one more than kMax.
TEST(ParseAmount, ReadsTypedAmounts) {
  const struct {
    const char* text;
    Cents cents;
  } cases[] = {
      {"12", 1200},
      {"12,5", 1250},
      {"12.5", 1250},
      {"12,34", 1234},
      {"1\u00A0234,56", 123456},
      {"1\u202F234,56", 123456},
      {"  1 234,56\t", 123456},
      {"12 €", 1200},
      {"€12", 1200},
      {"12\u00A0€", 1200},
      {"-0,05", -5},
      {"-12", -1200},
      {"007", 700},
      {"0", 0},
      {"-0", 0},
      {"- 1 2", -1200},
      {"92233720368547758,07", kMax},
      {"-92233720368547758,08", kMin},
      {"000000000000000000000000000001", 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseAmount(c.text), std::optional<Cents>(c.cents)) << c.text;
  }
}

// Only spaces may group thousands, so "1.234,56" is refused for its second separator. "12,345" is
// refused too, neither rounded nor taken as twelve thousand. A separator needs digits on both
// sides, and digits must be ASCII.
TEST(ParseAmount, RefusesAnythingElse) {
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
  const struct {
    Cents cents;
    const char* amount;
    // Rounds to the nearest euro with halves going away from zero: 150 gives 2, 250 gives 3 and
    // -150 gives -2, while 149 gives 1. The sign survives rounding to nothing, so -5 is written
    // "-0".
    const char* whole;
    // Uses U+2212 for a negative amount, where the other forms use the ASCII hyphen, and puts no
    // sign before zero.
    const char* sign;
    const char* field;
    const char* wholeField;
    const char* plain;
  } cases[] = {
      {123456, "1\u00A0234,56\u00A0€", "1\u00A0235\u00A0€", "+1\u00A0234,56\u00A0€",
       "1\u00A0234,56", "1\u00A0235", "1234,56"},
      {-5, "-0,05\u00A0€", "-0\u00A0€", "\u22120,05\u00A0€", "-0,05", "-0", "-0,05"},
      {250, "2,50\u00A0€", "3\u00A0€", "+2,50\u00A0€", "2,50", "3", "2,50"},
      {0, "0,00\u00A0€", "0\u00A0€", "0,00\u00A0€", "0,00", "0", "0,00"},
      {150, "1,50\u00A0€", "2\u00A0€", "+1,50\u00A0€", "1,50", "2", "1,50"},
      {-150, "-1,50\u00A0€", "-2\u00A0€", "\u22121,50\u00A0€", "-1,50", "-2", "-1,50"},
      {149, "1,49\u00A0€", "1\u00A0€", "+1,49\u00A0€", "1,49", "1", "1,49"},
      {1250, "12,50\u00A0€", "13\u00A0€", "+12,50\u00A0€", "12,50", "13", "12,50"},
      {-123456, "-1\u00A0234,56\u00A0€", "-1\u00A0235\u00A0€", "\u22121\u00A0234,56\u00A0€",
       "-1\u00A0234,56", "-1\u00A0235", "-1234,56"},
      {100000000, "1\u00A0000\u00A0000,00\u00A0€", "1\u00A0000\u00A0000\u00A0€",
       "+1\u00A0000\u00A0000,00\u00A0€", "1\u00A0000\u00A0000,00", "1\u00A0000\u00A0000",
       "1000000,00"},
      // Grouping applies from four digits on.
      {123400, "1\u00A0234,00\u00A0€", "1\u00A0234\u00A0€", "+1\u00A0234,00\u00A0€",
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
    EXPECT_EQ(formatWholeAmount(c.cents), c.whole);
    EXPECT_EQ(formatSignedAmount(c.cents), c.sign);
    EXPECT_EQ(formatAmountField(c.cents), c.field);
    EXPECT_EQ(formatWholeAmountField(c.cents), c.wholeField);
    EXPECT_EQ(formatAmountPlain(c.cents), c.plain);
  }
}

// The signed form is left out because parseAmount refuses a leading "+", and the whole forms
// because they drop the cents.
TEST(FormatAmount, WrittenFormsReadBack) {
  const Cents cases[] = {0,       1,    -1,   5,         -5, 99,   100,      -100, 123456,  -123456,
                         1000000, -999, 1250, 100000000, -7, kMax, kMax - 1, kMin, kMin + 1};
  for (const Cents cents : cases) {
    EXPECT_EQ(parseAmount(formatAmountField(cents)), cents) << cents;
    EXPECT_EQ(parseAmount(formatAmount(cents)), cents) << cents;
    EXPECT_EQ(parseAmount(formatAmountPlain(cents)), cents) << cents;
    // The narrow no-break space is accepted when reading but must not be written; groups are
    // separated by U+00A0.
    EXPECT_EQ(formatAmount(cents).find("\u202F"), std::string::npos) << cents;
  }
}

TEST(RepeatAmount, AddsTheAmountCountTimes) {
  EXPECT_EQ(repeatAmount(1250, 12), 15000);
  EXPECT_EQ(repeatAmount(-333, 3), -999);
  EXPECT_EQ(repeatAmount(1250, 1), 1250);
  EXPECT_EQ(repeatAmount(1250, 0), 0);
  EXPECT_EQ(repeatAmount(1250, -2), 0);
  // kMax / 2 + 1 is 4611686018427387904; twice that is one more than kMax, the smallest overshoot
  // there is.
  EXPECT_EQ(repeatAmount(kMax / 2 + 1, 2), kMax);
  EXPECT_EQ(repeatAmount(kMin, 12), kMin);
}

// In the rows where b is kMin, computing a + (-b) would not work, because -kMin does not fit in
// Cents.
TEST(SaturatingArithmetic, ExactInsideTheRangeAndAtItsLimitBeyond) {
  const struct {
    Cents a;
    Cents b;
    Cents sum;
    Cents difference;
  } cases[] = {
      {1250, -250, 1000, 1500}, {kMax - 1, 1, kMax, kMax - 2}, {kMax, 1, kMax, kMax - 1},
      {kMax, kMax, kMax, 0},    {kMin, -1, kMin, kMin + 1},    {kMin, 1, kMin + 1, kMin},
      {-1, kMin, kMin, kMax},  // -1 - kMin is exactly kMax
      {0, kMin, kMin, kMax},   // 0 - kMin passes kMax by one
      {kMax, kMin, -1, kMax},   {kMin, kMax, -1, kMin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
    EXPECT_EQ(addSaturating(c.a, c.b), c.sum);
    EXPECT_EQ(subtractSaturating(c.a, c.b), c.difference);
  }
  // Keeps addSaturating usable in constant expressions; the compiler would reject an overflow
  // during this evaluation.
  static_assert(addSaturating(kMax, 1) == kMax);
}

TEST(MonthsInYear, NormalisesStoredValues) {
  EXPECT_EQ(normaliseMonthsInYear(Json(6)), 6);
  EXPECT_EQ(normaliseMonthsInYear(Json(1)), 1);
  EXPECT_EQ(normaliseMonthsInYear(Json(12)), 12);
  EXPECT_EQ(normaliseMonthsInYear(Json(6.0)), 6);
  // Unusable values are replaced, not clamped or converted: 0 gives 12 rather than 1, and the text
  // "6" gives 12 rather than 6.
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
  // Unlike parseAmount, a space between digits is refused here. Leading zeros are allowed, so the
  // long row fails because its value is 13.
  for (const char* text : {"3.0", "13", "0", "", " ", "-1", "+3", "1 2", "x", "0000000000013"}) {
    EXPECT_EQ(parseMonthsInYear(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace calepa
