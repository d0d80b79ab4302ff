/*
 * Checks how instants are written as UTC texts and read back, and how stamps, the local date and
 * the month are drawn from a clock. A fixed clock makes the expected texts exact; the system clock
 * can only be bracketed between two readings.
 */
#include "core/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace calepa {
namespace {

using std::chrono::milliseconds;

// value() throws when the text does not parse, so a mistyped timestamp fails the test.
TimePoint at(const char* timestamp) { return parseTimestamp(timestamp).value(); }

TEST(Timestamps, WriteUtcWithMilliseconds) {
  EXPECT_EQ(formatTimestamp(TimePoint{}), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(formatTimestamp(TimePoint{milliseconds{1741180029042}}), "2025-03-05T13:07:09.042Z");
  // Before 1970 the instant is rounded down, never towards 1970.
  EXPECT_EQ(formatTimestamp(TimePoint{milliseconds{-1}}), "1969-12-31T23:59:59.999Z");
  // Below the millisecond is dropped.
  EXPECT_EQ(
      formatTimestamp(TimePoint{milliseconds{1741180029042}} + std::chrono::microseconds{999}),
      "2025-03-05T13:07:09.042Z");
}

TEST(Timestamps, ReadBackAndAcceptOffsets) {
  for (const char* text :
       {"2025-03-05T13:07:09.042Z", "1999-12-31T23:59:59.999Z", "2024-02-29T00:00:00.000Z"}) {
    EXPECT_EQ(formatTimestamp(at(text)), text);
  }
  EXPECT_EQ(formatTimestamp(at("2025-03-05T13:07Z")), "2025-03-05T13:07:00.000Z");
  EXPECT_EQ(formatTimestamp(at("2025-03-05T13:07:09.5Z")), "2025-03-05T13:07:09.500Z");
  // Digits past the millisecond are cut.
  EXPECT_EQ(formatTimestamp(at("2025-03-05T13:07:09.123456Z")), "2025-03-05T13:07:09.123Z");
  // The offset is subtracted: 15:37 at +02:30 is 13:07 UTC, and 00:07 at -13:00 is 13:07 UTC.
  EXPECT_EQ(formatTimestamp(at("2025-03-05T15:37:09+02:30")), "2025-03-05T13:07:09.000Z");
  EXPECT_EQ(formatTimestamp(at("2025-03-05T00:07:09-13:00")), "2025-03-05T13:07:09.000Z");
  for (const char* text :
       {"", "2025-03-05", "2025-03-05T13", "2025-03-05T13:60Z", "2025-03-05T13:07:60Z",
        "2025-03-05T13:07+1", "2025-03-05t13:07Z", "2025-03-05T13:07:09.Z", "2025-03-05T13:07ZZ"}) {
    EXPECT_EQ(parseTimestamp(text), std::nullopt) << text;
  }
}

TEST(Clock, StampsAndTodayComeFromTheGivenClock) {
  // Dates follow the local zone while stamps stay in UTC, so the zone must be fixed, and tzset
  // makes the C library take it up.
  setenv("TZ", "Europe/Paris", 1);
  tzset();
  FixedClock clock(at("2025-03-31T21:59:59.999Z"));  // 23:59 in Paris
  EXPECT_EQ(nowTimestamp(clock), "2025-03-31T21:59:59.999Z");
  EXPECT_EQ(todayDate(clock), "2025-03-31");
  EXPECT_EQ(currentMonth(clock), "2025-03");
  clock.set(at("2025-03-31T22:00:00.000Z"));  // midnight in Paris, still March in UTC
  EXPECT_EQ(todayDate(clock), "2025-04-01");
  EXPECT_EQ(currentMonth(clock), "2025-04");
  const CreatedStamps stamps = createdStamps(clock);
  EXPECT_EQ(stamps.createdAt, "2025-03-31T22:00:00.000Z");
  EXPECT_EQ(stamps.updatedAt, stamps.createdAt);
}

TEST(Clock, SystemClockGivesTheCurrentInstant) {
  const SystemClock clock;
  const auto before = std::chrono::system_clock::now();
  const std::string now = nowTimestamp(clock);
  ASSERT_EQ(now.size(), 24u);
  const TimePoint read = at(now.c_str());
  // The text holds only milliseconds, so the earlier reading is rounded down too; otherwise it
  // could lie after the instant read back.
  EXPECT_LE(std::chrono::floor<milliseconds>(before), read);
  EXPECT_LE(read, std::chrono::system_clock::now());
}

}  // namespace
}  // namespace calepa
