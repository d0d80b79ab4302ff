#pragma once

// The file port: how the data store reaches the document file. The desktop
// port remembers the linked path in the local store, lets the user choose
// files through the host's dialogs, and reads or writes only files that came
// from a dialog, in this run or an earlier one.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "storage/file_dialogs.h"
#include "storage/file_lock.h"

namespace calepa {

struct AppData;
class Clock;
class LocalStore;

// A document read from a file, with the file's display name.
struct OpenedFile {
  std::shared_ptr<const AppData> data;
  std::string name;
};

// Where a document was saved: display name, and whether later writes go there.
struct SavedFile {
  std::string name;
  bool linked = false;
};

// Every operation may throw: CalepaFileError when the file is not a document,
// another std::exception when the file could not be read or written.
class FilePort {
 public:
  virtual ~FilePort() = default;
  // The file linked in an earlier run, read and checked; nothing when no file
  // is remembered or the remembered file no longer exists (then it is forgotten).
  virtual std::optional<OpenedFile> restore() = 0;
  // Lets the user choose a file, reads and checks it, and links it; nothing
  // when the user cancelled.
  virtual std::optional<OpenedFile> open() = 0;
  // Reads, checks and links the file at `path`, which the user chose without
  // the dialog (the file named on the command line): the rest is as open().
  virtual std::optional<OpenedFile> openPath(const std::string& path) = 0;
  // Writes the whole document to the linked file: false when none is linked.
  virtual bool write(const AppData& document) = 0;
  // Lets the user choose a place proposing the name, writes there and links
  // it; nothing when the user cancelled.
  virtual std::optional<SavedFile> saveAs(const AppData& document, std::string_view name) = 0;
  // Forgets the linked file, also for later runs.
  virtual void release() = 0;
  // Display name of the linked file.
  virtual std::optional<std::string> linkedName() const = 0;
};

// Titles and filter of the dialogs, fixed texts of the program.
inline constexpr std::string_view kOpenDialogTitle = "Ouvrir un fichier";
inline constexpr std::string_view kSaveDialogTitle = "Enregistrer sous";
inline constexpr std::string_view kFileFilterName = "Calepa";

// The file name without folders: trailing slashes and backslashes are
// removed, then what follows the last slash or backslash is kept.
std::string displayName(std::string_view path);
// Whether a failure message says that the file does not exist ("not found",
// "no such file", "cannot find the file", "os error 2", "enoent", any case).
bool isMissingFileFailure(std::string_view message);
// Whether a failure message says that the user cancelled ("cancel", any case).
bool isCancellation(std::string_view message);

class DesktopFilePort final : public FilePort {
 public:
  // The references must outlive the port. The clock stamps documents that
  // normalisation completes. With a lock folder, a linked file is locked
  // there (FileLock) and a file linked in another program is refused with
  // FileInUseError: it is neither linked nor written.
  DesktopFilePort(LocalStore& local, FileDialogs& dialogs, const Clock& clock,
                  std::filesystem::path lockFolder = {});

  std::optional<OpenedFile> restore() override;
  std::optional<OpenedFile> open() override;
  // `path` must be absolute; any other path is refused.
  std::optional<OpenedFile> openPath(const std::string& path) override;
  bool write(const AppData& document) override;
  std::optional<SavedFile> saveAs(const AppData& document, std::string_view name) override;
  void release() override;
  std::optional<std::string> linkedName() const override;

 private:
  void remember(const std::string& path);
  // Takes the lock of the file about to be linked (kept when it is the
  // linked one); throws FileInUseError when another program holds it.
  void lock(const std::string& path);
  LocalStore& local_;
  FileDialogs& dialogs_;
  const Clock& clock_;
  std::optional<std::string> path_;
  std::filesystem::path lockFolder_;
  std::optional<FileLock> lock_;
};

}  // namespace calepa
