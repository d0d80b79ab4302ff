#pragma once

// Calendar dates ("YYYY-MM-DD") and month keys ("YYYY-MM") are texts whose text
// order is their time order. A date is a day of the local calendar, with no time
// and no zone. The French display forms use the CLDR French month and weekday
// names, read once and shared by every call.
//
// Display functions given a text they cannot read give that text back
// unchanged, so a damaged date shows as typed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calepa {

// A day of the local calendar.
struct LocalDay {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to the length of the month
  friend bool operator==(const LocalDay&, const LocalDay&) = default;
};

// Reads exactly "YYYY-MM-DD". Gives nothing for any other shape, a month
// outside 1 to 12, or a day the month does not have (2025-02-30).
std::optional<LocalDay> parseIsoDate(std::string_view text);
// A date as a French user types it: day, month and year in that order,
// written straight through ("29122026", "291226") or separated by slashes,
// spaces, dots or hyphens ("29/12/2026", "1/2/26", "29 12 2026"); a two-digit
// year is in the 2000s. "YYYY-MM-DD" reads too. White space around is
// ignored. Nothing for any other text or a day the month does not have.
std::optional<LocalDay> parseTypedDate(std::string_view text);
// "YYYY-MM-DD", month and day padded to two digits.
std::string toIsoDate(const LocalDay& day);

// The month key of a date: its first seven characters.
std::string monthOf(std::string_view date);
// True when the date lies in the month (its first seven characters are the key).
bool isInMonth(std::string_view date, std::string_view month);

// The date of that day within the month, the day clamped into the month
// ("2025-02", 31 gives "2025-02-28"; 0 gives "2025-02-01"). Gives "" for a
// month key that does not read.
std::string dayInMonth(std::string_view month, int day);
// The last date of the month; "" for a month key that does not read.
std::string lastDayOfMonth(std::string_view month);
// The month key that many months later (negative: earlier), across year ends.
// A month key that does not read, or a result outside the years 0000 to 9999,
// gives the key back unchanged.
std::string shiftMonth(std::string_view month, int months);
// The date that many months later, the day clamped into the target month
// ("2024-01-31" + 1 gives "2024-02-29"). A date that does not read, or a
// result outside the years 0000 to 9999, gives the date back unchanged.
std::string addMonthsToDate(std::string_view date, int months);
// Whole days from the first date to the second (positive when the second is
// later); a change of daylight-saving time in between does not count. Nothing
// when either date does not read.
std::optional<int> daysBetween(std::string_view from, std::string_view to);

enum class RelativeDay { today, yesterday, dayBefore, tomorrow, month };
// Where the date lies against today's date; `month` for any other day and for
// a date that does not read.
RelativeDay relativeDay(std::string_view date, std::string_view today);

struct MonthGridCell {
  std::string date;
  bool inMonth = false;  // false for the neighbouring days completing a week
  friend bool operator==(const MonthGridCell&, const MonthGridCell&) = default;
};
// The month's weeks, Monday to Sunday, completed with the neighbouring days:
// 28, 35 or 42 cells. Empty for a month key that does not read.
std::vector<MonthGridCell> monthGrid(std::string_view month);

// "05/03/2025".
std::string formatShortDate(std::string_view date);
// "5 mars 2025", "1 févr. 2025".
std::string formatLongDate(std::string_view date);
// "mer. 5 mars".
std::string formatDayLabel(std::string_view date);
// "Mars 2025".
std::string formatMonthYear(std::string_view month);
// "Mars" when the month is in the reference month's year, else "Mars 2024".
std::string formatMonthLabel(std::string_view month, std::string_view referenceMonth);
// "Mars 25", "Janv. 26".
std::string formatMonthShort(std::string_view month);
// "Mars"; "Décembre 2024" when the reference date reads and is in another year.
std::string formatMonthOfDate(std::string_view date, std::string_view referenceDate);
// An ISO 8601 date-time shown in local time: "05/03/2025 à 14:07". A date-time
// without a zone is local time.
std::string formatDateTime(std::string_view timestamp);

}  // namespace calepa
