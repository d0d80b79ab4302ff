#include "storage/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace calepa {

namespace {

// FNV-1a: the same name for the same path in every run and build.
std::string lockName(const std::string& document) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : document) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.lock", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace

std::optional<FileLock> FileLock::acquire(const std::filesystem::path& folder,
                                          const std::string& document) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw StorageError(folder.string() + ": " + std::strerror(errno));
  }
  // The same file reached by another spelling (a symbolic link, "..") is the
  // same document.
  std::error_code ignored;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(document, ignored);
  const std::string key = canonical.empty() ? document : canonical.string();
  const std::filesystem::path file = folder / lockName(key);
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw StorageError(file.string() + ": " + std::strerror(errno));
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return std::nullopt;
    throw StorageError(file.string() + ": " + std::strerror(error));
  }
  // The path inside tells a person which document the lock is for.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::write(fd, (key + "\n").data(), key.size() + 1);
  }
  return FileLock(fd, document);
}

std::optional<FileLock> FileLock::acquireFolder(const std::filesystem::path& dataDirectory) {
  const std::filesystem::path file = dataDirectory / "calepa.lock";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw StorageError(file.string() + ": " + std::strerror(errno));
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return std::nullopt;
    throw StorageError(file.string() + ": " + std::strerror(error));
  }
  // The process number inside tells a person which program holds the folder;
  // on a full disk it is left out, and the lock holds all the same.
  const std::string holder = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::write(fd, holder.data(), holder.size());
  }
  return FileLock(fd, file.string());
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), document_(std::move(other.document_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    document_ = std::move(other.document_);
  }
  return *this;
}

FileLock::~FileLock() {
  // Closing the descriptor releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace calepa
