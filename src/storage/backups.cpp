/*
 * Writes copies of the document as dated files in one folder, lists them and reads them back. A
 * copy's day, time and kind live only in its file name: take() composes the name and
 * parseBackupName() recognises it for the daily check, the rotation, the list and the read, so the
 * two must change together. Each copy taken ends in a rotation that deletes what backupsToKeep
 * lets go. mutex_ guards the remembered day and the cached counts and is held while a copy is
 * written and rotated, whereas documents are serialised and parsed outside it.
 */
#include "storage/backups.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/clock.h"
#include "core/dates.h"
#include "features/document/document.h"
#include "storage/files.h"
#include "storage/result.h"

namespace calepa {

namespace {

constexpr std::string_view kPrefix = "calepa-";
constexpr std::string_view kExtension = ".calepa";

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "YYYY-MM-DD" and "HH:MM:SS" of the instant in local time.
std::pair<std::string, std::string> localStamp(TimePoint instant) {
  // localtime_r fills the caller's own struct; localtime would share one buffer between threads.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Three ints of at most 11 characters, two separators and the terminator make 36, so 48 bytes
  // never truncate.
  char day[48];
  char time[48];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return {day, time};
}

// Creates one level only, so the parent must exist. A folder already there is accepted and keeps
// its own mode.
void makeFolder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw StorageError(folder.string() + ": " + std::strerror(errno));
  }
}

}  // namespace

std::optional<BackupStamp> parseBackupName(std::string_view name) {
  // calepa-YYYY-MM-DD-HHMMSS-KIND[-N].calepa
  if (!name.starts_with(kPrefix) || !name.ends_with(kExtension)) return std::nullopt;
  // The prefix holds no '.', so it cannot overlap the extension, and remove_suffix never takes
  // more than is left.
  std::string_view rest = name.substr(kPrefix.size());
  rest.remove_suffix(kExtension.size());
  // For "2026-03-05-140709-jour" the day fills 0 to 9, the time 11 to 16 and the kind starts at
  // 18. The size test comes first, so that rest[17] exists; a rest of exactly 18 has an empty
  // kind, refused below.
  if (rest.size() < 18 || rest[10] != '-' || rest[17] != '-') return std::nullopt;
  const std::string_view day = rest.substr(0, 10);
  const std::string_view time = rest.substr(11, 6);
  if (!parseIsoDate(day) || !allDigits(time)) return std::nullopt;
  std::string_view kind = rest.substr(18);
  if (const std::size_t dash = kind.find('-'); dash != std::string_view::npos) {
    const std::string_view number = kind.substr(dash + 1);
    // allDigits refuses an empty number, which makes number[0] valid. Four digits match the
    // highest number take() gives, 9999.
    if (!allDigits(number) || number.size() > 4 || number[0] == '0') return std::nullopt;
    kind = kind.substr(0, dash);
  }
  BackupStamp stamp;
  if (kind == "jour") {
    stamp.kind = BackupKind::Daily;
  } else if (kind == "avant") {
    stamp.kind = BackupKind::Before;
  } else {
    return std::nullopt;
  }
  stamp.day = std::string(day);
  stamp.time = std::string(time.substr(0, 2)) + ":" + std::string(time.substr(2, 2)) + ":" +
               std::string(time.substr(4, 2));
  const int hours = (time[0] - '0') * 10 + (time[1] - '0');
  const int minutes = (time[2] - '0') * 10 + (time[3] - '0');
  const int secs = (time[4] - '0') * 10 + (time[5] - '0');
  // 60 seconds is let through because tm_sec can be 60 in a leap second.
  if (hours > 23 || minutes > 59 || secs > 60) return std::nullopt;
  return stamp;
}

Backups::Backups(std::filesystem::path folder, const Clock& clock)
    : folder_(std::move(folder)), clock_(clock) {}

// The remembered day answers first, then the folder, which also knows a copy taken by an earlier
// run. The lock is released before take(), which locks the same non-recursive mutex itself.
void Backups::takeDaily(const AppData& document) {
  const auto [day, time] = localStamp(clock_.now());
  {
    std::lock_guard lock(mutex_);
    if (dailyDay_ == day) return;
  }
  // Names only: reading the copies would cost a parse of each at start.
  std::error_code error;
  // With the error code, a folder not yet created gives an empty loop instead of a throw, and the
  // first copy goes ahead.
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::optional<BackupStamp> stamp = parseBackupName(entry.path().filename().string());
    if (stamp && stamp->kind == BackupKind::Daily && stamp->day == day) {
      std::lock_guard lock(mutex_);
      dailyDay_ = day;
      return;
    }
  }
  take(document, BackupKind::Daily, day, time);
  std::lock_guard lock(mutex_);
  // Reached only when take() did not throw, so after a failed copy the next call tries again.
  dailyDay_ = day;
}

void Backups::takeBefore(const AppData& document) {
  const auto [day, time] = localStamp(clock_.now());
  take(document, BackupKind::Before, day, time);
}

void Backups::take(const AppData& document, BackupKind kind, std::string_view day,
                   std::string_view time) {
  // Serialised before the lock and before the folder is touched: a failure here leaves nothing
  // behind, and other threads do not wait for it.
  const std::string bytes = serialiseDocument(document);
  std::lock_guard lock(mutex_);
  makeFolder(folder_);
  std::string base = std::string(kPrefix) + std::string(day) + "-" +
                     std::string(time.substr(0, 2)) + std::string(time.substr(3, 2)) +
                     std::string(time.substr(6, 2)) +
                     (kind == BackupKind::Daily ? "-jour" : "-avant");
  // A copy is never replaced: two copies in the same second get numbers.
  std::filesystem::path file = folder_ / (base + std::string(kExtension));
  std::error_code ignored;
  // The second copy of a second ends in "-2". The search and the write share one hold of mutex_,
  // so two threads using this object cannot settle on the same free name.
  for (int n = 2; std::filesystem::exists(file, ignored) && n < 10000; ++n) {
    file = folder_ / (base + "-" + std::to_string(n) + std::string(kExtension));
  }
  writeFileAtomically(file, bytes);
  // Runs after the write, so the new copy counts in the rotation and a write that throws deletes
  // nothing.
  rotateLocked(day);
}

// names and stamps grow together, so keep[i] speaks of names[i]. A file whose name does not parse
// never enters them and is therefore never deleted.
void Backups::rotateLocked(std::string_view today) {
  std::vector<std::string> names;
  std::vector<BackupStamp> stamps;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    std::string name = entry.path().filename().string();
    if (auto stamp = parseBackupName(name)) {
      names.push_back(std::move(name));
      stamps.push_back(std::move(*stamp));
    }
  }
  const std::vector<bool> keep = backupsToKeep(stamps, today);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (keep[i]) continue;
    std::error_code ignored;
    // A copy that cannot be removed stays and is considered again at the next rotation.
    std::filesystem::remove(folder_ / names[i], ignored);
    cache_.erase(names[i]);
  }
}

std::vector<BackupFacts> Backups::list() const {
  std::vector<BackupFacts> backups;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    std::string name = entry.path().filename().string();
    std::optional<BackupStamp> stamp = parseBackupName(name);
    std::error_code ignored;
    if (!stamp || !entry.is_regular_file(ignored)) continue;
    BackupFacts facts;
    facts.name = std::move(name);
    facts.stamp = std::move(*stamp);
    facts.size = entry.file_size(ignored);
    const auto written = entry.last_write_time(ignored);
    {
      // Held only for the lookup, so that parsing a large copy does not hold back a save that
      // takes one. Size and write time must both match for the count to be reused.
      std::lock_guard lock(mutex_);
      auto found = cache_.find(facts.name);
      if (found != cache_.end() && found->second.size == facts.size &&
          found->second.written == written) {
        facts.operations = found->second.operations;
        backups.push_back(std::move(facts));
        continue;
      }
    }
    try {
      const AppData document = parseDocumentFile(readWholeFile(entry.path()), nowTimestamp(clock_));
      facts.operations = document.operations.size();
    } catch (const std::exception&) {
      // The missing count is cached like any other, so an unreadable copy is not parsed again
      // until its size or write time changes.
      facts.operations.reset();
    }
    {
      std::lock_guard lock(mutex_);
      cache_[facts.name] = Cached{facts.size, written, facts.operations};
    }
    backups.push_back(std::move(facts));
  }
  std::sort(backups.begin(), backups.end(), [](const BackupFacts& a, const BackupFacts& b) {
    // Days and times have fixed widths with leading zeros, so comparing them as text orders them
    // by date.
    if (a.stamp.day != b.stamp.day) return a.stamp.day > b.stamp.day;
    if (a.stamp.time != b.stamp.time) return a.stamp.time > b.stamp.time;
    return a.name > b.name;
  });
  return backups;
}

std::shared_ptr<const AppData> Backups::read(std::string_view name, BackupStamp* stamp) const {
  // Only a name of our own pattern, which holds no folder, is read.
  std::optional<BackupStamp> parsed = parseBackupName(name);
  if (!parsed) throw StorageError(std::string(name) + ": not a backup");
  const std::string bytes = readWholeFile(folder_ / std::string(name));
  auto document = std::make_shared<const AppData>(parseDocumentFile(bytes, nowTimestamp(clock_)));
  // Filled only once the document has parsed; a throw leaves the caller's stamp untouched.
  if (stamp) *stamp = std::move(*parsed);
  return document;
}

}  // namespace calepa
