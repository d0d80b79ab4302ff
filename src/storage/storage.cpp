/*
 * Builds the storage stack on a data folder, each part holding references to parts built before
 * it. Whether the folder's lock was obtained sets the mode: without it the database is opened
 * read-only, the port gets an empty lock folder and the app store is given no backups. A failure
 * handled here returns a failed Result, and the half-filled Storage releases what it already
 * owned.
 */
#include "storage/storage.h"

#include <cstdio>
#include <exception>

namespace calepa {

Result<std::unique_ptr<Storage>> Storage::open(const std::filesystem::path& dataDirectory,
                                               FileDialogs& dialogs, const Clock& clock) {
  using R = Result<std::unique_ptr<Storage>>;
  if (auto failure = LocalStore::makeDirectory(dataDirectory)) return R::failure(*failure);
  std::unique_ptr<Storage> storage(new Storage());
  try {
    storage->folderLock_ = FileLock::acquireFolder(dataDirectory);
  } catch (const StorageError& failure) {
    return R::failure(failure.what());
  }
  // A throw from acquireFolder ends the opening, while an empty result only means going on without
  // the right to write.
  const bool readOnly = !storage->folderLock_;
  auto local = LocalStore::open(
      dataDirectory, readOnly ? LocalStore::Access::ReadOnly : LocalStore::Access::ReadWrite);
  if (!local) return R::failure(local.error());
  storage->local_ = std::move(local.value());
  // Read-only, the linked file is read without its lock, which the writer holds.
  storage->port_ = std::make_unique<DesktopFilePort>(
      *storage->local_, dialogs, clock,
      readOnly ? std::filesystem::path() : dataDirectory / "verrous");
  storage->browser_ = std::make_unique<BrowserStore>(*storage->local_, clock);
  storage->data_ = std::make_unique<DataStore>(*storage->port_, *storage->browser_);
  storage->backups_ = std::make_unique<Backups>(dataDirectory / "sauvegardes", clock);
  // Before the program first rewrites a file it read, the file as it was is
  // kept (normalisation drops what it cannot use).
  storage->port_->keepOriginalsWith([backups = storage->backups_.get()](const std::string& path,
                                                                        std::string_view bytes) {
    // The port calls this before it rewrites a file, so a failed backup is reported on stderr and
    // its exception does not travel into that write.
    try {
      backups->takeBefore(path, bytes);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "calepa : la sauvegarde n’a pas pu être écrite : %s\n", error.what());
    }
  });
  try {
    // The notice and the full-store state go into the data store before the app store is built on
    // it.
    if (readOnly) {
      storage->data_->addNotice({StorageNoticeKind::ReadOnly, dataDirectory.string(), {}});
    }
    if (storage->local_->openedFull()) storage->data_->startWithLocalStoreFull();
    storage->app_ = std::make_unique<AppStore>(*storage->data_, readOnly);
    storage->app_->keepSettings(*storage->local_);
    if (!readOnly) storage->app_->keepBackups(*storage->backups_);
  } catch (const std::exception& failure) {
    return R::failure(failure.what());
  }
  return R::success(std::move(storage));
}

}  // namespace calepa
