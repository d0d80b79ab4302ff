#pragma once

// The file port: how the data store reaches the document file. The desktop
// port remembers the linked path in the local store, lets the user choose
// files through the host's dialogs, and reads or writes only files that came
// from a dialog, in this run or an earlier one.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "features/document/document_text.h"
#include "storage/file_dialogs.h"
#include "storage/file_lock.h"
#include "storage/files.h"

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
  // A file another program changed since it was last read or written is left
  // as it is, and the document goes beside it.
  virtual bool write(const AppData& document) = 0;
  // The same when the user asks for it ("Enregistrer"): the linked file is
  // replaced even when another program changed it.
  virtual bool replace(const AppData& document) { return write(document); }
  // Lets the user choose a place proposing the name, writes there and links
  // it; nothing when the user cancelled.
  virtual std::optional<SavedFile> saveAs(const AppData& document, std::string_view name) = 0;
  // Forgets the linked file, also for later runs.
  virtual void release() = 0;
  // Display name of the linked file.
  virtual std::optional<std::string> linkedName() const = 0;
  // The full path of the remembered file that restore() found missing, once.
  virtual std::optional<std::string> takeMissingFile() { return std::nullopt; }
  // When the latest write() found the linked file changed by another program
  // since this program last read or wrote it, the file was left as it was and
  // the document went to a new file beside it, now the linked one: the paths
  // of the file left and of the new file, once.
  struct Diverted {
    std::string changedFile;
    std::string copy;
  };
  virtual std::optional<Diverted> takeDiverted() { return std::nullopt; }
  // The full path of the linked file; safe to call from any thread.
  virtual std::optional<std::string> linkedPath() const { return std::nullopt; }
  // The bytes of the linked file as restore() or open() read them, until the
  // first write after the reading; nothing otherwise.
  virtual std::shared_ptr<const std::string_view> bytesRead() const { return nullptr; }
  // Lets go of them: the next write is made whatever the file holds.
  virtual void forgetBytesRead() {}
  // Throws when the linked file could not be replaced (it is marked
  // read-only, or its folder refuses new files); nothing is written.
  virtual void checkWritable() const {}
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

  // restore() and open() also clear the debris of writes killed in earlier
  // runs beside the file (removeStaleTemporaryFiles).
  std::optional<OpenedFile> restore() override;
  std::optional<OpenedFile> open() override;
  // `path` must be absolute; any other path is refused.
  std::optional<OpenedFile> openPath(const std::string& path) override;
  bool write(const AppData& document) override;
  bool replace(const AppData& document) override;
  std::optional<SavedFile> saveAs(const AppData& document, std::string_view name) override;
  void release() override;
  std::optional<std::string> linkedName() const override;
  std::optional<std::string> takeMissingFile() override;
  std::optional<Diverted> takeDiverted() override;
  std::optional<std::string> linkedPath() const override;
  std::shared_ptr<const std::string_view> bytesRead() const override;
  void forgetBytesRead() override { bytesRead_.reset(); }
  void checkWritable() const override;

  // Called on the first write after the user opened a file, when that write
  // changes the file's bytes, with the file's path and the bytes read: the file as
  // it was before the program first rewrote it (normalisation drops what it
  // cannot use). A write whose text is the bytes read is not made at all.
  using OriginalKeeper = std::function<void(const std::string& path, std::string_view bytes)>;
  void keepOriginalsWith(OriginalKeeper keeper) { keepOriginal_ = std::move(keeper); }

 private:
  // What this program last read from or wrote to a file: another program
  // changed the file when its identity, size or time differs and its bytes
  // are not the ones known. The bytes known are those read (by their hash),
  // or, after a write, the writer's last text.
  struct Fingerprint {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::optional<std::uint64_t> hash;  // of the bytes read
    // After a failed write the writer's last text is in no file, and the
    // bytes last written are no longer known: any other bytes are a change.
    bool bytesUnknown = false;
  };
  static std::optional<Fingerprint> fingerprint(const std::string& path,
                                                std::optional<std::uint64_t> hash);
  // write() and replace(): the latter does not look for another program's change.
  bool writeLinked(const AppData& document, bool keepOthersChanges);
  bool changedElsewhere(const std::string& path);
  // Writes a text just made by texts_ to `path`, which becomes the known file;
  // a check is asked right before the rename (AtomicFileWriter::commit).
  void writeText(const std::string& path, std::span<const std::string_view> text,
                 const TargetCheck& check = {});
  // Reads the file just linked: its bytes become bytesRead(); `hash` is
  // their contentHash when already taken.
  void noteRead(const std::string& path, std::shared_ptr<const std::string_view> bytes,
                std::optional<std::uint64_t> hash = std::nullopt);
  // Writes the document beside the changed file under a free name and links it.
  void divert(std::string changed, std::span<const std::string_view> text);
  void remember(const std::string& path);
  // Writes a file that is not the remembered one, noting it first so that the
  // next start removes what a killed write leaves beside it.
  void writeNewFile(const std::string& path, const std::function<void()>& write);
  // Removes what a write noted by writeNewFile left in a run that ended in it.
  void removeDebrisOfPendingWrite();
  // Takes the lock of the file about to be linked (kept when it is the
  // linked one); throws FileInUseError when another program holds it.
  void lock(const std::string& path);
  LocalStore& local_;
  FileDialogs& dialogs_;
  const Clock& clock_;
  // Temporary files beside a linked file that are older than this, and not
  // locked by a writer, are the debris of a killed write (files.h).
  std::chrono::system_clock::time_point started_;
  std::optional<std::string> path_;
  // path_ for other threads.
  mutable std::mutex pathMutex_;
  std::optional<std::string> sharedPath_;
  std::shared_ptr<const std::string_view> bytesRead_;
  OriginalKeeper keepOriginal_;
  // Whether bytesRead_ come from open() rather than restore().
  bool openedByUser_ = false;
  std::optional<Fingerprint> known_;  // of the linked file
  std::optional<std::string> missing_;
  std::optional<Diverted> diverted_;
  // Every write of a version of the document goes through it, so that the
  // records a change left alone are not written again.
  DocumentTextWriter texts_;
  std::filesystem::path lockFolder_;
  std::optional<FileLock> lock_;
};

// The name of the copy written beside `file` when another program changed it:
// "Comptes (copie Calepa du 2026-03-05 à 14h07).calepa", with " 2", " 3"...
// after the time when that name is taken.
std::string divertedCopyName(std::string_view file, int attempt, std::string_view dateTime);

}  // namespace calepa
