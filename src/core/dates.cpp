/*
 * Reads, calculates with and formats calendar dates and month keys that callers hold as text. Text
 * is parsed strictly into a LocalDay or YearMonth, the arithmetic runs on integers (day numbers
 * for distances and the month grid, a count of months for shifts), and padded text is written
 * back. Text that fails to parse never reaches the calendar arithmetic. The French forms draw on
 * one table of names, built on first use and unchanged afterwards. Only formatDateTime deals with
 * an instant and the local time zone.
 */
#include "core/dates.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <array>
#include <chrono>
#include <ctime>
#include <utility>

#include "core/clock.h"

namespace calepa {
namespace {

namespace chr = std::chrono;

// The French names shown in dates, read once from the CLDR data of ICU.
struct FrenchNames {
  // Month arrays are indexed by month minus 1, and the weekday array by the result of
  // weekdayFromMonday.
  std::array<std::string, 12> longMonths;          // "mars"
  std::array<std::string, 12> capitalLongMonths;   // "Mars"
  std::array<std::string, 12> shortMonths;         // "févr."
  std::array<std::string, 12> capitalShortMonths;  // "Févr."
  std::array<std::string, 7> shortWeekdays;        // "lun." first, "dim." last
};

// Used only if the installed ICU data lacks the French names, so that dates
// still show in French rather than not at all.
constexpr std::array<const char*, 12> kLongMonths = {
    "janvier", "février", "mars",      "avril",   "mai",      "juin",
    "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
constexpr std::array<const char*, 12> kShortMonths = {"janv.", "févr.", "mars",  "avr.",
                                                      "mai",   "juin",  "juil.", "août",
                                                      "sept.", "oct.",  "nov.",  "déc."};
constexpr std::array<const char*, 7> kShortWeekdays = {"lun.", "mar.", "mer.", "jeu.",
                                                       "ven.", "sam.", "dim."};

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// The name with its first character in French upper case ("août" -> "Août").
std::string capitalised(const std::string& name) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
  if (text.isEmpty()) return name;
  // The first character may take one or two UTF-16 units. Measuring it by code point keeps a
  // surrogate pair whole.
  const int32_t firstLength = U16_LENGTH(text.char32At(0));
  icu::UnicodeString first(text, 0, firstLength);
  first.toUpper(icu::Locale::getFrench());
  // ICU cuts the oversized length down to what is left of the text, so this appends the rest of
  // the name as it stands.
  return toUtf8(first.append(text, firstLength, INT32_MAX));
}

FrenchNames loadFrenchNames() {
  FrenchNames names;
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateFormatSymbols symbols(icu::Locale("fr", "FR"), status);
  int32_t longCount = 0;
  int32_t shortCount = 0;
  int32_t weekdayCount = 0;
  // These pointers refer to arrays owned by symbols, so the names must be copied into strings
  // before this function returns.
  const icu::UnicodeString* longMonths = nullptr;
  const icu::UnicodeString* shortMonths = nullptr;
  const icu::UnicodeString* weekdays = nullptr;
  if (U_SUCCESS(status)) {
    using Symbols = icu::DateFormatSymbols;
    longMonths = symbols.getMonths(longCount, Symbols::FORMAT, Symbols::WIDE);
    shortMonths = symbols.getMonths(shortCount, Symbols::FORMAT, Symbols::ABBREVIATED);
    // ICU numbers weekdays from UCAL_SUNDAY = 1, index 0 being unused.
    weekdays = symbols.getWeekdays(weekdayCount, Symbols::FORMAT, Symbols::ABBREVIATED);
  }
  // Eight weekday entries are needed because index 0 is unused. The choice is all or nothing: ICU
  // and built-in names never mix, and the pointers, null after a failure, are not indexed unless
  // every count suffices.
  const bool complete =
      U_SUCCESS(status) && longCount >= 12 && shortCount >= 12 && weekdayCount >= 8;
  for (std::size_t m = 0; m < 12; ++m) {
    names.longMonths[m] = complete ? toUtf8(longMonths[m]) : kLongMonths[m];
    names.shortMonths[m] = complete ? toUtf8(shortMonths[m]) : kShortMonths[m];
    names.capitalLongMonths[m] = capitalised(names.longMonths[m]);
    names.capitalShortMonths[m] = capitalised(names.shortMonths[m]);
  }
  for (std::size_t d = 0; d < 7; ++d) {
    // Monday first: ICU's index 2 is Monday, index 1 Sunday.
    names.shortWeekdays[d] = complete ? toUtf8(weekdays[d == 6 ? 1 : d + 2]) : kShortWeekdays[d];
  }
  return names;
}

const FrenchNames& frenchNames() {
  // A local static is initialised once even when several threads arrive together, and the returned
  // reference stays good for later calls.
  static const FrenchNames names = loadFrenchNames();
  return names;
}

// Reads `count` ASCII digits at `at`, or -1.
int readDigits(std::string_view text, std::size_t at, std::size_t count) {
  // The range is not checked here: callers make sure that at + count lies within the text. They
  // ask for at most four digits, so value cannot overflow, and since no sign is accepted, -1
  // cannot be mistaken for a number.
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

struct YearMonth {
  int year;
  int month;
};

// Reads exactly "YYYY-MM" with a month from 1 to 12.
std::optional<YearMonth> parseMonthKey(std::string_view text) {
  if (text.size() != 7 || text[4] != '-') return std::nullopt;
  const int year = readDigits(text, 0, 4);
  const int month = readDigits(text, 5, 2);
  // A failed read gives -1, which the lower bound on month also catches. Year 0000 is accepted.
  if (year < 0 || month < 1 || month > 12) return std::nullopt;
  return YearMonth{year, month};
}

int daysInMonth(int year, int month) {
  // The month must already be within 1 to 12. Leap years follow the Gregorian rule: February gives
  // 29 for 2024 and 28 for 2025.
  const chr::year_month_day_last last{
      chr::year{year}, chr::month_day_last{chr::month{static_cast<unsigned>(month)}}};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

// Days since 1970-01-01 of a calendar day. Whole calendar days are counted
// directly, so a change of daylight-saving time (a 23- or 25-hour local day)
// never makes a fraction of a day.
int dayNumber(const LocalDay& day) {
  // 1970-01-01 gives 0 and 2025-03-05 gives 20152. The day must exist in its month, which
  // parseIsoDate has checked for dates read from text.
  const chr::sys_days days{chr::year_month_day{chr::year{day.year},
                                               chr::month{static_cast<unsigned>(day.month)},
                                               chr::day{static_cast<unsigned>(day.day)}}};
  return days.time_since_epoch().count();
}

LocalDay fromDayNumber(int number) {
  const chr::year_month_day date{chr::sys_days{chr::days{number}}};
  return LocalDay{static_cast<int>(date.year()),
                  static_cast<int>(static_cast<unsigned>(date.month())),
                  static_cast<int>(static_cast<unsigned>(date.day()))};
}

// Monday = 0 ... Sunday = 6.
int weekdayFromMonday(const LocalDay& day) {
  const chr::weekday weekday{chr::sys_days{chr::days{dayNumber(day)}}};
  // The ISO encoding runs from Monday = 1 to Sunday = 7. 2025-03-05 is a Wednesday, so 3 becomes
  // 2, the index of "mer.".
  return static_cast<int>(weekday.iso_encoding()) - 1;
}

void appendPadded(std::string& out, int value, int width) {
  char digits[12];
  int count = 0;
  // Negating as unsigned is defined even for the lowest int, whose magnitude does not fit in an
  // int.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  // Digits come out lowest first and are copied in reverse below. The loop runs at least once, so
  // 0 still yields a digit. Width is a minimum that leaves out the sign: 5 at width 2 gives "05",
  // and a longer number is not cut.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) out += '-';
  for (int i = count; i < width; ++i) out += '0';
  while (count > 0) out += digits[--count];
}

std::string monthKey(int year, int month) {
  std::string out;
  out.reserve(7);
  appendPadded(out, year, 4);
  out += '-';
  appendPadded(out, month, 2);
  return out;
}

}  // namespace

std::optional<LocalDay> parseIsoDate(std::string_view text) {
  // The length is tested first, which makes the fixed positions read here and below valid. The
  // first hyphen is checked by parseMonthKey.
  if (text.size() != 10 || text[7] != '-') return std::nullopt;
  const auto month = parseMonthKey(text.substr(0, 7));
  const int day = readDigits(text, 8, 2);
  // A day the month does not have (2025-02-30) is refused rather than carried
  // into the next month: such a text is damaged, and showing it as typed is
  // better than silently showing another date.
  if (!month || day < 1 || day > daysInMonth(month->year, month->month)) return std::nullopt;
  return LocalDay{month->year, month->month, day};
}

std::optional<LocalDay> parseTypedDate(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // The ISO form has to be tried first: split into runs, "2025-03-05" has four digits where the
  // day is expected and would be refused.
  if (const auto iso = parseIsoDate(text)) return iso;
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const auto isSeparator = [](char c) { return c == '/' || c == ' ' || c == '.' || c == '-'; };
  // The runs of digits, as (start, length); separators may repeat ("29  12").
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t at = 0; at < text.size();) {
    if (isSeparator(text[at])) {
      ++at;
      continue;
    }
    // One character that is neither digit nor separator refuses the whole text, so month names do
    // not read.
    if (!isDigit(text[at])) return std::nullopt;
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    runs.emplace_back(start, at - start);
  }
  int day = 0;
  int month = 0;
  int year = 0;
  std::size_t yearDigits = 0;
  // Without separators, position alone tells the parts apart, so day and month need two digits
  // each. "291226" gives day 29, month 12 and a two-digit year 26, which becomes 2026 below.
  if (runs.size() == 1 && (runs[0].second == 8 || runs[0].second == 6)) {
    const std::size_t start = runs[0].first;
    day = readDigits(text, start, 2);
    month = readDigits(text, start + 2, 2);
    yearDigits = runs[0].second - 4;
    year = readDigits(text, start + 4, yearDigits);
  } else if (runs.size() == 3 && runs[0].second <= 2 && runs[1].second <= 2 &&
             (runs[2].second == 4 || runs[2].second == 2)) {
    // Separators mark where each part ends, so one digit is enough for day or month: "1/2/26" is 1
    // February 2026.
    day = readDigits(text, runs[0].first, runs[0].second);
    month = readDigits(text, runs[1].first, runs[1].second);
    yearDigits = runs[2].second;
    year = readDigits(text, runs[2].first, yearDigits);
  } else {
    return std::nullopt;
  }
  // The number of digits typed decides, not the value: "29/12/26" is in 2026, while "29/12/0026"
  // stays in year 26.
  if (yearDigits == 2) year += 2000;
  // The month is tested before daysInMonth is called, since that function needs a valid one.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  return LocalDay{year, month, day};
}

std::string toIsoDate(const LocalDay& day) {
  std::string out = monthKey(day.year, day.month);
  out += '-';
  appendPadded(out, day.day, 2);
  return out;
}

// Nothing is parsed here: a text shorter than seven characters comes back whole.
std::string monthOf(std::string_view date) { return std::string(date.substr(0, 7)); }

bool isInMonth(std::string_view date, std::string_view month) { return date.substr(0, 7) == month; }

std::string dayInMonth(std::string_view month, int day) {
  const auto key = parseMonthKey(month);
  if (!key) return {};
  const int last = daysInMonth(key->year, key->month);
  // The day is clamped before toIsoDate, which formats its fields without checking them.
  return toIsoDate(LocalDay{key->year, key->month, day < 1 ? 1 : day > last ? last : day});
}

// No month is longer than 31 days, so the clamp always lands on the last one: "2025-04" gives
// "2025-04-30".
std::string lastDayOfMonth(std::string_view month) { return dayInMonth(month, 31); }

namespace {
// The year and month `months` after the given ones, or nothing when the result
// leaves the four-digit years.
std::optional<YearMonth> shifted(YearMonth from, int months) {
  // Months are counted from January of year 0. For 2025-11 plus 3, the index is 24300 + 10 + 3 =
  // 24313, which divides into year 2026 and remainder 1, so 2026-02. The wide type keeps the sum
  // from overflowing for any int shift.
  const long long index = static_cast<long long>(from.year) * 12 + (from.month - 1) + months;
  // Negative indexes must go before the division, which rounds towards zero and would give a wrong
  // year and month.
  if (index < 0 || index >= 10000LL * 12) return std::nullopt;
  return YearMonth{static_cast<int>(index / 12), static_cast<int>(index % 12) + 1};
}
}  // namespace

std::string shiftMonth(std::string_view month, int months) {
  const auto key = parseMonthKey(month);
  const auto target = key ? shifted(*key, months) : std::nullopt;
  if (!target) return std::string(month);
  return monthKey(target->year, target->month);
}

std::string addMonthsToDate(std::string_view date, int months) {
  const auto day = parseIsoDate(date);
  const auto target = day ? shifted(YearMonth{day->year, day->month}, months) : std::nullopt;
  if (!target) return std::string(date);
  // Clamping forgets the original day. From 2025-01-31, two steps of one month end on 2025-03-28,
  // while one step of two months gives 2025-03-31.
  const int last = daysInMonth(target->year, target->month);
  return toIsoDate(LocalDay{target->year, target->month, day->day > last ? last : day->day});
}

std::optional<int> daysBetween(std::string_view from, std::string_view to) {
  const auto first = parseIsoDate(from);
  const auto second = parseIsoDate(to);
  if (!first || !second) return std::nullopt;
  return dayNumber(*second) - dayNumber(*first);
}

RelativeDay relativeDay(std::string_view date, std::string_view today) {
  // The date comes first, so past days count as positive: yesterday is 1 and tomorrow is -1.
  const auto days = daysBetween(date, today);
  if (!days) return RelativeDay::month;
  switch (*days) {
    case 0:
      return RelativeDay::today;
    case 1:
      return RelativeDay::yesterday;
    case 2:
      return RelativeDay::dayBefore;
    case -1:
      return RelativeDay::tomorrow;
    default:
      return RelativeDay::month;
  }
}

std::vector<MonthGridCell> monthGrid(std::string_view month) {
  const auto key = parseMonthKey(month);
  // Year 0000 reads as a key but gets no grid. Its first week would begin in the year before,
  // which "YYYY-MM-DD" cannot express.
  if (!key || key->year == 0) return {};
  const LocalDay first{key->year, key->month, 1};
  const int firstNumber = dayNumber(first);
  const int leading = weekdayFromMonday(first);
  const int length = daysInMonth(key->year, key->month);
  // Rounds up to whole weeks. March 2025 starts on a Saturday, so 5 leading days and 31 days make
  // 36, rounded up to 42 cells.
  const int total = (leading + length + 6) / 7 * 7;
  std::vector<MonthGridCell> cells;
  cells.reserve(static_cast<std::size_t>(total));
  for (int i = 0; i < total; ++i) {
    // The offset counts from the first of the month and is negative for leading cells. In March
    // 2025 the first cell has offset -5, and the day number carries it back to 2025-02-24.
    const int offset = i - leading;
    cells.push_back(MonthGridCell{toIsoDate(fromDayNumber(firstNumber + offset)),
                                  offset >= 0 && offset < length});
  }
  return cells;
}

std::string formatShortDate(std::string_view date) {
  const auto day = parseIsoDate(date);
  if (!day) return std::string(date);
  std::string out;
  out.reserve(10);
  appendPadded(out, day->day, 2);
  out += '/';
  appendPadded(out, day->month, 2);
  out += '/';
  appendPadded(out, day->year, 4);
  return out;
}

std::string formatLongDate(std::string_view date) {
  const auto day = parseIsoDate(date);
  if (!day) return std::string(date);
  // The day is left unpadded here, unlike in formatShortDate.
  std::string out = std::to_string(day->day);
  out += ' ';
  out += frenchNames().shortMonths[static_cast<std::size_t>(day->month - 1)];
  out += ' ';
  appendPadded(out, day->year, 4);
  return out;
}

std::string formatDayLabel(std::string_view date) {
  const auto day = parseIsoDate(date);
  if (!day) return std::string(date);
  const FrenchNames& names = frenchNames();
  // Assembled from the names rather than a locale pattern, so there is no
  // comma after the weekday.
  std::string out = names.shortWeekdays[static_cast<std::size_t>(weekdayFromMonday(*day))];
  out += ' ';
  appendPadded(out, day->day, 1);
  out += ' ';
  out += names.shortMonths[static_cast<std::size_t>(day->month - 1)];
  return out;
}

std::string formatMonthYear(std::string_view month) {
  const auto key = parseMonthKey(month);
  if (!key) return std::string(month);
  std::string out = frenchNames().capitalLongMonths[static_cast<std::size_t>(key->month - 1)];
  out += ' ';
  appendPadded(out, key->year, 4);
  return out;
}

std::string formatMonthLabel(std::string_view month, std::string_view referenceMonth) {
  const auto key = parseMonthKey(month);
  if (!key) return std::string(month);
  // Only the first four characters are compared and the reference is not parsed, so an empty or
  // damaged reference makes the year appear.
  if (month.substr(0, 4) != referenceMonth.substr(0, 4)) return formatMonthYear(month);
  return frenchNames().capitalLongMonths[static_cast<std::size_t>(key->month - 1)];
}

std::string formatMonthShort(std::string_view month) {
  const auto key = parseMonthKey(month);
  if (!key) return std::string(month);
  std::string out = frenchNames().capitalShortMonths[static_cast<std::size_t>(key->month - 1)];
  out += ' ';
  // Padding keeps the zero of years such as 2005, shown as "05". Years a century apart look the
  // same in this form.
  appendPadded(out, key->year % 100, 2);
  return out;
}

std::string formatMonthOfDate(std::string_view date, std::string_view referenceDate) {
  const auto day = parseIsoDate(date);
  if (!day) return std::string(date);
  std::string out = frenchNames().capitalLongMonths[static_cast<std::size_t>(day->month - 1)];
  const auto reference = parseIsoDate(referenceDate);
  // A reference that does not read leaves the year out, the opposite of formatMonthLabel.
  if (reference && reference->year != day->year) {
    out += ' ';
    appendPadded(out, day->year, 4);
  }
  return out;
}

std::string formatDateTime(std::string_view timestamp) {
  const auto instant = parseTimestamp(timestamp);
  if (!instant) return std::string(timestamp);
  // Rounding down rather than towards zero matters before 1970: half a second before the epoch
  // belongs to second -1, not 0.
  const std::time_t seconds = chr::system_clock::to_time_t(chr::floor<chr::seconds>(*instant));
  std::tm local{};
  // localtime_r fills the caller's own structure, so threads share no result buffer. It gives null
  // when the year cannot be represented, and the text is then returned as it came.
  if (localtime_r(&seconds, &local) == nullptr) return std::string(timestamp);
  std::string out;
  out.reserve(20);
  appendPadded(out, local.tm_mday, 2);
  out += '/';
  // The tm structure counts months from 0 and years from 1900, hence the two corrections.
  appendPadded(out, local.tm_mon + 1, 2);
  out += '/';
  appendPadded(out, local.tm_year + 1900, 4);
  // The escapes are the UTF-8 bytes of "à". The space after them also ends the last escape, which
  // would otherwise absorb a following hexadecimal digit.
  out += " \xC3\xA0 ";
  appendPadded(out, local.tm_hour, 2);
  out += ':';
  appendPadded(out, local.tm_min, 2);
  return out;
}

}  // namespace calepa
