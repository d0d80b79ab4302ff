#include "storage/app_store.h"

#include <cstdio>
#include <exception>

#include "features/budgets/reconcile.h"
#include "features/document/document.h"

namespace calepa {

AppStore::AppStore(DataStore& store)
    : store_(store),
      queue_([this](const AppData& document) { store_.save(document); },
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
    data_ = std::move(loaded);
    revision_ = 1;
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
    std::fprintf(stderr, "calepa: the document could not be saved: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "calepa: the document could not be saved\n");
  }
  std::lock_guard lock(stateMutex_);
  fileError_ = FileError::Failed;
  ++revision_;
}

AppStore::~AppStore() {
  queue_.flush();
  unsubscribe_();
}

void AppStore::readLocation() {
  const StoreLocation location = store_.location();
  const std::optional<FileError> error = store_.consumeError();
  std::lock_guard lock(stateMutex_);
  const bool changed = fileName_ != location.name || linkedToFile_ != location.linked ||
                       (error && fileError_ != error);
  fileName_ = location.name;
  linkedToFile_ = location.linked;
  // A reading without an error leaves the shown error as it is.
  if (error) fileError_ = error;
  // The page redraws when the revision moves, also for a change of the file state.
  if (changed && data_) ++revision_;
}

AppSnapshot AppStore::snapshot() const {
  std::lock_guard lock(stateMutex_);
  return AppSnapshot{data_, revision_, fileName_, linkedToFile_, fileError_};
}

std::shared_ptr<const AppData> AppStore::data() const {
  std::lock_guard lock(stateMutex_);
  return data_;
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

std::uint64_t AppStore::update(const std::function<AppData(const AppData&)>& change) {
  std::lock_guard command(commandMutex_);
  // Only commands replace the document, and they hold the command lock, so
  // the document read here is still the current one when the result is set.
  const std::shared_ptr<const AppData> current = data();
  if (!budgetIndex_) budgetIndex_ = std::make_unique<BudgetLineIndex>(*current);
  std::shared_ptr<const AppData> next;
  try {
    const BudgetLineIndexScope scope(*budgetIndex_);
    next = std::make_shared<const AppData>(change(*current));
    // Beside the new document also after a change that reconciled nothing.
    budgetIndex_->advance(*next);
  } catch (...) {
    budgetIndex_.reset();
    throw;
  }
  std::uint64_t revision = 0;
  {
    std::lock_guard lock(stateMutex_);
    data_ = next;
    revision = ++revision_;
  }
  queue_.push(std::move(next));
  return revision;
}

namespace {

void clearError(std::mutex& mutex, std::optional<FileError>& error) {
  std::lock_guard lock(mutex);
  error.reset();
}

}  // namespace

FileCommandOutcome AppStore::openFile(const std::optional<std::string>& path) {
  std::lock_guard command(commandMutex_);
  // File commands change where saves go: the writer must be idle first.
  queue_.flush();
  clearError(stateMutex_, fileError_);
  try {
    std::shared_ptr<const AppData> opened = store_.openFile(path);
    if (!opened) return FileCommandOutcome::Cancelled;
    budgetIndex_.reset();
    std::lock_guard lock(stateMutex_);
    data_ = std::move(opened);
    ++revision_;
    return FileCommandOutcome::Done;
  } catch (const CalepaFileError&) {
    std::lock_guard lock(stateMutex_);
    fileError_ = FileError::Invalid;
    ++revision_;
  } catch (...) {
    std::lock_guard lock(stateMutex_);
    fileError_ = FileError::Failed;
    ++revision_;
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
  std::lock_guard command(commandMutex_);
  queue_.flush();
  clearError(stateMutex_, fileError_);
  try {
    return (store_.*save)(*data(), name) ? FileCommandOutcome::Done : FileCommandOutcome::Cancelled;
  } catch (...) {
    std::lock_guard lock(stateMutex_);
    fileError_ = FileError::Failed;
    ++revision_;
  }
  return FileCommandOutcome::Failed;
}

FileCommandOutcome AppStore::keepInBrowser() {
  std::lock_guard command(commandMutex_);
  queue_.flush();
  clearError(stateMutex_, fileError_);
  try {
    store_.keepInBrowser(*data());
    return FileCommandOutcome::Done;
  } catch (...) {
    std::lock_guard lock(stateMutex_);
    fileError_ = FileError::Failed;
    ++revision_;
  }
  return FileCommandOutcome::Failed;
}

void AppStore::flush() { queue_.flush(); }

}  // namespace calepa
