#pragma once

// Backups of the linked file: which copies the rotation keeps, and how the
// settings screen shows them. Pure functions; the copies themselves are
// written and read by the storage layer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace calepa {

enum class BackupKind : std::uint8_t {
  Daily,   // the day's copy of the linked file
  Before,  // taken just before another file or a backup replaced the document
};

// What the name of a backup file tells: when it was taken, in local time.
struct BackupStamp {
  std::string day;   // "YYYY-MM-DD"
  std::string time;  // "HH:MM:SS"
  BackupKind kind = BackupKind::Daily;
  // The copy's number in its document's sequence of copies: later copies
  // have greater numbers. 0 for a copy of the older form, which has none.
  std::uint64_t sequence = 0;
  // The stem of the document the copy was taken of ("calepa" in the older form).
  std::string document;
};

// How many copies taken before a replacement are kept at least, newest first.
inline constexpr std::size_t kKeptBeforeCopies = 3;

// Which backups the rotation keeps on `today` (one flag per stamp, in the
// order given): the newest daily copy of each of the last 7 days (today
// included), the newest daily copy of each of the last 5 weeks (Monday to
// Sunday, this week included), every copy taken before a replacement in
// those 5 weeks, and the newest of those copies in any case. Copies with
// numbers are ordered by them, the others by their date and time. A copy dated after today (the
// clock was set back) is kept: it cannot be placed, and deleting it could lose the newest data.
std::vector<bool> backupsToKeep(std::span<const BackupStamp> stamps, std::string_view today);

// One backup as the settings screen lists it.
struct BackupFacts {
  std::string name;  // the file's name in the backups folder
  BackupStamp stamp;
  std::uintmax_t size = 0;  // bytes
  // The number of operations of the document; nothing when the copy does not
  // read as a document.
  std::optional<std::size_t> operations;
};

struct BackupRow {
  std::string name;
  std::string date;        // "5 mars 2026"
  std::string time;        // "14:07"
  std::string operations;  // "1 234 opérations"; empty when unreadable
  std::string size;        // "2,4 Mo"
  bool readable = false;
  BackupKind kind = BackupKind::Daily;
};

// "812 octets", "12 Ko", "2,4 Mo": decimal units, one decimal under 10.
std::string formatFileSize(std::uintmax_t bytes);
BackupRow backupRow(const BackupFacts& facts);
// The undo label of a restore: "restauration de la sauvegarde du 5 mars 2026
// à 14:07".
std::string restoreLabel(const BackupStamp& stamp);

// The backups card: { "backups": [{ "name", "date", "time", "operations",
// "size", "readable", "before" }] in the order given, "document": the linked
// file's name whose backups these are, or null for the document kept by the
// program }.
Json backupsView(std::span<const BackupFacts> backups, const std::optional<std::string>& document);

}  // namespace calepa
