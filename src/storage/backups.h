#pragma once

// The backups of the documents, kept in a folder of the data folder: the
// day's copy of the linked file and the copies taken before a document is
// replaced, rotated by backupsToKeep. Each copy is written once, atomically and readable by its
// owner only (0600), and never changed afterwards: a copy is only ever
// deleted by the rotation.

#include <filesystem>
#include <future>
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

// A document's copies sit in a folder of their own, named after the
// document: the linked file's stem and a fingerprint of its path, or
// "navigateur" for the document kept in the data folder. `document` below is
// the linked file's full path, or empty for the document kept in the data
// folder. Copies taken before documents had folders of their own stay at the
// top of the backups folder and are listed with every document's.
class Backups {
 public:
  // The folder is created (0700) at the first copy. The clock must outlive
  // the backups. The debris of copies killed while being written in earlier
  // runs (removeStaleTemporaryFilesIn) is removed here.
  Backups(std::filesystem::path folder, const Clock& clock);
  Backups(const Backups&) = delete;
  Backups& operator=(const Backups&) = delete;
  // Waits for a copy still being written in the background.
  ~Backups();

  // Writes today's copy of the document unless one was taken today, then
  // rotates. Throws StorageError when the copy cannot be written.
  void takeDaily(std::string_view document, const AppData& data);
  // The same for the file's bytes as they were read.
  void takeDaily(std::string_view document, std::string_view bytes);
  // The same on a thread of its own, so that a start does not wait for the
  // copy of a large file to be written and synced; every other call waits
  // for it first. A copy that cannot be written is reported on the terminal.
  void takeDailyInBackground(std::string document, std::shared_ptr<const std::string_view> bytes);
  // Writes a copy of the document about to be replaced, then rotates.
  void takeBefore(std::string_view document, const AppData& data);
  void takeBefore(std::string_view document, std::string_view bytes);

  // The document's copies, newest first; one that does not read as a document
  // has no operations count.
  std::vector<BackupFacts> list(std::string_view document) const;
  // The document's backup of that name (a name given by list()), read and
  // normalised. Throws StorageError for an unknown name and CalepaFileError
  // for a copy that is not a document. The file is only read.
  std::shared_ptr<const AppData> read(std::string_view document, std::string_view name,
                                      BackupStamp* stamp = nullptr) const;

  const std::filesystem::path& folder() const { return folder_; }
  // The name of the folder of a document's copies.
  static std::string documentFolder(std::string_view document);

 private:
  void take(std::string_view document, std::string_view bytes, BackupKind kind);
  void takeDailyNow(std::string_view document, std::string_view bytes);
  // Waits for the copy takeDailyInBackground is writing, if any.
  void waitForBackground() const;
  mutable std::mutex backgroundMutex_;
  std::shared_future<void> background_;  // under backgroundMutex_
  // Deletes the copies of one folder the rotation no longer keeps (under mutex_).
  void rotateLocked(const std::filesystem::path& folder, std::string_view today);
  // Adds the copies of one folder to `backups`, named with `prefix`.
  void listFolder(const std::filesystem::path& folder, const std::string& prefix,
                  std::vector<BackupFacts>& backups) const;
  bool hasDailyOf(const std::filesystem::path& folder, std::string_view day) const;
  std::filesystem::path folder_;
  const Clock& clock_;
  mutable std::mutex mutex_;
  // The day of the last daily copy this run saw, by document folder, so that
  // saves do not list the folder each time.
  std::map<std::string, std::string, std::less<>> dailyDay_;
  struct Cached {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    std::optional<std::size_t> operations;
  };
  // Operation counts by file name: a copy never changes, so it is read once.
  mutable std::map<std::string, Cached, std::less<>> cache_;
};

// Reads a backup file name: "Comptes-2026-03-05-140709-jour-000012.calepa"
// (the document's stem, when the copy was taken, its kind and its number in
// the document's sequence of copies), or the older form without a number,
// "calepa-2026-03-05-140709-avant[-N].calepa". Nothing for any other name.
std::optional<BackupStamp> parseBackupName(std::string_view name);

}  // namespace calepa
