#pragma once

// The backups of the linked file, kept in a folder of the data folder: the
// day's copy and the copies taken before the document is replaced, rotated by
// backupsToKeep. Each copy is written once, atomically and readable by its
// owner only (0600), and never changed afterwards: a copy is only ever
// deleted by the rotation.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/settings/backups.h"

namespace calepa {

struct AppData;
class Clock;

class Backups {
 public:
  // The folder is created (0700) at the first copy. The clock must outlive
  // the backups.
  Backups(std::filesystem::path folder, const Clock& clock);

  // Writes today's copy of the document unless one was taken today, then
  // rotates. Throws StorageError when the copy cannot be written.
  void takeDaily(const AppData& document);
  // Writes a copy of the document about to be replaced, then rotates.
  void takeBefore(const AppData& document);

  // The copies, newest first; one that does not read as a document has no
  // operations count.
  std::vector<BackupFacts> list() const;
  // The backup of that name (a name given by list()), read and normalised.
  // Throws StorageError for an unknown name and CalepaFileError for a copy
  // that is not a document. The file is only read.
  std::shared_ptr<const AppData> read(std::string_view name, BackupStamp* stamp = nullptr) const;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  void take(const AppData& document, BackupKind kind, std::string_view day, std::string_view time);
  // Deletes the copies the rotation no longer keeps (under mutex_).
  void rotateLocked(std::string_view today);
  std::filesystem::path folder_;
  const Clock& clock_;
  mutable std::mutex mutex_;
  // The day of the last daily copy this run saw, so that saves do not list
  // the folder each time.
  std::string dailyDay_;
  struct Cached {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    std::optional<std::size_t> operations;
  };
  // Operation counts by file name: a copy never changes, so it is read once.
  mutable std::map<std::string, Cached, std::less<>> cache_;
};

// Reads a backup file name: "calepa-2026-03-05-140709-jour.calepa" (daily) or
// "…-avant.calepa" (before a replacement), with an optional "-N" before the
// extension when two copies fall in the same second. Nothing for any other name.
std::optional<BackupStamp> parseBackupName(std::string_view name);

}  // namespace calepa
