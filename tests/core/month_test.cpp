/*
 * Checks a month value that is read from a "YYYY-MM" text, stepped, turned into its first and last
 * days and compared. Results are mostly read back as text through key() and toIsoDate. Where
 * helpers working on plain date texts answer the same question, the rows ask both, so the two
 * cannot drift apart unnoticed. Month::parse returns an empty optional for a refused text, and the
 * later tests dereference it unchecked, so their tables may hold valid keys only.
 */
#include "core/month.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/dates.h"

namespace calepa {
namespace {

TEST(MonthTest, ReadsOnlyMonthKeysOfTheExactShape) {
  const struct {
    const char* text;
    std::optional<std::string> key;  // nothing: refused
  } cases[] = {
      {"2026-01", "2026-01"}, {"2026-12", "2026-12"}, {"0000-01", "0000-01"},
      {"9999-12", "9999-12"}, {"2026-00", {}},        {"2026-13", {}},
      {"2026-1", {}},         {"26-01", {}},          {"2026/01", {}},
      {" 2026-01", {}},       {"2026-01 ", {}},       {"2026-01-01", {}},
      {"2026-0a", {}},        {"-026-01", {}},        {"", {}},
  };
  for (const auto& c : cases) {
    const std::optional<Month> month = Month::parse(c.text);
    // Has to stop the test on a mismatch: going on would dereference c.key while it is empty.
    ASSERT_EQ(month.has_value(), c.key.has_value()) << c.text;
    if (month) {
      EXPECT_EQ(month->key(), *c.key) << c.text;
    }
    // The host's views refused the same texts with the date reader.
    EXPECT_EQ(month.has_value(), std::string(c.text).size() == 7 &&
                                     parseIsoDate(std::string(c.text) + "-01").has_value())
        << c.text;
  }
}

TEST(MonthTest, StepsAcrossYearEndsAndStopsAtTheFourDigitYears) {
  const struct {
    const char* month;
    int months;
    const char* key;
  } cases[] = {
      {"2026-12", 1, "2027-01"},  {"2026-01", -1, "2025-12"},  {"2026-05", 0, "2026-05"},
      {"2026-05", 25, "2028-06"}, {"2026-05", -17, "2024-12"}, {"9999-12", 1, "9999-12"},
      {"0000-01", -1, "0000-01"}, {"9999-11", 1, "9999-12"},
  };
  // Counting months from zero, 2026-05 is 2026 * 12 + 4 = 24316. Adding 25 gives 24341 = 2028 * 12
  // + 5, June 2028; taking 17 away gives 24299 = 2024 * 12 + 11, December 2024. At either end the
  // month stays put, as a key has room for four year digits only.
  for (const auto& c : cases) {
    const Month month = *Month::parse(c.month);
    EXPECT_EQ(month.plus(c.months).key(), c.key) << c.month << " " << c.months;
    // The month keys' own shift says the same.
    EXPECT_EQ(month.plus(c.months).key(), shiftMonth(c.month, c.months)) << c.month;
  }
  EXPECT_EQ(Month::parse("2026-12")->next().key(), "2027-01");
  EXPECT_EQ(Month::parse("2026-01")->previous().key(), "2025-12");
}

TEST(MonthTest, KnowsItsFirstAndLastDays) {
  const struct {
    const char* month;
    const char* first;
    const char* last;
    int length;
  } cases[] = {
      {"2024-02", "2024-02-01", "2024-02-29", 29}, {"2025-02", "2025-02-01", "2025-02-28", 28},
      {"2000-02", "2000-02-01", "2000-02-29", 29}, {"1900-02", "1900-02-01", "1900-02-28", 28},
      {"2026-04", "2026-04-01", "2026-04-30", 30}, {"2026-12", "2026-12-01", "2026-12-31", 31},
  };
  // The February rows cover the century rule: 2000 is divisible by 400 and has 29 days, while 1900
  // is divisible by 100 only and has 28.
  for (const auto& c : cases) {
    const Month month = *Month::parse(c.month);
    EXPECT_EQ(toIsoDate(month.firstDay()), c.first) << c.month;
    EXPECT_EQ(toIsoDate(month.lastDay()), c.last) << c.month;
    EXPECT_EQ(toIsoDate(month.lastDay()), lastDayOfMonth(c.month)) << c.month;
    EXPECT_EQ(month.length(), c.length) << c.month;
  }
}

TEST(MonthTest, ComparesInTimeOrderAndReadsTheMonthOfADate) {
  EXPECT_LT(*Month::parse("2025-12"), *Month::parse("2026-01"));
  EXPECT_LT(*Month::parse("2026-02"), *Month::parse("2026-10"));
  EXPECT_EQ(*Month::parse("2026-03"), *Month::parse("2026-03"));
  EXPECT_GT(*Month::parse("2027-01"), *Month::parse("2026-12"));
  // Two optionals are compared here and would also be equal if both were empty, so the check
  // counts on "2026-03" being readable.
  EXPECT_EQ(Month::ofDate("2026-03-31"), Month::parse("2026-03"));
  // The whole date must exist. Its first seven characters are a valid key, but February has no
  // 30th.
  EXPECT_EQ(Month::ofDate("2026-02-30"), std::nullopt);
  EXPECT_EQ(Month::of(LocalDay{2026, 7, 14}).key(), "2026-07");
}

}  // namespace
}  // namespace calepa
