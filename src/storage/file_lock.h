#pragma once

// One writer per document: while a program has a file linked it holds an
// advisory lock (flock) on a lock file of the data folder named after the
// file's path, so that a second program started on the same file finds it
// taken and leaves the file alone. The kernel releases the lock when the
// program ends, however it ends, so a crash never leaves a file locked.

#include <filesystem>
#include <optional>
#include <string>

#include "storage/result.h"

namespace calepa {

// The document is linked in another running program.
class FileInUseError : public StorageError {
 public:
  using StorageError::StorageError;
};

class FileLock {
 public:
  // Takes the lock of `document` (an absolute path) in `folder`, which is
  // created (0700) when missing; nothing when another program holds it.
  // Throws StorageError when the lock file cannot be opened.
  static std::optional<FileLock> acquire(const std::filesystem::path& folder,
                                         const std::string& document);
  // Takes the lock of the data folder itself (the file "calepa.lock" in it,
  // which names the holder's process): one program writes a data folder at a
  // time. Nothing when another program holds it. Throws StorageError when the
  // lock file cannot be opened.
  static std::optional<FileLock> acquireFolder(const std::filesystem::path& dataDirectory);
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  const std::string& document() const { return document_; }

 private:
  FileLock(int fd, std::string document) : fd_(fd), document_(std::move(document)) {}
  int fd_ = -1;
  std::string document_;
};

}  // namespace calepa
