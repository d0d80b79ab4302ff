#pragma once

// Whole-file reading and writing for the linked document file.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "storage/result.h"

namespace calepa {

// The largest file read as a document: several times a household's
// million operations.
inline constexpr std::size_t kMaxDocumentFileBytes = std::size_t{1} << 30;

// The bytes of a regular file (or of the one a symbolic link names), in one
// read. Throws
// StorageError whose message ends with the system's reason, such as "No such
// file or directory", and CalepaFileError for what cannot be a document: a
// pipe, a device or a socket (never waited on), or more than maxBytes.
std::string readWholeFile(const std::filesystem::path& file,
                          std::size_t maxBytes = kMaxDocumentFileBytes);

// The same bytes, with the same checks and errors, mapped from the system's
// cache instead of copied: a large document is then neither copied nor given
// fresh memory that the kernel must clear (a few milliseconds for hundreds of
// megabytes, against a few hundred for a copy). Meant for bytes let go soon
// after they are read: a program that shortens the file while it is mapped
// would make its end unreadable. An empty file is read.
std::shared_ptr<const std::string_view> mapWholeFile(const std::filesystem::path& file,
                                                     std::size_t maxBytes = kMaxDocumentFileBytes);

// Thrown by a replacement whose last check found that another program changed
// the target meanwhile: the target is left as that program wrote it.
class TargetChangedError : public StorageError {
 public:
  using StorageError::StorageError;
};

// What tells one file apart from another at one path, and its last change.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Asked right before the rename, with nothing left to do but the rename:
// false when the target must not be replaced any more.
using TargetCheck = std::function<bool()>;

// One atomic replacement of a file, for writers that produce the text as they
// go (writeFileAtomically below is the whole of it at once). The constructor
// checks the target and makes the locked temporary file beside it; commit()
// syncs it and renames it over the target, then syncs the folder. Without a
// commit, the temporary file is removed. Every failure throws StorageError.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::filesystem::path& file);
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter();

  // The temporary file, for a writer that writes it itself (from another
  // thread, say); it stays open until commit().
  int descriptor() const { return fd_; }
  const std::filesystem::path& target() const { return file_; }
  void write(std::span<const std::string_view> pieces);
  // With a check, a target that it refuses is left as it is, the temporary
  // file removed and TargetChangedError thrown.
  void commit(const TargetCheck& check = {});
  // The file written, as it was renamed: taken from the file itself, so that
  // another program replacing it right after the rename is not taken for it.
  const FileIdentity& written() const { return written_; }

 private:
  std::filesystem::path file_;
  std::filesystem::path folder_;
  std::string temporary_;
  int fd_ = -1;
  bool done_ = false;
  FileIdentity written_;
};

// Replaces the file with the bytes so that a crash at any moment leaves either
// the old or the new whole file: the bytes go to a temporary file in the same
// folder, which is synced and renamed over the target, and the folder is
// synced. A new file is readable by its owner only (0600); an existing one
// keeps its mode and owner. A target that is marked read-only (no write permission bit, or
// refused by access(2)) is not replaced. On failure the temporary file is
// removed and StorageError is thrown; the target is left untouched.
// The temporary file is locked (flock) by its writer for as long as it
// exists, which tells a live write apart from the debris of a killed one.
void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);
// The same for a text in pieces, written one after the other as one file;
// with a check, as AtomicFileWriter::commit, and `written` as its written().
void writeFileAtomically(const std::filesystem::path& file,
                         std::span<const std::string_view> pieces, const TargetCheck& check = {},
                         FileIdentity* written = nullptr);

// Removes the debris that a process killed during writeFileAtomically leaves
// beside `file`: hidden files named "." + the file's name + "." + six letters
// or digits, regular and owned by the user. One is removed only when it was
// last modified before `before` (the start of this process) and no process
// holds its lock, so that a write still running in another process is never
// disturbed. Gives the number of files removed; failures are skipped.

int removeStaleTemporaryFiles(const std::filesystem::path& file,
                              std::chrono::system_clock::time_point before);
// The same in a folder for every target whose name `isTarget` accepts.
int removeStaleTemporaryFilesIn(const std::filesystem::path& folder,
                                const std::function<bool(std::string_view)>& isTarget,
                                std::chrono::system_clock::time_point before);

}  // namespace calepa
