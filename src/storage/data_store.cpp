#include "storage/data_store.h"

#include <vector>

#include "features/document/document.h"
#include "storage/browser_store.h"
#include "storage/file_lock.h"
#include "storage/file_port.h"

namespace calepa {

std::string_view fileErrorName(FileError error) {
  return error == FileError::Invalid ? "invalid" : error == FileError::InUse ? "inUse" : "failed";
}

DataStore::DataStore(FilePort& files, BrowserStore& browser) : files_(files), browser_(browser) {}

StoreLocation DataStore::location() const {
  std::lock_guard lock(mutex_);
  return StoreLocation{name_, linked_};
}

std::optional<FileError> DataStore::consumeError() {
  std::lock_guard lock(mutex_);
  return std::exchange(error_, std::nullopt);
}

std::function<void()> DataStore::subscribe(Listener listener) {
  std::lock_guard lock(mutex_);
  auto entry = std::make_shared<Listener>(std::move(listener));
  listeners_.push_back(entry);
  return [this, weak = std::weak_ptr<Listener>(entry)] {
    std::lock_guard lock(mutex_);
    listeners_.remove_if([&](const auto& item) { return item == weak.lock(); });
  };
}

void DataStore::publish() {
  std::vector<std::shared_ptr<Listener>> listeners;
  {
    std::lock_guard lock(mutex_);
    listeners.assign(listeners_.begin(), listeners_.end());
  }
  // Called without the lock, so that listeners may read the location.
  for (const auto& listener : listeners) (*listener)();
}

void DataStore::setError(FileError error) {
  std::lock_guard lock(mutex_);
  error_ = error;
}

std::shared_ptr<const AppData> DataStore::load() {
  std::optional<OpenedFile> opened;
  try {
    opened = files_.restore();
  } catch (const CalepaFileError&) {
    std::lock_guard lock(mutex_);
    linked_ = false;
    name_.reset();
    error_ = FileError::Invalid;
  } catch (const FileInUseError&) {
    // Another program writes this file: this one starts without it, and the
    // file stays remembered for the next start.
    std::lock_guard lock(mutex_);
    linked_ = false;
    name_.reset();
    error_ = FileError::InUse;
  } catch (...) {
    std::lock_guard lock(mutex_);
    linked_ = false;
    name_.reset();
    error_ = FileError::Failed;
  }
  if (!opened) return browser_.load();

  // A write to this file failed in an earlier run and the later changes went
  // to the local copy: the copy is newer, so it wins. The file stays
  // remembered and its name shown, and the error asks the user to save again.
  if (browser_.holdsNewerCopy()) {
    if (auto copy = browser_.loadCopy()) {
      std::lock_guard lock(mutex_);
      linked_ = false;
      name_ = opened->name;
      error_ = FileError::Failed;
      return copy;
    }
  }
  std::lock_guard lock(mutex_);
  linked_ = true;
  name_ = opened->name;
  return opened->data;
}

void DataStore::save(const AppData& document) {
  bool linked = false;
  {
    std::lock_guard lock(mutex_);
    linked = linked_;
  }
  if (!linked) {
    browser_.save(document);
    return;
  }
  bool failed = false;
  try {
    if (files_.write(document)) return;
  } catch (...) {
    failed = true;
  }
  {
    std::lock_guard lock(mutex_);
    linked_ = false;
    if (failed) error_ = FileError::Failed;
  }
  publish();
  // The remembered file now holds an older document than the copy.
  browser_.save(document, failed ? NewerMark::Set : NewerMark::Keep);
}

std::shared_ptr<const AppData> DataStore::openFile(const std::optional<std::string>& path) {
  std::optional<OpenedFile> opened = path ? files_.openPath(*path) : files_.open();
  if (!opened) return nullptr;
  bool written = false;
  try {
    written = files_.write(*opened->data);
  } catch (...) {
    setError(FileError::Failed);
  }
  {
    std::lock_guard lock(mutex_);
    name_ = opened->name;
    linked_ = written;
  }
  // The copy, when kept, holds what the file holds: it is not newer.
  if (written) {
    browser_.clear();
  } else {
    browser_.save(*opened->data, NewerMark::Clear);
  }
  publish();
  return opened->data;
}

bool DataStore::saveFile(const AppData& document, std::string_view name) {
  bool linked = false;
  {
    std::lock_guard lock(mutex_);
    linked = linked_;
  }
  if (linked) {
    bool written = false;
    try {
      written = files_.write(document);
    } catch (...) {
      // No error is recorded: the save-as dialog that follows takes over.
    }
    if (written) return true;
    {
      std::lock_guard lock(mutex_);
      linked_ = false;
    }
    browser_.save(document, NewerMark::Set);
    publish();
  }
  return saveFileAs(document, name);
}

bool DataStore::saveFileAs(const AppData& document, std::string_view name) {
  std::string proposed(name);
  if (proposed.empty()) {
    std::lock_guard lock(mutex_);
    proposed = name_.value_or(std::string(kDefaultFileName));
  }
  std::optional<SavedFile> saved = files_.saveAs(document, proposed);
  if (!saved) return false;
  {
    std::lock_guard lock(mutex_);
    name_ = saved->name;
    linked_ = saved->linked;
  }
  if (saved->linked) {
    browser_.clear();
  } else {
    browser_.save(document, NewerMark::Clear);
  }
  publish();
  return true;
}

void DataStore::keepInBrowser(const AppData& document) {
  files_.release();
  {
    std::lock_guard lock(mutex_);
    linked_ = false;
    name_.reset();
  }
  browser_.save(document, NewerMark::Clear);
  publish();
}

}  // namespace calepa
