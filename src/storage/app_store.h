#pragma once

// The app store: the one current document of the running program, its
// revision and the state of its file. Every change of the document goes
// through update(); every file command of the settings screen through the
// file operations below.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "storage/data_store.h"
#include "storage/save_queue.h"

namespace calepa {

struct AppData;
class BudgetLineIndex;

// A consistent reading of the store.
struct AppSnapshot {
  std::shared_ptr<const AppData> data;
  std::uint64_t revision = 0;
  std::optional<std::string> fileName;
  bool linkedToFile = false;
  std::optional<FileError> fileError;
};

// How a file command ended. Failures are not thrown: they become fileError.
enum class FileCommandOutcome : std::uint8_t { Done, Cancelled, Failed };

// Commands (update and the file commands) are applied one at a time, in
// arrival order; readers never wait for a command. A file command that shows
// a dialog holds back later commands until the dialog is answered.
class AppStore {
 public:
  // Loads the document at once (the data store's load); the store must
  // outlive the app store. Saves run on a writer thread of the app store.
  explicit AppStore(DataStore& store);
  AppStore(const AppStore&) = delete;
  AppStore& operator=(const AppStore&) = delete;
  // Writes what is still pending, then stops listening.
  ~AppStore();

  AppSnapshot snapshot() const;
  std::shared_ptr<const AppData> data() const;
  std::uint64_t revision() const;
  std::optional<std::string> fileName() const;
  bool linkedToFile() const;
  std::optional<FileError> fileError() const;

  // Applies the change to the current document, makes the result current,
  // bumps the revision and hands the result to the save queue. A change that
  // throws changes nothing and its exception passes to the caller. Gives the
  // new revision.
  std::uint64_t update(const std::function<AppData(const AppData&)>& change);

  // The file commands: each first clears fileError. openFile makes the opened
  // document current (a new revision) without saving it again; given a path,
  // it opens that file without the dialog (the file named on the command line).
  FileCommandOutcome openFile(const std::optional<std::string>& path = std::nullopt);
  // `name` is the file name to propose, already completed with its extension.
  FileCommandOutcome saveFile(std::string_view name);
  FileCommandOutcome saveFileAs(std::string_view name);
  FileCommandOutcome keepInBrowser();

  // Waits until the newest document is saved.
  void flush();

 private:
  void readLocation();
  void saveFailed(std::exception_ptr failure);
  // saveFile and saveFileAs differ only in the data store's operation.
  FileCommandOutcome saveWith(bool (DataStore::*save)(const AppData&, std::string_view),
                              std::string_view name);
  DataStore& store_;
  std::mutex commandMutex_;        // one command at a time
  mutable std::mutex stateMutex_;  // guards the fields below
  std::shared_ptr<const AppData> data_;
  std::uint64_t revision_ = 0;
  std::optional<std::string> fileName_;
  bool linkedToFile_ = false;
  std::optional<FileError> fileError_;
  std::function<void()> unsubscribe_;
  // What the budget-line reconciliation knows of the current document, so
  // that a command reconciles from the operations it changed. Built at the
  // first command, dropped when another document is opened; only commands
  // touch it, under commandMutex_.
  std::unique_ptr<BudgetLineIndex> budgetIndex_;
  SaveQueue queue_;  // last: its thread stops first
};

}  // namespace calepa
