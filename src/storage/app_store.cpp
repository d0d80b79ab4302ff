#include "storage/app_store.h"

#include <cstdio>
#include <exception>

#include "features/document/document.h"
#include "features/settings/settings.h"
#include "storage/backups.h"
#include "storage/file_lock.h"
#include "storage/file_port.h"

namespace calepa {

AppStore::AppStore(DataStore& store, bool readOnly)
    : store_(store),
      readOnly_(readOnly),
      queue_(
          [this](const AppData& document) {
            store_.save(document);
            if (backups_) {
              if (std::optional<std::string> path = store_.linkedPath()) {
                takeBackup(*path, document, true);
              }
            }
          },
          [this](std::exception_ptr failure) { saveFailed(failure); }) {
  unsubscribe_ = store_.subscribe([this] { readLocation(); });
  std::shared_ptr<const AppData> loaded;
  try {
    loaded = store_.load();
  } catch (...) {
    unsubscribe_();
    throw;
  }
  {
    std::lock_guard lock(stateMutex_);
    revision_ = 1;
    version_ = std::make_shared<DocumentVersion>(std::move(loaded), revision_);
  }
  readLocation();
}

void AppStore::saveFailed(std::exception_ptr failure) {
  // The local store itself refused the copy (its disk is full, say). The
  // document stays current in memory and the next change tries again; the
  // settings screen shows that saving failed rather than letting the user
  // believe the change is kept.
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "calepa : le document n’a pas pu être enregistré : %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "calepa : le document n’a pas pu être enregistré\n");
  }
  std::lock_guard lock(stateMutex_);
  fileError_ = FileError::Failed;
  moveRevision();
}

std::uint64_t AppStore::moveRevision() {
  ++revision_;
  revisionMoved_.notify_all();
  for (const auto& [id, listener] : revisionListeners_) listener(revision_);
  return revision_;
}

std::function<void()> AppStore::onRevision(RevisionListener listener) {
  std::lock_guard lock(stateMutex_);
  const std::uint64_t id = ++lastListenerId_;
  revisionListeners_.emplace_back(id, std::move(listener));
  return [this, id] {
    std::lock_guard lock(stateMutex_);
    std::erase_if(revisionListeners_, [&](const auto& entry) { return entry.first == id; });
  };
}

std::uint64_t AppStore::waitForRevision(std::uint64_t known,
                                        std::chrono::milliseconds timeout) const {
  std::unique_lock lock(stateMutex_);
  revisionMoved_.wait_for(lock, timeout, [&] { return revision_ != known; });
  return revision_;
}

void AppStore::requireWritable() const {
  if (readOnly_) throw ReadOnlyError("another program writes this data folder");
}

AppStore::~AppStore() {
  queue_.flush();
  if (!readOnly_ && !store_.lastSaveKept()) {
    // Space may have been freed since: the last chance to keep the document.
    try {
      store_.save(*data());
    } catch (const std::exception& error) {
      std::fprintf(stderr, "calepa : le document n’a pas pu être enregistré à la fermeture : %s\n",
                   error.what());
    }
  }
  unsubscribe_();
}

void AppStore::readLocation() {
  const StoreLocation location = store_.location();
  const std::optional<FileError> error = store_.consumeError();
  std::lock_guard lock(stateMutex_);
  const bool changed = fileName_ != location.name ||
                       linkedToFile_ != (location.linked && !readOnly_) ||
                       (error && fileError_ != error) || notices_ != location.notices;
  fileName_ = location.name;
  // A read-only store shows the file but writes nothing to it.
  linkedToFile_ = location.linked && !readOnly_;
  notices_ = location.notices;
  // A reading without an error leaves the shown error as it is.
  if (error) fileError_ = error;
  // The page redraws when the revision moves, also for a change of the file state.
  if (changed && version_) moveRevision();
}

AppSnapshot AppStore::snapshot() const {
  std::lock_guard lock(stateMutex_);
  return AppSnapshot{version_->shared(), version_,   revision_, fileName_,
                     linkedToFile_,      fileError_, notices_};
}

std::shared_ptr<const AppData> AppStore::data() const {
  std::lock_guard lock(stateMutex_);
  return version_->shared();
}

std::shared_ptr<const DocumentVersion> AppStore::version() const {
  std::lock_guard lock(stateMutex_);
  return version_;
}

std::shared_ptr<DocumentVersion> AppStore::currentVersion() const {
  std::lock_guard lock(stateMutex_);
  return version_;
}

std::uint64_t AppStore::revision() const {
  std::lock_guard lock(stateMutex_);
  return revision_;
}

std::optional<std::string> AppStore::fileName() const {
  std::lock_guard lock(stateMutex_);
  return fileName_;
}

bool AppStore::linkedToFile() const {
  std::lock_guard lock(stateMutex_);
  return linkedToFile_;
}

std::optional<FileError> AppStore::fileError() const {
  std::lock_guard lock(stateMutex_);
  return fileError_;
}

std::uint64_t AppStore::install(std::shared_ptr<const AppData> next) {
  const std::shared_ptr<DocumentVersion> current = currentVersion();
  std::uint64_t revision = 0;
  {
    std::lock_guard lock(stateMutex_);
    revision = moveRevision();
  }
  auto version = std::make_shared<DocumentVersion>(next, revision, *current);
  {
    std::lock_guard lock(stateMutex_);
    version_ = std::move(version);
  }
  queue_.push(std::move(next));
  return revision;
}

void AppStore::publishHistory() {
  HistoryState state;
  if (!undo_.empty()) state.undoLabel = undo_.back().label;
  if (!redo_.empty()) state.redoLabel = redo_.back().label;
  std::lock_guard lock(stateMutex_);
  history_ = std::move(state);
}

CommandResult AppStore::execute(const Command& command, const ChangeContext& context) {
  requireWritable();
  std::lock_guard guard(commandMutex_);
  // Only commands replace the version, and they hold the command lock, so the
  // version read here is still the current one when the result is set.
  const std::shared_ptr<DocumentVersion> current = currentVersion();
  CommandResult result;
  try {
    result.outcome = applyCommand(current->document(), command, context, &current->budgetLines());
  } catch (...) {
    current->dropBudgetLines();
    throw;
  }
  if (!result.outcome.changed()) {
    // The reconciliation may have brought the index to a result that was then
    // dropped.
    current->rewindBudgetLines();
    result.revision = revision();
    return result;
  }
  const bool saving = store_.lastSaveKept();
  undo_.push_back({current->shared(), result.outcome.label});
  if (undo_.size() > kHistoryLimit) undo_.pop_front();
  std::deque<HistoryEntry> redo = std::exchange(redo_, {});
  result.revision = install(result.outcome.document);
  if (!saving) {
    // Saves are failing everywhere: this change is answered only once it is
    // kept, and taken back when it is not.
    queue_.flush();
    if (!store_.lastSaveKept()) {
      undo_.pop_back();
      redo_ = std::move(redo);
      current->dropBudgetLines();
      {
        std::lock_guard lock(stateMutex_);
        version_ = current;
        ++revision_;
      }
      publishHistory();
      throw NotSavedError("the change could be kept nowhere");
    }
  }
  publishHistory();
  return result;
}

std::optional<std::uint64_t> AppStore::undo() { return step(undo_, redo_); }

std::optional<std::uint64_t> AppStore::redo() { return step(redo_, undo_); }

std::optional<std::uint64_t> AppStore::step(std::deque<HistoryEntry>& from,
                                            std::deque<HistoryEntry>& to) {
  requireWritable();
  std::lock_guard guard(commandMutex_);
  if (from.empty()) return std::nullopt;
  HistoryEntry entry = std::move(from.back());
  from.pop_back();
  to.push_back({data(), entry.label});
  const std::uint64_t revision = install(std::move(entry.document));
  publishHistory();
  return revision;
}

HistoryState AppStore::history() const {
  std::lock_guard lock(stateMutex_);
  return history_;
}

std::uint64_t AppStore::update(const std::function<AppData(const AppData&)>& change) {
  return updateWith(change, nullptr);
}

std::uint64_t AppStore::update(const std::function<AppData(const AppData&)>& change,
                               const ChangeContext& settleContext) {
  return updateWith(change, &settleContext);
}

std::uint64_t AppStore::updateWith(const std::function<AppData(const AppData&)>& change,
                                   const ChangeContext* settleContext) {
  requireWritable();
  std::lock_guard guard(commandMutex_);
  const std::shared_ptr<DocumentVersion> current = currentVersion();
  std::shared_ptr<const AppData> next;
  try {
    AppData changed = change(current->document());
    if (settleContext) {
      changed = settleDocument(current->document(), std::move(changed), *settleContext,
                               &current->budgetLines());
    }
    next = std::make_shared<const AppData>(std::move(changed));
  } catch (...) {
    current->dropBudgetLines();
    throw;
  }
  return install(std::move(next));
}

namespace {

void clearError(std::mutex& mutex, std::optional<FileError>& error) {
  std::lock_guard lock(mutex);
  error.reset();
}

}  // namespace

FileCommandOutcome AppStore::openFile(const std::optional<std::string>& path) {
  requireWritable();
  std::lock_guard command(commandMutex_);
  // File commands change where saves go: the writer must be idle first.
  queue_.flush();
  clearError(stateMutex_, fileError_);
  // A file command is the user acting on what the storage card said.
  store_.dismissNotices();
  readLocation();
  const std::string previousOwner = backupOwner();
  const std::shared_ptr<const AppData> previous = data();
  try {
    std::shared_ptr<const AppData> opened = store_.openFile(path);
    if (!opened) return FileCommandOutcome::Cancelled;
    // The document of the file that was linked is kept as it was last
    // written, before the other file replaces it on screen.
    // A document kept by the program alone is kept too, unless it holds
    // nothing of the user's (the default document of a first start).
    if (backups_ && (!previousOwner.empty() || documentHasContent(*previous))) {
      takeBackup(previousOwner, *previous, false);
    }
    // The history belongs to the document that was open.
    undo_.clear();
    redo_.clear();
    publishHistory();
    std::lock_guard lock(stateMutex_);
    moveRevision();
    // Nothing of the other document is carried.
    version_ = std::make_shared<DocumentVersion>(opened, revision_);
    // Written by the writer, after the answer, only when normalisation
    // changed the file's text.
    queue_.push(std::move(opened));
    return FileCommandOutcome::Done;
  } catch (const CalepaFileError&) {
    std::lock_guard lock(stateMutex_);
    fileError_ = FileError::Invalid;
    moveRevision();
  } catch (const FileInUseError&) {
    std::lock_guard lock(stateMutex_);
    fileError_ = FileError::InUse;
    moveRevision();
  } catch (...) {
    std::lock_guard lock(stateMutex_);
    fileError_ = FileError::Failed;
    moveRevision();
  }
  return FileCommandOutcome::Failed;
}

FileCommandOutcome AppStore::saveFile(std::string_view name) {
  return saveWith(&DataStore::saveFile, name);
}

FileCommandOutcome AppStore::saveFileAs(std::string_view name) {
  return saveWith(&DataStore::saveFileAs, name);
}

FileCommandOutcome AppStore::saveWith(bool (DataStore::*save)(const AppData&, std::string_view),
                                      std::string_view name) {
  requireWritable();
  std::lock_guard command(commandMutex_);
  queue_.flush();
  clearError(stateMutex_, fileError_);
  // A file command is the user acting on what the storage card said.
  store_.dismissNotices();
  readLocation();
  try {
    return (store_.*save)(*data(), name) ? FileCommandOutcome::Done : FileCommandOutcome::Cancelled;
  } catch (const FileInUseError&) {
    std::lock_guard lock(stateMutex_);
    fileError_ = FileError::InUse;
    moveRevision();
  } catch (...) {
    std::lock_guard lock(stateMutex_);
    fileError_ = FileError::Failed;
    moveRevision();
  }
  return FileCommandOutcome::Failed;
}

FileCommandOutcome AppStore::keepInBrowser() {
  requireWritable();
  std::lock_guard command(commandMutex_);
  queue_.flush();
  clearError(stateMutex_, fileError_);
  // A file command is the user acting on what the storage card said.
  store_.dismissNotices();
  readLocation();
  try {
    store_.keepInBrowser(*data());
    return FileCommandOutcome::Done;
  } catch (...) {
    std::lock_guard lock(stateMutex_);
    fileError_ = FileError::Failed;
    moveRevision();
  }
  return FileCommandOutcome::Failed;
}

bool AppStore::dismissNotice(StorageNoticeKind kind) {
  requireWritable();
  std::lock_guard command(commandMutex_);
  const std::vector<StorageNotice> before = store_.location().notices;
  store_.dismissNotices(kind);
  readLocation();
  return store_.location().notices != before;
}

void AppStore::noteGivenFileNotOpened(std::string path) {
  std::lock_guard command(commandMutex_);
  store_.addNotice({StorageNoticeKind::GivenFileNotOpened, std::move(path), {}});
  readLocation();
}

void AppStore::flush() { queue_.flush(); }

void AppStore::keepBackups(Backups& backups) {
  backups_ = &backups;
  // The file as it was read at start is the day's first copy.
  if (std::optional<std::string> path = store_.linkedPath()) {
    if (std::shared_ptr<const std::string_view> bytes = store_.bytesRead()) {
      try {
        // Written meanwhile: a start does not wait for the copy of a large file.
        backups_->takeDailyInBackground(*path, bytes);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "calepa : la sauvegarde n’a pas pu être écrite : %s\n", error.what());
      }
    } else {
      takeBackup(*path, *data(), true);
    }
  }
  // The bytes of the file read at start served for that copy only: the
  // first write after a start is a change.
  store_.forgetBytesRead();
}

std::string AppStore::backupOwner() const { return store_.linkedPath().value_or(std::string()); }

AppStore::DocumentBackups AppStore::listBackups() const {
  DocumentBackups result;
  if (!backups_) return result;
  const std::string owner = backupOwner();
  if (!owner.empty()) result.fileName = displayName(owner);
  result.backups = backups_->list(owner);
  return result;
}

void AppStore::takeBackup(const std::string& owner, const AppData& document, bool daily) {
  try {
    if (daily) {
      backups_->takeDaily(owner, document);
    } else {
      backups_->takeBefore(owner, document);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "calepa : la sauvegarde n’a pas pu être écrite : %s\n", error.what());
  }
}

std::optional<std::uint64_t> AppStore::restoreBackup(std::string_view name) {
  requireWritable();
  std::lock_guard guard(commandMutex_);
  if (!backups_) return std::nullopt;
  BackupStamp stamp;
  const std::string owner = backupOwner();
  std::shared_ptr<const AppData> restored = backups_->read(owner, name, &stamp);
  const std::shared_ptr<const AppData> current = data();
  // The copy before the restore is taken after the backup was found to read,
  // so that a failed restore leaves no copy behind; linked file or not, what
  // the restore replaces is kept.
  takeBackup(owner, *current, false);
  undo_.push_back({current, restoreLabel(stamp)});
  if (undo_.size() > kHistoryLimit) undo_.pop_front();
  redo_.clear();
  const std::uint64_t revision = install(std::move(restored));
  publishHistory();
  return revision;
}

}  // namespace calepa
