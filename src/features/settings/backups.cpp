/*
 * Decides which backup copies survive a rotation and turns the facts about copies into the texts
 * of the settings screen. The rotation sorts copies by kind: daily ones compete for a place per
 * day and per week, while those taken before a replacement are kept by age or by rank. A copy
 * needs only one of these reasons to be kept. The display side formats each copy into a row, then
 * the rows into JSON, in the order received.
 */
#include "features/settings/backups.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/dates.h"
#include "core/texts.h"

namespace calepa {

namespace {

// 1970-01-05 was a Monday.
constexpr std::string_view kMonday = "1970-01-05";

// The Monday that starts the week of the date, as a day number; nothing when
// the date does not read.
std::optional<int> weekOf(std::string_view day) {
  // The remainder is brought into 0 to 6 even before 1970, where % gives negative results. For
  // 1970-01-04 the number is -1, the weekday 6 (Sunday) and the week -7, the Monday before.
  const std::optional<int> number = daysBetween(kMonday, day);
  if (!number) return std::nullopt;
  const int weekday = ((*number % 7) + 7) % 7;
  return *number - weekday;
}

// Later stamps compare greater.
bool earlier(const BackupStamp& a, const BackupStamp& b) {
  // Numbers decide only when both copies have one; otherwise the day and then the time do. Both
  // are texts of fixed width with the largest unit first, so comparing them as text follows the
  // calendar.
  if (a.sequence != 0 && b.sequence != 0) return a.sequence < b.sequence;
  return a.day != b.day ? a.day < b.day : a.time < b.time;
}

// Digits grouped by three with no-break spaces: "1 234".
std::string groupDigits(std::uintmax_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes in wherever the digits left are a multiple of three: for "1234" that is at
    // index 1. The test on i keeps "123" from starting with a space.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += "\u00a0";
    out += digits[i];
  }
  return out;
}

}  // namespace

std::vector<bool> backupsToKeep(std::span<const BackupStamp> stamps, std::string_view today) {
  std::vector<bool> keep(stamps.size(), false);
  const std::optional<int> todayWeek = weekOf(today);
  // For each day and each week, the index of its newest daily copy.
  std::map<std::string, std::size_t> newestOfDay;
  std::map<int, std::size_t> newestOfWeek;
  std::vector<std::size_t> before;
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    const BackupStamp& stamp = stamps[i];
    const std::optional<int> age = daysBetween(stamp.day, today);
    // A copy whose date does not read is not ours to judge; a future one is
    // kept (see the header).
    if (!age || *age < 0) {
      keep[i] = true;
      continue;
    }
    if (stamp.kind == BackupKind::Before) {
      before.push_back(i);
      const std::optional<int> week = weekOf(stamp.day);
      // Both week numbers are Mondays, so their difference is a multiple of 7. A copy from 28 days
      // before this Monday gives 4 and is kept; one from 35 days before gives 5 and must rely on
      // the count below.
      if (week && todayWeek && (*todayWeek - *week) / 7 < 5) keep[i] = true;
      continue;
    }
    // Ages 0 to 6 are the last seven days. The same copy may also compete for its week below,
    // since the two maps are independent.
    if (*age < 7) {
      auto [it, inserted] = newestOfDay.try_emplace(stamp.day, i);
      // The place goes to the later copy whatever the order of the stamps. When neither is
      // earlier, the first one met stays.
      if (!inserted && earlier(stamps[it->second], stamp)) it->second = i;
    }
    const std::optional<int> week = weekOf(stamp.day);
    if (week && todayWeek && (*todayWeek - *week) / 7 < 5) {
      auto [it, inserted] = newestOfWeek.try_emplace(*week, i);
      if (!inserted && earlier(stamps[it->second], stamp)) it->second = i;
    }
  }
  for (const auto& [day, index] : newestOfDay) keep[index] = true;
  for (const auto& [week, index] : newestOfWeek) keep[index] = true;
  // Sorted newest first, hence the swapped arguments, so the loop below keeps the latest ones
  // however old they are. Those already kept for their week count among them.
  std::sort(before.begin(), before.end(),
            [&](std::size_t a, std::size_t b) { return earlier(stamps[b], stamps[a]); });
  for (std::size_t i = 0; i < before.size() && i < kKeptBeforeCopies; ++i) keep[before[i]] = true;
  return keep;
}

std::string formatFileSize(std::uintmax_t bytes) {
  if (bytes < 1000) return groupDigits(bytes) + "\u00a0octets";
  const char* units[] = {"Ko", "Mo", "Go", "To"};
  double value = static_cast<double>(bytes) / 1000.0;
  std::size_t unit = 0;
  // Stops at the last unit, so a huge size gets more digits instead of an index past the array.
  while (value >= 999.95 && unit + 1 < std::size(units)) {
    value /= 1000.0;
    ++unit;
  }
  // The limit is 9.95 because one decimal would round that to 10,0. So 2400000 bytes give "2,4
  // Mo", and 9960 bytes give "10 Ko".
  if (value < 9.95) {
    // One decimal, written with a comma.
    const auto tenths = static_cast<std::uintmax_t>(std::llround(value * 10.0));
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + "\u00a0" + units[unit];
  }
  return groupDigits(static_cast<std::uintmax_t>(std::llround(value))) + "\u00a0" + units[unit];
}

BackupRow backupRow(const BackupFacts& facts) {
  BackupRow row;
  row.name = facts.name;
  row.date = formatLongDate(facts.stamp.day);
  // Cuts the seconds: "14:07:32" becomes "14:07".
  row.time = facts.stamp.time.substr(0, 5);
  row.size = formatFileSize(facts.size);
  row.readable = facts.operations.has_value();
  row.kind = facts.stamp.kind;
  if (facts.operations) {
    row.operations =
        // French takes the singular for 0 and 1.
        translate(*facts.operations <= 1 ? "backups.operationsOne" : "backups.operations",
                  {{"count", groupDigits(*facts.operations)}});
  }
  return row;
}

std::string restoreLabel(const BackupStamp& stamp) {
  return translate("backups.restoreLabel",
                   {{"date", formatLongDate(stamp.day)}, {"time", stamp.time.substr(0, 5)}});
}

// Passes an unreadable copy on as a row too, with `readable` false and no operations text, so the
// list never hides a copy.
Json backupsView(std::span<const BackupFacts> backups, const std::optional<std::string>& document) {
  JsonArray rows;
  for (const BackupFacts& facts : backups) {
    const BackupRow row = backupRow(facts);
    rows.emplace_back(JsonObject{
        {"name", row.name},
        {"date", row.date},
        {"time", row.time},
        {"operations", row.operations},
        {"size", row.size},
        {"readable", row.readable},
        {"before", row.kind == BackupKind::Before},
    });
  }
  return Json(JsonObject{
      {"backups", Json(std::move(rows))},
      {"document", document ? Json(*document) : Json()},
  });
}

}  // namespace calepa
