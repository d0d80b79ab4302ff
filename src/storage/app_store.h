#pragma once

// The app store: the one current document of the running program, its
// revision and the state of its file. Every action of the page (a document
// command, undo, redo, a file command, a restore, the theme, a notice) goes
// through dispatch(): its rule (storage/actions.h) decides what becomes
// current, its file work runs here, and commit() alone moves the history, the
// revision and the save queue.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/commands/command.h"
#include "features/settings/backups.h"
#include "features/versions/document_version.h"
#include "storage/actions.h"
#include "storage/data_store.h"
#include "storage/history.h"
#include "storage/result.h"
#include "storage/save_queue.h"

namespace calepa {

struct AppData;
class Backups;
class LocalStore;

// A consistent reading of the store.
struct AppSnapshot {
  std::shared_ptr<const AppData> data;
  // The current version: the document with what is derived from it.
  std::shared_ptr<const DocumentVersion> version;
  std::uint64_t revision = 0;
  std::optional<std::string> fileName;
  bool linkedToFile = false;
  std::optional<FileError> fileError;
  // What the storage card tells until the user dismisses it.
  std::vector<StorageNotice> notices;
};

// What a command did, and the revision the store is at afterwards.
struct CommandResult {
  CommandOutcome outcome;
  std::uint64_t revision = 0;
};

// How a file command ended. Failures are not thrown: they become fileError.
enum class FileCommandOutcome : std::uint8_t { Done, Cancelled, Failed };

// How an action ended, and the revision the store is at afterwards.
struct ActionResult {
  ActionStatus status = ActionStatus::Done;
  std::uint64_t revision = 0;
  // A document command's outcome.
  CommandOutcome command;
};

// A change asked of a read-only store (another program writes its data
// folder): nothing was changed.
class ReadOnlyError : public StorageError {
 public:
  using StorageError::StorageError;
};

// A change that could be kept nowhere (the linked file, the local store and
// every rescue place refused it): the document is as it was before it.
class NotSavedError : public StorageError {
 public:
  using StorageError::StorageError;
};

// Actions (and update) are applied one at a time, in arrival order; readers
// never wait for an action. A file command that shows a dialog holds back
// later actions until the dialog is answered.
class AppStore {
 public:
  // Loads the document at once (the data store's load); the store must
  // outlive the app store. Saves run on a writer thread of the app store.
  // Read-only, every change, undo, file command and notice dismissal throws
  // ReadOnlyError and nothing is ever saved.
  explicit AppStore(DataStore& store, bool readOnly = false);
  AppStore(const AppStore&) = delete;
  AppStore& operator=(const AppStore&) = delete;
  // Writes what is still pending, then stops listening. A document whose
  // save was kept nowhere is tried once more wherever it can go.
  ~AppStore();

  bool readOnly() const { return readOnly_; }

  AppSnapshot snapshot() const;
  std::shared_ptr<const AppData> data() const;
  std::shared_ptr<const DocumentVersion> version() const;
  std::uint64_t revision() const;
  std::optional<std::string> fileName() const;
  bool linkedToFile() const;
  std::optional<FileError> fileError() const;

  // Applies an action. A document command needs its change context (the
  // time and ids of the change). The file commands' failures are not thrown:
  // they end Failed and show in fileError. A restore whose backup is unknown
  // (StorageError) or not a document (CalepaFileError) throws, having changed
  // nothing; without backups it ends Failed. A read-only store refuses every
  // action but the theme (ReadOnlyError). While saves are kept nowhere, a
  // recorded change waits for its save, and one that could not be kept is
  // taken back and NotSavedError thrown.
  ActionResult dispatch(const Action& action, const ChangeContext* changeContext = nullptr);

  // execute, undo, redo, the file commands, dismissNotice and restoreBackup
  // below dispatch the action of that name and give its answer in their own
  // terms.
  // Applies the command to the current document. A change becomes current,
  // moves the revision, is handed to the save queue at once and can be undone;
  // a command that changes nothing or is refused moves nothing and writes
  // nothing. While saves are kept nowhere (a full disk everywhere), a change
  // waits for its save, and one that could not be kept is taken back and
  // NotSavedError thrown.
  CommandResult execute(const Command& command, const ChangeContext& context);

  // Gives back the document as it was before the latest change of the session
  // (undo) or makes the latest undone change again (redo), saved at once like
  // any change. Nothing to undo or redo gives nothing.
  std::optional<std::uint64_t> undo();
  std::optional<std::uint64_t> redo();
  HistoryState history() const;

  // How many changes undo can go back (the oldest are forgotten first).
  static constexpr std::size_t kHistoryLimit = History::kLimit;

  // Applies a change given as a function, makes the result current, bumps the
  // revision and hands the result to the save queue; with a context, the
  // result is first settled as every command is. For tests and tools: it is
  // not undoable. A change that throws changes nothing and its exception
  // passes to the caller. Gives the new revision.
  std::uint64_t update(const std::function<AppData(const AppData&)>& change);
  std::uint64_t update(const std::function<AppData(const AppData&)>& change,
                       const ChangeContext& settleContext);

  // The file commands: each first clears fileError. openFile makes the opened
  // document current (a new revision) without saving it again; given a path,
  // it opens that file without the dialog (the file named on the command line).
  FileCommandOutcome openFile(const std::optional<std::string>& path = std::nullopt);
  // `name` is the file name to propose, already completed with its extension.
  FileCommandOutcome saveFile(std::string_view name);
  FileCommandOutcome saveFileAs(std::string_view name);
  FileCommandOutcome keepInBrowser();
  // Removes the storage notice of that kind; false when none was shown.
  bool dismissNotice(StorageNoticeKind kind);
  // Says on the page that the file named at start was not opened, the
  // document kept by the program holding records: "Ouvrir" opens it.
  void noteGivenFileNotOpened(std::string path);

  // Keeps the theme in `settings` (the local store), which must outlive the
  // store. Called once, at start.
  void keepSettings(LocalStore& settings);

  // Keeps the backups of the linked file in `backups` from now on: the day's
  // copy after a save to the file, and a copy of the document before another
  // file or a backup replaces it. Called once, before the first change; the
  // backups must outlive the store.
  void keepBackups(Backups& backups);
  Backups* backups() const { return backups_; }
  // Makes the backup of that name the current document, as a change: saved at
  // once where every change goes, and undone by undo (labelled with the
  // backup's date and time). The backup file is only read. Gives the new
  // revision; nothing without backups. Throws StorageError for an unknown
  // backup and CalepaFileError for one that is not a document; then nothing
  // changes.
  std::optional<std::uint64_t> restoreBackup(std::string_view name);
  // The current document's backups, newest first, and the display name of
  // its file (nothing for the document kept in the data folder).
  struct DocumentBackups {
    std::optional<std::string> fileName;
    std::vector<BackupFacts> backups;
  };
  DocumentBackups listBackups() const;

  // Waits until the newest document is saved.
  void flush();

  // The page learns at once that the revision moved, also when no request of
  // its own moved it (a save failing in the background, a file diverted).
  // `listener` runs on the thread that moved it, under the store's lock: it
  // must not call the store. Gives the call that removes it.
  using RevisionListener = std::function<void(std::uint64_t revision)>;
  std::function<void()> onRevision(RevisionListener listener);
  // Waits until the revision differs from `known`, or `timeout` passes; gives
  // the revision then.
  std::uint64_t waitForRevision(std::uint64_t known, std::chrono::milliseconds timeout) const;

 private:
  void readLocation();
  // Under stateMutex_: moves the revision and tells those who wait for it.
  std::uint64_t moveRevision();
  // Makes `next` current (under commandMutex_): a new version built on
  // `carried` (nothing derived is carried without it), the revision moves and
  // the save queue takes it. Gives the new revision.
  std::uint64_t install(std::shared_ptr<const AppData> next, DocumentVersion* carried);
  // The current version, for the command path (under commandMutex_).
  std::shared_ptr<DocumentVersion> currentVersion() const;
  // The opening steps of every file command (isFileCommand).
  void beginFileCommand();
  // Runs an action's file work; `owner` is backupOwner() before it.
  EffectResult run(const Effect& effect, const std::string& owner);
  // Makes the transition true: the "before" backup, the history, the
  // version, the revision and the save, in that order. Gives the revision.
  std::uint64_t commit(const Transition& transition,
                       const std::shared_ptr<DocumentVersion>& current, const std::string& owner);
  void saveFailed(std::exception_ptr failure);
  // A failure of a backup is reported and never stops a save or a command.
  // `owner` is the linked file's path, or empty for the document kept in the
  // data folder.
  void takeBackup(const std::string& owner, const AppData& document, bool daily);
  // The backups' name of the current document (Backups): the linked file's
  // path, or empty.
  std::string backupOwner() const;
  // Throws ReadOnlyError when the store is read-only.
  void requireWritable() const;
  DataStore& store_;
  const bool readOnly_;
  Backups* backups_ = nullptr;
  LocalStore* settings_ = nullptr;
  std::mutex commandMutex_;        // one action at a time
  mutable std::mutex stateMutex_;  // guards the fields below
  // Only actions replace it, under commandMutex_; the command path alone
  // uses its budget-line index.
  std::shared_ptr<DocumentVersion> version_;
  std::uint64_t revision_ = 0;
  mutable std::condition_variable revisionMoved_;
  std::vector<std::pair<std::uint64_t, RevisionListener>> revisionListeners_;
  std::uint64_t lastListenerId_ = 0;
  std::optional<std::string> fileName_;
  bool linkedToFile_ = false;
  std::optional<FileError> fileError_;
  std::vector<StorageNotice> notices_;
  std::function<void()> unsubscribe_;
  // The session's changes: only commit() changes it, under commandMutex_;
  // historyState_ mirrors its labels for readers.
  History history_;
  HistoryState historyState_;
  void publishHistory();
  std::uint64_t updateWith(const std::function<AppData(const AppData&)>& change,
                           const ChangeContext* settleContext);
  SaveQueue queue_;  // last: its thread stops first
};

}  // namespace calepa
