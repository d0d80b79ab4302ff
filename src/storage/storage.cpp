#include "storage/storage.h"

#include <cstdio>
#include <exception>

namespace calepa {

Result<std::unique_ptr<Storage>> Storage::open(const std::filesystem::path& dataDirectory,
                                               FileDialogs& dialogs, const Clock& clock) {
  auto local = LocalStore::open(dataDirectory);
  if (!local) return Result<std::unique_ptr<Storage>>::failure(local.error());
  std::unique_ptr<Storage> storage(new Storage());
  storage->local_ = std::move(local.value());
  storage->port_ = std::make_unique<DesktopFilePort>(*storage->local_, dialogs, clock,
                                                     dataDirectory / "verrous");
  storage->browser_ = std::make_unique<BrowserStore>(*storage->local_, clock);
  storage->data_ = std::make_unique<DataStore>(*storage->port_, *storage->browser_);
  storage->backups_ = std::make_unique<Backups>(dataDirectory / "sauvegardes", clock);
  // Before the program first rewrites a file it read, the file as it was is
  // kept (normalisation drops what it cannot use).
  storage->port_->keepOriginalsWith(
      [backups = storage->backups_.get()](const std::string& path, std::string_view bytes) {
        try {
          backups->takeBefore(path, bytes);
        } catch (const std::exception& error) {
          std::fprintf(stderr, "calepa: the backup could not be written: %s\n", error.what());
        }
      });
  try {
    storage->app_ = std::make_unique<AppStore>(*storage->data_);
    storage->app_->keepBackups(*storage->backups_);
  } catch (const std::exception& failure) {
    return Result<std::unique_ptr<Storage>>::failure(failure.what());
  }
  return Result<std::unique_ptr<Storage>>::success(std::move(storage));
}

}  // namespace calepa
