#include "storage/app_store.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/overloaded.h"
#include "features/document/document.h"
#include "features/settings/settings.h"
#include "storage/backups.h"
#include "storage/file_lock.h"
#include "storage/file_port.h"
#include "storage/local_store.h"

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

std::uint64_t AppStore::install(std::shared_ptr<const AppData> next, DocumentVersion* carried) {
  std::uint64_t revision = 0;
  {
    std::lock_guard lock(stateMutex_);
    revision = moveRevision();
  }
  auto version = carried ? std::make_shared<DocumentVersion>(next, revision, *carried)
                         : std::make_shared<DocumentVersion>(next, revision);
  {
    std::lock_guard lock(stateMutex_);
    version_ = std::move(version);
  }
  queue_.push(std::move(next));
  return revision;
}

ActionResult AppStore::dispatch(const Action& action, const ChangeContext* changeContext) {
  if (needsWritableStore(action)) requireWritable();
  std::lock_guard guard(commandMutex_);
  const Effect effect = effectOf(action);
  if (isFileCommand(effect)) beginFileCommand();
  // Only actions replace the version, and they hold the command lock, so the
  // version read here is still the current one when the result is set.
  const std::shared_ptr<DocumentVersion> current = currentVersion();
  const std::string owner = backupOwner();
  ActionFacts facts{history_, current->document(), !owner.empty(), nullptr, {}};
  ActionResult result;
  if (const Command* command = std::get_if<Command>(&action)) {
    if (changeContext == nullptr) throw std::invalid_argument("a command needs its change context");
    // A command that throws takes the version's budget-line index with it: the
    // version builds it again at its next use.
    VersionOutcome applied = applyCommand(*current, *command, *changeContext);
    result.command = std::move(applied.outcome);
    // The index describes the outcome's document (or the draft a no-op dropped):
    // the version advances it at its next use, or the next version takes it.
    current->keepBudgetLines(std::move(applied.budgetLines));
    facts.command = &result.command;
  }
  facts.effect = run(effect, owner);
  const Transition transition = reduce(action, facts);
  result.status = transition.status;
  result.revision = commit(transition, current, owner);
  return result;
}

void AppStore::beginFileCommand() {
  // File commands change where saves go: the writer must be idle first.
  queue_.flush();
  {
    std::lock_guard lock(stateMutex_);
    fileError_.reset();
  }
  // A file command is the user acting on what the storage card said.
  store_.dismissNotices();
  readLocation();
}

namespace {

// Runs file work; a failure is not thrown but told by its file error: a file
// that is not a document is Invalid where `reads`, one linked in another
// program InUse where `locks`, anything else Failed.
template <class Work>
EffectResult fileWork(Work work, bool reads, bool locks) {
  try {
    return work();
  } catch (const CalepaFileError&) {
    if (reads) return EffectResult{ActionStatus::Failed, FileError::Invalid, nullptr, {}};
  } catch (const FileInUseError&) {
    if (locks) return EffectResult{ActionStatus::Failed, FileError::InUse, nullptr, {}};
  } catch (...) {
  }
  return EffectResult{ActionStatus::Failed, FileError::Failed, nullptr, {}};
}

EffectResult doneOrCancelled(bool done) {
  return EffectResult{done ? ActionStatus::Done : ActionStatus::Cancelled, {}, nullptr, {}};
}

}  // namespace

EffectResult AppStore::run(const Effect& effect, const std::string& owner) {
  const auto none = [](const effect::None&) { return EffectResult{}; };
  const auto readFile = [&](const effect::ReadFile& read) {
    return fileWork(
        [&] {
          std::shared_ptr<const AppData> opened = store_.openFile(read.path);
          EffectResult result = doneOrCancelled(opened != nullptr);
          result.document = std::move(opened);
          return result;
        },
        true, true);
  };
  const auto writeFile = [&](const effect::WriteFile& write) {
    return fileWork(
        [&] {
          const std::shared_ptr<const AppData> document = data();
          return doneOrCancelled(write.choose ? store_.saveFileAs(*document, write.name)
                                              : store_.saveFile(*document, write.name));
        },
        false, true);
  };
  const auto keepLocally = [&](const effect::KeepLocally&) {
    return fileWork(
        [&] {
          store_.keepInBrowser(*data());
          return doneOrCancelled(true);
        },
        false, false);
  };
  // A backup that is unknown or does not read throws here, before anything
  // changed.
  const auto readBackup = [&](const effect::ReadBackup& read) {
    EffectResult result{ActionStatus::Failed, {}, nullptr, {}};
    if (backups_ == nullptr) return result;
    BackupStamp stamp;
    result.document = backups_->read(owner, read.name, &stamp);
    result.label = restoreLabel(stamp);
    result.status = ActionStatus::Done;
    return result;
  };
  const auto storeTheme = [&](const effect::StoreTheme& theme) {
    if (settings_ == nullptr) throw StorageError("no settings are kept");
    settings_->set(kThemeKey, theme.mode);
    return EffectResult{};
  };
  const auto removeNotice = [&](const effect::RemoveNotice& notice) {
    const std::vector<StorageNotice> before = store_.location().notices;
    store_.dismissNotices(notice.kind);
    readLocation();
    EffectResult result;
    if (store_.location().notices == before) result.status = ActionStatus::Unchanged;
    return result;
  };
  return std::visit(
      Overloaded{none, readFile, writeFile, keepLocally, readBackup, storeTheme, removeNotice},
      effect);
}

std::uint64_t AppStore::commit(const Transition& transition,
                               const std::shared_ptr<DocumentVersion>& current,
                               const std::string& owner) {
  if (transition.fileError) {
    std::lock_guard lock(stateMutex_);
    fileError_ = transition.fileError;
    return moveRevision();
  }
  std::shared_ptr<const AppData> next = transition.document;
  if (!next) return revision();
  if (transition.keepBefore && backups_) takeBackup(owner, current->document(), false);
  const bool saving = store_.lastSaveKept();
  std::optional<History::Recorded> recorded;
  switch (transition.history) {
    case Transition::HistoryMove::None:
      break;
    case Transition::HistoryMove::Record:
      recorded = history_.record(current->shared(), transition.label);
      break;
    case Transition::HistoryMove::Undo:
      history_.undo(current->shared());
      break;
    case Transition::HistoryMove::Redo:
      history_.redo(current->shared());
      break;
    case Transition::HistoryMove::Forget:
      // The history belongs to the document that was open.
      history_.clear();
      break;
  }
  // Another file carries nothing of the document it replaces; an opened file
  // is written by the writer, after the answer, only when normalisation
  // changed its text.
  const std::uint64_t revision =
      install(std::move(next), transition.fresh ? nullptr : current.get());
  if (recorded && !saving) {
    // Saves are failing everywhere: this change is answered only once it is
    // kept, and taken back when it is not.
    queue_.flush();
    if (!store_.lastSaveKept()) {
      history_.takeBack(std::move(*recorded));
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
  return revision;
}

void AppStore::publishHistory() {
  HistoryState state = history_.state();
  std::lock_guard lock(stateMutex_);
  historyState_ = std::move(state);
}

CommandResult AppStore::execute(const Command& command, const ChangeContext& context) {
  const ActionResult result = dispatch(command, &context);
  return CommandResult{result.command, result.revision};
}

namespace {

std::optional<std::uint64_t> changedRevision(const ActionResult& result) {
  if (result.status != ActionStatus::Done) return std::nullopt;
  return result.revision;
}

FileCommandOutcome fileOutcome(const ActionResult& result) {
  switch (result.status) {
    case ActionStatus::Done:
    case ActionStatus::Unchanged:
      return FileCommandOutcome::Done;
    case ActionStatus::Cancelled:
      return FileCommandOutcome::Cancelled;
    case ActionStatus::Failed:
      break;
  }
  return FileCommandOutcome::Failed;
}

}  // namespace

std::optional<std::uint64_t> AppStore::undo() { return changedRevision(dispatch(UndoAction{})); }

std::optional<std::uint64_t> AppStore::redo() { return changedRevision(dispatch(RedoAction{})); }

HistoryState AppStore::history() const {
  std::lock_guard lock(stateMutex_);
  return historyState_;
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
  return install(std::move(next), current.get());
}

FileCommandOutcome AppStore::openFile(const std::optional<std::string>& path) {
  return fileOutcome(dispatch(OpenFileAction{path}));
}

FileCommandOutcome AppStore::saveFile(std::string_view name) {
  return fileOutcome(dispatch(SaveFileAction{std::string(name)}));
}

FileCommandOutcome AppStore::saveFileAs(std::string_view name) {
  return fileOutcome(dispatch(SaveFileAsAction{std::string(name)}));
}

FileCommandOutcome AppStore::keepInBrowser() {
  return fileOutcome(dispatch(KeepInBrowserAction{}));
}

bool AppStore::dismissNotice(StorageNoticeKind kind) {
  return dispatch(DismissNoticeAction{kind}).status == ActionStatus::Done;
}

void AppStore::noteGivenFileNotOpened(std::string path) {
  std::lock_guard command(commandMutex_);
  store_.addNotice({StorageNoticeKind::GivenFileNotOpened, std::move(path), {}});
  readLocation();
}

void AppStore::flush() { queue_.flush(); }

void AppStore::keepSettings(LocalStore& settings) { settings_ = &settings; }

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
  return changedRevision(dispatch(RestoreBackupAction{std::string(name)}));
}

}  // namespace calepa
