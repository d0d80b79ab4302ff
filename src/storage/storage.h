#pragma once

// Everything the program keeps, assembled once at start by the host: the
// local store in the data folder, the desktop file port, the data store and
// the app store holding the loaded document.

#include <filesystem>
#include <memory>
#include <optional>

#include "storage/app_store.h"
#include "storage/backups.h"
#include "storage/browser_store.h"
#include "storage/data_store.h"
#include "storage/file_dialogs.h"
#include "storage/file_lock.h"
#include "storage/file_port.h"
#include "storage/local_store.h"
#include "storage/result.h"

namespace calepa {

class Clock;

class Storage {
 public:
  // Opens the local store in the folder (created with mode 0700) and loads
  // the document; the backups of the linked file go to its folder
  // "sauvegardes". The dialogs and the clock must outlive the storage. Fails
  // when the folder or the database cannot be opened.
  // One program writes a data folder at a time (its lock, FileLock): a
  // storage opened while another program holds it is read-only. It shows the
  // document that program last saved, with a notice saying so, writes
  // nothing, and its app store refuses every change (ReadOnlyError).
  static Result<std::unique_ptr<Storage>> open(const std::filesystem::path& dataDirectory,
                                               FileDialogs& dialogs, const Clock& clock);

  LocalStore& localStore() { return *local_; }
  AppStore& appStore() { return *app_; }
  bool readOnly() const { return !folderLock_; }

 private:
  Storage() = default;
  std::optional<FileLock> folderLock_;  // held by the folder's one writer
  std::unique_ptr<LocalStore> local_;
  std::unique_ptr<DesktopFilePort> port_;
  std::unique_ptr<BrowserStore> browser_;
  std::unique_ptr<DataStore> data_;
  std::unique_ptr<Backups> backups_;
  std::unique_ptr<AppStore> app_;  // last: destroyed first, after its final save
};

}  // namespace calepa
