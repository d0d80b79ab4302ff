/*
 * Checks the date functions on text dates: strict and typed parsing, month arithmetic, day counts,
 * calendar grids and the French display forms. Most tests walk a table of inputs and expected
 * results and print the input when a row fails. Dates travel as `YYYY-MM-DD` text and months as
 * `YYYY-MM`, so the results of one function can be fed to another, as the grid test does with
 * isInMonth and daysBetween. Unreadable input never throws in these cases: it gives an empty
 * optional, an empty result, a fallback value or the same text back, depending on the function.
 */
#include "core/dates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace calepa {
namespace {

// Every date test runs in the French zone, whatever the machine's own zone.
class DatesTest : public testing::Test {
 protected:
  // Runs once before the first test of the suite. tzset makes the C library take up the new TZ
  // value; without it, conversions could go on using the machine's zone.
  static void SetUpTestSuite() {
    setenv("TZ", "Europe/Paris", 1);
    tzset();
  }
};

TEST_F(DatesTest, ParsesOnlyRealDatesOfTheExactShape) {
  EXPECT_EQ(parseIsoDate("2025-03-05"), (LocalDay{2025, 3, 5}));
  EXPECT_EQ(parseIsoDate("2024-02-29"), (LocalDay{2024, 2, 29}));
  EXPECT_EQ(parseIsoDate("2025-12-31"), (LocalDay{2025, 12, 31}));
  // The first six break the shape: missing padding, a short year, other separators, or extra text
  // before or after. The next group has the right shape but names no real day; 2025-02-29 fails
  // because 2025 is not a leap year, while 2024-02-29 passes above.
  for (const char* text : {"2025-3-5", "2025-03-5", "25-03-05", "2025/03/05", "2025-03-05T00:00",
                           " 2025-03-05", "2025-00-10", "2025-13-01", "2025-01-00", "2025-01-32",
                           "2025-02-29", "2025-02-30", "2025-04-31", "2025-0a-01", "", "2025-03"}) {
    EXPECT_EQ(parseIsoDate(text), std::nullopt) << text;
  }
  EXPECT_EQ(toIsoDate(LocalDay{2025, 3, 5}), "2025-03-05");
  // The year is padded to four digits, so the text keeps its fixed width.
  EXPECT_EQ(toIsoDate(LocalDay{987, 11, 25}), "0987-11-25");
}

TEST_F(DatesTest, ReadsDatesAsAFrenchUserTypesThem) {
  // The day comes first, with or without separators, and a two-digit year means 20xx: 010226 is 1
  // February 2026. Only the dashed ISO form may start with the year, so 2026/12/29 is refused.
  // 12292026 is refused too, because it reads as day 12 of month 29 and the fields are not swapped
  // to make it fit. Undivided digits must number six or eight, which rules out 2912202.
  const struct {
    const char* typed;
    std::optional<LocalDay> day;
  } cases[] = {
      {"29122026", LocalDay{2026, 12, 29}},
      {"29/12/2026", LocalDay{2026, 12, 29}},
      {"29 12 2026", LocalDay{2026, 12, 29}},
      {" 29.12.2026 ", LocalDay{2026, 12, 29}},
      {"29-12-2026", LocalDay{2026, 12, 29}},
      {"1/2/2026", LocalDay{2026, 2, 1}},
      {"01/02/26", LocalDay{2026, 2, 1}},
      {"010226", LocalDay{2026, 2, 1}},
      {"2026-12-29", LocalDay{2026, 12, 29}},
      {"29/02/2024", LocalDay{2024, 2, 29}},
      {"12292026", std::nullopt},
      {"29/02/2025", std::nullopt},
      {"31/04/2026", std::nullopt},
      {"00/01/2026", std::nullopt},
      {"29/12", std::nullopt},
      {"2912202", std::nullopt},
      {"29/12/202", std::nullopt},
      {"123/1/2026", std::nullopt},
      {"29/12/2026/1", std::nullopt},
      {"29a12a2026", std::nullopt},
      {"2026/12/29", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& each : cases) EXPECT_EQ(parseTypedDate(each.typed), each.day) << each.typed;
}

TEST_F(DatesTest, MonthKeys) {
  EXPECT_EQ(monthOf("2025-03-05"), "2025-03");
  EXPECT_TRUE(isInMonth("2025-03-31", "2025-03"));
  EXPECT_FALSE(isInMonth("2025-04-01", "2025-03"));
  EXPECT_FALSE(isInMonth("2024-03-01", "2025-03"));

  // The day is clamped to the month rather than carried over: 31 in 2025-02 gives the 28th, and 0
  // or -5 gives the 1st. A month that doesn't read gives an empty text, whatever the day.
  const struct {
    const char* month;
    int day;
    const char* date;
  } days[] = {
      {"2025-02", 31, "2025-02-28"},
      {"2025-02", 0, "2025-02-01"},
      {"2024-02", 31, "2024-02-29"},
      {"2025-02", -5, "2025-02-01"},
      {"2025-04", 30, "2025-04-30"},
      {"2025-04", 9, "2025-04-09"},
      {"2025-13", 5, ""},
      {"garbage", 5, ""},
  };
  for (const auto& c : days) {
    EXPECT_EQ(dayInMonth(c.month, c.day), c.date) << c.month << " " << c.day;
  }
  EXPECT_EQ(lastDayOfMonth("2025-04"), "2025-04-30");
  EXPECT_EQ(lastDayOfMonth("2024-02"), "2024-02-29");
  // 1900 divides by 100 but not by 400, so it is no leap year although it divides by 4.
  EXPECT_EQ(lastDayOfMonth("1900-02"), "1900-02-28");

  // Counting in months makes the year carry simple: 2025-06 is 2025 * 12 + 5 = 24305, less 30 is
  // 24275, which is year 2022 with remainder 11, so 2022-12. A month that doesn't read, or a shift
  // to before year 0, gives the input back.
  const struct {
    const char* month;
    int by;
    const char* shifted;
  } shifts[] = {
      {"2025-01", -1, "2024-12"}, {"2025-11", 3, "2026-02"},   {"2025-12", 1, "2026-01"},
      {"2025-06", 0, "2025-06"},  {"2025-06", -30, "2022-12"}, {"2025-06", 120, "2035-06"},
      {"2025-6", 1, "2025-6"},    {"0000-01", -1, "0000-01"},
  };
  for (const auto& c : shifts) {
    EXPECT_EQ(shiftMonth(c.month, c.by), c.shifted) << c.month << " " << c.by;
  }
}

TEST_F(DatesTest, AddsMonthsKeepingTheDayWherePossible) {
  // The day is cut to the length of the target month only: 2024-01-31 plus 13 months lands in
  // February 2025 and becomes the 28th. A date that doesn't exist, such as 2025-02-30, comes back
  // unchanged instead of being normalised to March.
  const struct {
    const char* date;
    int by;
    const char* result;
  } cases[] = {
      {"2024-01-31", 1, "2024-02-29"},  {"2024-01-31", 13, "2025-02-28"},
      {"2024-02-29", 12, "2025-02-28"}, {"2025-03-31", -1, "2025-02-28"},
      {"2025-01-15", -1, "2024-12-15"}, {"2025-10-31", 1, "2025-11-30"},
      {"2025-05-31", 0, "2025-05-31"},  {"2025-02-30", 1, "2025-02-30"},
      {"not a date", 1, "not a date"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(addMonthsToDate(c.date, c.by), c.result) << c.date << " " << c.by;
  }
}

TEST_F(DatesTest, CountsWholeDaysAcrossDaylightSavingChanges) {
  // 30 March 2025 lasts only 23 hours in Paris, so dividing the seconds between two local
  // midnights by 86400 and dropping the rest would give 0. The October span lasts 49 hours and
  // must still count as 2.
  EXPECT_EQ(daysBetween("2025-03-30", "2025-03-31"), 1);  // summer time starts
  EXPECT_EQ(daysBetween("2025-03-29", "2025-03-30"), 1);
  EXPECT_EQ(daysBetween("2025-10-25", "2025-10-27"), 2);  // winter time starts
  EXPECT_EQ(daysBetween("2025-03-31", "2025-03-30"), -1);
  EXPECT_EQ(daysBetween("2024-12-31", "2025-01-01"), 1);
  EXPECT_EQ(daysBetween("2024-01-01", "2025-01-01"), 366);
  EXPECT_EQ(daysBetween("2025-03-05", "2025-03-05"), 0);
  EXPECT_EQ(daysBetween("2025-3-5", "2025-03-05"), std::nullopt);
  EXPECT_EQ(daysBetween("2025-03-05", ""), std::nullopt);
}

TEST_F(DatesTest, NamesDaysRelativeToToday) {
  // Only the span from two days before to one day after has names of its own. Everything further
  // away falls to `month`, and so does a date that doesn't read, on either side.
  const struct {
    const char* date;
    RelativeDay expected;
  } cases[] = {
      {"2025-03-05", RelativeDay::today},     {"2025-03-04", RelativeDay::yesterday},
      {"2025-03-03", RelativeDay::dayBefore}, {"2025-03-06", RelativeDay::tomorrow},
      {"2025-03-02", RelativeDay::month},     {"2025-03-07", RelativeDay::month},
      {"2025-03-5", RelativeDay::month},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(relativeDay(c.date, "2025-03-05"), c.expected) << c.date;
  }
  // The day numbers 31 and 1 are far apart, so the distance has to be counted in real days across
  // the month boundary.
  EXPECT_EQ(relativeDay("2025-03-31", "2025-04-01"), RelativeDay::yesterday);
  EXPECT_EQ(relativeDay("2025-03-05", "garbage"), RelativeDay::month);
}

TEST_F(DatesTest, MonthGridFillsWholeWeeks) {
  // `leading` is the number of cells taken from the month before, with weeks starting on Monday. 1
  // March 2025 is a Saturday, so 5 cells come first; 5 + 31 = 36 days round up to 42 cells, and
  // the grid ends on 6 April.
  const struct {
    const char* month;
    std::size_t cells;
    const char* first;
    const char* last;
    std::size_t leading;
  } cases[] = {
      {"2025-09", 35, "2025-09-01", "2025-10-05", 0},  // starts on a Monday
      {"2026-02", 35, "2026-01-26", "2026-03-01", 6},  // starts on a Sunday
      {"2021-02", 28, "2021-02-01", "2021-02-28", 0},  // four exact weeks
      {"2025-03", 42, "2025-02-24", "2025-04-06", 5},
      {"2024-12", 42, "2024-11-25", "2025-01-05", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.month);
    const auto grid = monthGrid(c.month);
    // This has to stop the test on a mismatch, since front and back must not be called on an empty
    // grid.
    ASSERT_EQ(grid.size(), c.cells);
    EXPECT_EQ(grid.front().date, c.first);
    EXPECT_EQ(grid.back().date, c.last);
    for (std::size_t i = 0; i < grid.size(); ++i) {
      EXPECT_EQ(grid[i].inMonth, isInMonth(grid[i].date, c.month)) << grid[i].date;
      if (i > 0) {
        // Together with the checked first date and size, steps of exactly one day fix every cell
        // of the grid.
        EXPECT_EQ(daysBetween(grid[i - 1].date, grid[i].date), 1) << grid[i].date;
      }
    }
    // Fixes where the month begins: all cells before `leading` lie outside it and the next one
    // lies inside.
    for (std::size_t i = 0; i < c.leading; ++i) EXPECT_FALSE(grid[i].inMonth);
    EXPECT_TRUE(grid[c.leading].inMonth);
  }
  for (const char* month : {"", "2025", "2025-00", "2025-13", "0000-05", "abcd-ef"}) {
    EXPECT_TRUE(monthGrid(month).empty()) << month;
  }
}

TEST_F(DatesTest, FrenchDisplayForms) {
  EXPECT_EQ(formatShortDate("2025-03-05"), "05/03/2025");
  EXPECT_EQ(formatLongDate("2025-03-05"), "5 mars 2025");
  EXPECT_EQ(formatLongDate("2025-02-01"), "1 févr. 2025");
  EXPECT_EQ(formatLongDate("2025-12-25"), "25 déc. 2025");
  EXPECT_EQ(formatDayLabel("2025-03-05"), "mer. 5 mars");
  EXPECT_EQ(formatDayLabel("2025-08-17"), "dim. 17 août");
  EXPECT_EQ(formatDayLabel("2025-09-01"), "lun. 1 sept.");
  EXPECT_EQ(formatMonthYear("2025-03"), "Mars 2025");
  EXPECT_EQ(formatMonthYear("2025-08"), "Août 2025");
  EXPECT_EQ(formatMonthYear("2025-02"), "Février 2025");
  // The second argument is the reference month: the year is left out when both share it.
  EXPECT_EQ(formatMonthLabel("2025-03", "2025-11"), "Mars");
  EXPECT_EQ(formatMonthLabel("2024-03", "2025-11"), "Mars 2024");
  EXPECT_EQ(formatMonthLabel("2024-12", "garbage"), "Décembre 2024");
  EXPECT_EQ(formatMonthShort("2025-03"), "Mars 25");
  EXPECT_EQ(formatMonthShort("2026-01"), "Janv. 26");
  EXPECT_EQ(formatMonthShort("2007-07"), "Juil. 07");
  EXPECT_EQ(formatMonthOfDate("2025-03-05", "2025-11-20"), "Mars");
  EXPECT_EQ(formatMonthOfDate("2024-12-31", "2025-01-01"), "Décembre 2024");
  // With an unreadable reference this function drops the year, whereas formatMonthLabel keeps it
  // above.
  EXPECT_EQ(formatMonthOfDate("2024-12-31", "garbage"), "Décembre");

  // A text that does not read is shown as it stands.
  for (const char* text : {"2025-3-5", "", "2025-02-30", "hier"}) {
    EXPECT_EQ(formatShortDate(text), text);
    EXPECT_EQ(formatLongDate(text), text);
    EXPECT_EQ(formatDayLabel(text), text);
    EXPECT_EQ(formatMonthOfDate(text, "2025-01-01"), text);
    EXPECT_EQ(formatDateTime(text), text);
  }
  for (const char* text : {"2025-3", "2025-13", "2025-03-05", ""}) {
    EXPECT_EQ(formatMonthYear(text), text);
    EXPECT_EQ(formatMonthLabel(text, "2025-01"), text);
    EXPECT_EQ(formatMonthShort(text), text);
  }
}

TEST_F(DatesTest, DateTimesShowInLocalTime) {
  // 08:07-05:00 is 13:07 UTC, hence 14:07 in Paris. Seconds are cut, not rounded: 23:59:59.999Z
  // shows as 00:59, on the next day and in the next year.
  const struct {
    const char* timestamp;
    const char* shown;
  } cases[] = {
      {"2025-03-05T13:07:09.042Z", "05/03/2025 à 14:07"},  // winter time, UTC+1
      {"2025-07-14T22:30:00.000Z", "15/07/2025 à 00:30"},  // summer time, UTC+2
      {"2024-12-31T23:59:59.999Z", "01/01/2025 à 00:59"},
      {"2025-03-30T00:59:00Z", "30/03/2025 à 01:59"},  // just before the change
      {"2025-03-30T01:00:00Z", "30/03/2025 à 03:00"},  // just after it
      {"2025-03-05T14:07:00+01:00", "05/03/2025 à 14:07"},
      {"2025-03-05T08:07-05:00", "05/03/2025 à 14:07"},
      {"2025-03-05T14:07", "05/03/2025 à 14:07"},  // no zone: local time
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatDateTime(c.timestamp), c.shown) << c.timestamp;
  }
  // These are returned as given: no time part, hour 25, text after the zone, a space in place of
  // the T, a day that doesn't exist, and a fraction without digits.
  for (const char* text :
       {"2025-03-05", "2025-03-05T25:00:00Z", "2025-03-05T14:07Zx", "2025-03-05 14:07:00Z",
        "2025-02-30T10:00:00Z", "2025-03-05T14:07:00."}) {
    EXPECT_EQ(formatDateTime(text), text);
  }
}

}  // namespace
}  // namespace calepa
