/*
 * Converts instants to UTC timestamp text and back, and derives the local calendar day and month
 * from a clock. The present comes in through the Clock argument, and SystemClock::now is where the
 * system's clock is read. Timestamps are written in UTC while todayDate and currentMonth go
 * through localDayOf, so around midnight the two can name different days. parseTimestamp leaves
 * the check of the calendar date to parseIsoDate.
 */
#include "core/clock.h"

#include <ctime>

#include "core/dates.h"

namespace calepa {
namespace {

namespace chr = std::chrono;

// The sign comes before the zeros and is not counted in the width: -5 at width 4 gives "-0005". A
// value wider than the width is written whole.
void appendPadded(std::string& out, long long value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out += '-';
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out += '0';
  out += digits;
}

// Reads `count` ASCII digits at `at`, or -1 when they are not all there.
int readDigits(std::string_view text, std::size_t at, std::size_t count) {
  // Lets parseTimestamp ask for digits beyond the end of a text cut short, such as one ending in
  // "13:07:".
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

LocalDay localDayOf(TimePoint instant) {
  const std::time_t seconds = chr::system_clock::to_time_t(chr::floor<chr::seconds>(instant));
  std::tm local{};
  localtime_r(&seconds, &local);
  // std::tm counts years from 1900 and months from 0, whereas LocalDay holds the calendar numbers.
  return LocalDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

TimePoint SystemClock::now() const { return chr::system_clock::now(); }

std::string formatTimestamp(TimePoint instant) {
  // Flooring keeps the time of day non-negative before 1970: one millisecond before the epoch
  // gives 23:59:59.999 on 1969-12-31.
  const auto milliseconds = chr::floor<chr::milliseconds>(instant);
  const auto days = chr::floor<chr::days>(milliseconds);
  const chr::year_month_day date{days};
  const chr::hh_mm_ss time{milliseconds - days};
  std::string out;
  out.reserve(24);
  appendPadded(out, static_cast<int>(date.year()), 4);
  out += '-';
  appendPadded(out, static_cast<unsigned>(date.month()), 2);
  out += '-';
  appendPadded(out, static_cast<unsigned>(date.day()), 2);
  out += 'T';
  appendPadded(out, time.hours().count(), 2);
  out += ':';
  appendPadded(out, time.minutes().count(), 2);
  out += ':';
  appendPadded(out, time.seconds().count(), 2);
  out += '.';
  appendPadded(out, time.subseconds().count(), 3);
  out += 'Z';
  return out;
}

std::optional<TimePoint> parseTimestamp(std::string_view text) {
  // Sixteen characters are the length of "YYYY-MM-DDTHH:MM", so the fixed positions read below
  // exist.
  if (text.size() < 16 || text[10] != 'T' || text[13] != ':') return std::nullopt;
  const auto day = parseIsoDate(text.substr(0, 10));
  const int hour = readDigits(text, 11, 2);
  const int minute = readDigits(text, 14, 2);
  if (!day || hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  std::size_t at = 16;
  int second = 0;
  int millisecond = 0;
  if (at < text.size() && text[at] == ':') {
    second = readDigits(text, at + 1, 2);
    if (second < 0 || second > 59) return std::nullopt;
    at += 3;
    if (at < text.size() && text[at] == '.') {
      const std::size_t start = ++at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // Digits past the milliseconds are dropped.
        if (at - start < 3) millisecond = millisecond * 10 + (text[at] - '0');
        ++at;
      }
      if (at == start) return std::nullopt;
      // Scales a short fraction to milliseconds: ".5" reads as 5, then becomes 500.
      for (std::size_t digits = at - start; digits < 3; ++digits) millisecond *= 10;
    }
  }
  const auto timeOfDay = chr::hours{hour} + chr::minutes{minute} + chr::seconds{second} +
                         chr::milliseconds{millisecond};
  const chr::sys_days date{chr::year_month_day{chr::year{day->year},
                                               chr::month{static_cast<unsigned>(day->month)},
                                               chr::day{static_cast<unsigned>(day->day)}}};
  // Must come before the zone tests, which read text[at].
  if (at == text.size()) {
    // No zone: the wall-clock time of the local zone.
    std::tm local{};
    local.tm_year = day->year - 1900;
    local.tm_mon = day->month - 1;
    local.tm_mday = day->day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value makes mktime work out whether daylight-saving time applies on that date.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    return chr::system_clock::from_time_t(seconds) + chr::milliseconds{millisecond};
  }
  if (text[at] == 'Z' && at + 1 == text.size()) return date + timeOfDay;
  if ((text[at] == '+' || text[at] == '-') && at + 6 == text.size() && text[at + 3] == ':') {
    const int offsetHours = readDigits(text, at + 1, 2);
    const int offsetMinutes = readDigits(text, at + 4, 2);
    if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59) {
      return std::nullopt;
    }
    const auto offset = chr::hours{offsetHours} + chr::minutes{offsetMinutes};
    // The offset is local time minus UTC, so it is removed to reach UTC: 13:00+02:00 is 11:00Z.
    return text[at] == '+' ? date + timeOfDay - offset : date + timeOfDay + offset;
  }
  return std::nullopt;
}

std::string nowTimestamp(const Clock& clock) { return formatTimestamp(clock.now()); }

CreatedStamps createdStamps(const Clock& clock) {
  // Read once, so both stamps are equal even if the clock moves on.
  std::string now = nowTimestamp(clock);
  return CreatedStamps{now, now};
}

std::string todayDate(const Clock& clock) { return toIsoDate(localDayOf(clock.now())); }

std::string currentMonth(const Clock& clock) { return todayDate(clock).substr(0, 7); }

}  // namespace calepa
