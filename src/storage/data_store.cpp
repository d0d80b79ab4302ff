#include "storage/data_store.h"

#include <algorithm>
#include <vector>

#include "features/document/document.h"
#include "storage/browser_store.h"
#include "storage/file_lock.h"
#include "storage/file_port.h"
#include "storage/files.h"
#include "storage/local_store.h"

namespace calepa {

std::string_view fileErrorName(FileError error) {
  return error == FileError::Invalid ? "invalid" : error == FileError::InUse ? "inUse" : "failed";
}

std::string_view storageNoticeName(StorageNoticeKind kind) {
  switch (kind) {
    case StorageNoticeKind::UnsavedChangesLost:
      return "unsavedChangesLost";
    case StorageNoticeKind::FileNotFound:
      return "fileNotFound";
    case StorageNoticeKind::FileChangedElsewhere:
      return "fileChangedElsewhere";
    case StorageNoticeKind::NewerCopyShown:
      return "newerCopyShown";
    case StorageNoticeKind::ReadOnly:
      return "readOnly";
    case StorageNoticeKind::LocalStoreFull:
      return "localStoreFull";
    case StorageNoticeKind::RescueCopyFound:
      return "rescueCopyFound";
    case StorageNoticeKind::GivenFileNotOpened:
      return "givenFileNotOpened";
  }
  return "fileNotFound";
}

std::optional<StorageNoticeKind> storageNoticeKind(std::string_view name) {
  for (auto kind : {StorageNoticeKind::UnsavedChangesLost, StorageNoticeKind::FileNotFound,
                    StorageNoticeKind::FileChangedElsewhere, StorageNoticeKind::NewerCopyShown,
                    StorageNoticeKind::ReadOnly, StorageNoticeKind::LocalStoreFull,
                    StorageNoticeKind::RescueCopyFound, StorageNoticeKind::GivenFileNotOpened}) {
    if (storageNoticeName(kind) == name) return kind;
  }
  return std::nullopt;
}

DataStore::DataStore(FilePort& files, BrowserStore& browser) : files_(files), browser_(browser) {}

StoreLocation DataStore::location() const {
  std::lock_guard lock(mutex_);
  return StoreLocation{name_, linked_, notices_};
}

std::optional<std::string> DataStore::linkedPath() const {
  {
    std::lock_guard lock(mutex_);
    if (!linked_) return std::nullopt;
  }
  return files_.linkedPath();
}

std::shared_ptr<const std::string_view> DataStore::bytesRead() const { return files_.bytesRead(); }

void DataStore::forgetBytesRead() { files_.forgetBytesRead(); }

void DataStore::addNotice(StorageNotice notice) {
  std::lock_guard lock(mutex_);
  // One notice of each kind: the latest says what holds now.
  std::erase_if(notices_, [&](const StorageNotice& n) { return n.kind == notice.kind; });
  notices_.push_back(std::move(notice));
}

void DataStore::dismissNotices(std::optional<StorageNoticeKind> kind) {
  bool lostDismissed = false;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(notices_, [&](const StorageNotice& n) {
      // A file command does not free the local store's disk: its notice
      // stays until the user dismisses it.
      if (!kind && localStoreFull_ && n.kind == StorageNoticeKind::LocalStoreFull) return false;
      const bool match = !kind || n.kind == *kind;
      if (match && n.kind == StorageNoticeKind::UnsavedChangesLost) lostDismissed = true;
      return match;
    });
  }
  // The user has seen that the last changes of an earlier run were lost; the
  // record stays only while a save of this run is failing.
  if (lostDismissed && !copyFailed_) browser_.clearFailedSave();
}

void DataStore::saveCopy(const AppData& document, NewerMark mark) {
  try {
    browser_.save(document, mark);
  } catch (...) {
    copyFailed_ = true;
    browser_.recordFailedSave();
    throw;
  }
  if (copyFailed_) {
    copyFailed_ = false;
    // A later save kept everything: nothing of this run is lost. A notice of
    // an earlier run still waits for the user.
    bool noticeShown = false;
    {
      std::lock_guard lock(mutex_);
      noticeShown = std::any_of(notices_.begin(), notices_.end(), [](const StorageNotice& n) {
        return n.kind == StorageNoticeKind::UnsavedChangesLost;
      });
    }
    if (!noticeShown) browser_.clearFailedSave();
  }
}

namespace {

constexpr std::string_view kRescueSuffix = " (copie de secours Calepa).calepa";

}  // namespace

std::vector<std::filesystem::path> DataStore::rescuePlaces() const {
  std::vector<std::filesystem::path> places;
  if (std::optional<std::string> remembered = browser_.rememberedFile()) {
    const std::filesystem::path file(*remembered);
    places.push_back(file.parent_path() /
                     (fileNameStem(file.filename().string()) + std::string(kRescueSuffix)));
  }
  const std::filesystem::path home = defaultDataDirectory();
  std::error_code ignored;
  if (home.is_absolute() && std::filesystem::weakly_canonical(home, ignored) !=
                                std::filesystem::weakly_canonical(browser_.folder(), ignored)) {
    places.push_back(home / ("Calepa" + std::string(kRescueSuffix)));
  }
  return places;
}

void DataStore::saveKept(const AppData& document, NewerMark mark) {
  try {
    saveCopy(document, mark);
  } catch (...) {
    std::optional<std::filesystem::path> place;
    const std::string text = serialiseDocument(document);
    for (const std::filesystem::path& candidate : rescuePlaces()) {
      try {
        // The data home is made as the data folder is, private to the user.
        if (LocalStore::makeDirectory(candidate.parent_path())) continue;
        writeFileAtomically(candidate, text);
        place = candidate;
        break;
      } catch (const std::exception&) {
        // The next place may take it.
      }
    }
    addNotice({StorageNoticeKind::LocalStoreFull, browser_.where(),
               place ? place->string() : std::string()});
    lastSaveKept_ = place.has_value();
    if (!place) {
      publish();
      throw;
    }
    rescued_ = place;
    // Nothing is lost: the next start finds the rescue file instead.
    browser_.clearFailedSave();
    publish();
    return;
  }
  lastSaveKept_ = true;
  if (rescued_) {
    // The copy holds everything again.
    std::error_code ignored;
    std::filesystem::remove(*rescued_, ignored);
    rescued_.reset();
  }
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
  if (browser_.failedSaveRecorded()) {
    addNotice({StorageNoticeKind::UnsavedChangesLost, {}, {}});
  }
  std::optional<OpenedFile> opened;
  const auto unlinked = [this](FileError error) {
    std::lock_guard lock(mutex_);
    linked_ = false;
    name_.reset();
    error_ = error;
  };
  try {
    opened = files_.restore();
  } catch (const CalepaFileError&) {
    unlinked(FileError::Invalid);
    supersedes_ = true;
  } catch (const FileInUseError&) {
    // Another program writes this file: this one starts without it, and the
    // file stays remembered for the next start.
    unlinked(FileError::InUse);
  } catch (...) {
    unlinked(FileError::Failed);
    supersedes_ = true;
  }
  if (auto missing = files_.takeMissingFile()) {
    addNotice({StorageNoticeKind::FileNotFound, std::move(*missing), {}});
  }
  // A rescue file holds changes that an earlier run could keep nowhere else;
  // it is named until the user opens it (then it is the remembered file) or
  // removes it.
  const std::optional<std::string> remembered = browser_.rememberedFile();
  for (const std::filesystem::path& place : rescuePlaces()) {
    std::error_code error;
    if (std::filesystem::is_regular_file(place, error) && place.string() != remembered) {
      addNotice({StorageNoticeKind::RescueCopyFound, place.string(), {}});
      break;
    }
  }
  if (localStoreFull_) {
    addNotice({StorageNoticeKind::LocalStoreFull, browser_.where(),
               opened && !browser_.holdsNewerCopy() ? browser_.rememberedFile().value_or("")
                                                    : std::string()});
  }
  if (!opened) return browser_.load();

  // A write to this file failed in an earlier run and the later changes went
  // to the local copy: the copy is newer, so it wins. The file stays
  // remembered and its name shown, and the error asks the user to save again.
  if (browser_.holdsNewerCopy()) {
    if (auto copy = browser_.loadCopy()) {
      addNotice({StorageNoticeKind::NewerCopyShown,
                 browser_.rememberedFile().value_or(opened->name), browser_.where()});
      supersedes_ = true;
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
    saveKept(document, supersedes_ ? NewerMark::Set : NewerMark::Keep);
    return;
  }
  bool failed = false;
  try {
    if (files_.write(document)) {
      if (auto diverted = files_.takeDiverted()) {
        addNotice({StorageNoticeKind::FileChangedElsewhere, std::move(diverted->changedFile),
                   diverted->copy});
        {
          std::lock_guard lock(mutex_);
          name_ = displayName(diverted->copy);
        }
        publish();
      }
      lastSaveKept_ = true;
      return;
    }
  } catch (...) {
    failed = true;
  }
  {
    std::lock_guard lock(mutex_);
    linked_ = false;
    if (failed) error_ = FileError::Failed;
  }
  if (failed) supersedes_ = true;
  publish();
  // The remembered file now holds an older document than the copy.
  saveKept(document, failed ? NewerMark::Set : NewerMark::Keep);
}

std::shared_ptr<const AppData> DataStore::openFile(const std::optional<std::string>& path) {
  std::optional<OpenedFile> opened = path ? files_.openPath(*path) : files_.open();
  if (!opened) return nullptr;
  // The file is not rewritten here: the first save (the app store hands the
  // opened document to its writer) writes it only when its normalised text
  // differs from what was read. A file that could not be written is not
  // linked, as a failed write would leave it.
  bool written = false;
  try {
    files_.checkWritable();
    written = true;
  } catch (...) {
    setError(FileError::Failed);
  }
  {
    std::lock_guard lock(mutex_);
    name_ = opened->name;
    linked_ = written;
  }
  // The copy, when kept, holds what the file holds: it is not newer, but
  // every change saved after it is.
  supersedes_ = !written;
  if (written) {
    browser_.clear();
    noteLinkedWhileLocalStoreFull();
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
      // The user asked for this file: it is replaced whoever changed it.
      written = files_.replace(document);
    } catch (...) {
      // No error is recorded: the save-as dialog that follows takes over.
    }
    if (written) return true;
    {
      std::lock_guard lock(mutex_);
      linked_ = false;
    }
    supersedes_ = true;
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
  supersedes_ = false;
  if (saved->linked) {
    browser_.clear();
    noteLinkedWhileLocalStoreFull();
  } else {
    browser_.save(document, NewerMark::Clear);
  }
  publish();
  return true;
}

void DataStore::noteLinkedWhileLocalStoreFull() {
  if (!localStoreFull_) return;
  if (std::optional<std::string> linked = files_.linkedPath()) {
    addNotice({StorageNoticeKind::LocalStoreFull, browser_.where(), *linked});
  }
}

void DataStore::keepInBrowser(const AppData& document) {
  // The copy is complete before the file is forgotten: a run that ends in
  // between (killed while a large copy is written) starts again on the file.
  try {
    browser_.save(document, NewerMark::Clear);
  } catch (...) {
    // The file stays linked and keeps the data; the notice says why the
    // local store did not take them.
    if (std::optional<std::string> linked = files_.linkedPath()) {
      addNotice({StorageNoticeKind::LocalStoreFull, browser_.where(), *linked});
      publish();
    }
    throw;
  }
  files_.release();
  supersedes_ = false;
  {
    std::lock_guard lock(mutex_);
    linked_ = false;
    name_.reset();
  }
  publish();
}

}  // namespace calepa
