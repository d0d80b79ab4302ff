#include "storage/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "features/document/document.h"
#include "storage/result.h"

namespace calepa {

namespace {

[[noreturn]] void fail(const std::filesystem::path& file, int error) {
  throw StorageError(file.string() + ": " + std::strerror(error));
}

// Closes the descriptor when the scope ends, whatever happens.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the failure, which for some file systems is the
  // first sign that the data did not reach the disk.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

// Gathers the pieces into as few writes as the system takes.
void writeAll(int fd, std::span<const std::string_view> pieces, const std::filesystem::path& file) {
  constexpr std::size_t kBatch = IOV_MAX;
  std::vector<iovec> batch;
  batch.reserve(std::min(pieces.size(), kBatch));
  std::size_t next = 0;  // the first piece not in a batch yet
  while (next < pieces.size() || !batch.empty()) {
    while (batch.size() < kBatch && next < pieces.size()) {
      const std::string_view piece = pieces[next++];
      if (!piece.empty()) batch.push_back({const_cast<char*>(piece.data()), piece.size()});
    }
    if (batch.empty()) break;
    const ssize_t count = ::writev(fd, batch.data(), static_cast<int>(batch.size()));
    if (count < 0) {
      if (errno == EINTR) continue;
      fail(file, errno);
    }
    // Drops what was written: whole pieces, then the written start of the next.
    auto written = static_cast<std::size_t>(count);
    std::size_t done = 0;
    while (done < batch.size() && written >= batch[done].iov_len) written -= batch[done++].iov_len;
    batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(done));
    if (written > 0) {
      batch.front().iov_base = static_cast<char*>(batch.front().iov_base) + written;
      batch.front().iov_len -= written;
    }
  }
}

// A symbolic link stays a link: the file it points to is the one replaced,
// and its temporary files sit beside that file.
std::filesystem::path resolvedTarget(const std::filesystem::path& link) {
  std::error_code ignored;
  std::filesystem::path file = std::filesystem::is_symlink(link, ignored)
                                   ? std::filesystem::weakly_canonical(link, ignored)
                                   : link;
  return file.empty() ? link : file;
}

bool isTemporaryNameOf(std::string_view name, std::string_view target) {
  constexpr std::size_t kSuffix = 7;  // "." and the six characters of mkostemp
  if (name.size() != 1 + target.size() + kSuffix || name.front() != '.') return false;
  if (name.substr(1, target.size()) != target || name[1 + target.size()] != '.') return false;
  return std::all_of(name.end() - 6, name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::string readWholeFile(const std::filesystem::path& file, std::size_t maxBytes) {
  // Opened without waiting, so that a named pipe cannot hold the program.
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) fail(file, errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) fail(file, errno);
  if (S_ISDIR(info.st_mode)) fail(file, EISDIR);
  // A pipe, a device or a socket is not a document, and reading one may
  // never end.
  if (!S_ISREG(info.st_mode)) throw CalepaFileError();
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) throw CalepaFileError();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      fail(file, errno);
    }
    if (count == 0) break;
    // The file may grow while it is read.
    if (bytes.size() + static_cast<std::size_t>(count) > maxBytes) throw CalepaFileError();
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes;
}

void writeFileAtomically(const std::filesystem::path& link, std::string_view bytes) {
  writeFileAtomically(link, std::span<const std::string_view>(&bytes, 1));
}

void writeFileAtomically(const std::filesystem::path& link,
                         std::span<const std::string_view> pieces) {
  const std::filesystem::path file = resolvedTarget(link);
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";

  std::optional<struct stat> existing;
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) fail(file, EISDIR);
    // Renaming over the file would succeed even when the user made it
    // read-only (and for root always), so the permission is checked here.
    if ((info.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0) fail(file, EACCES);
    existing = info;
  } else if (errno != ENOENT) {
    fail(file, errno);
  }

  // Appended rather than "." + ...: GCC 12 at -O3 warns of a possible overlap
  // in that concatenation (-Wrestrict), a false positive.
  std::string hidden = ".";
  hidden.append(file.filename().string()).append(".XXXXXX");
  std::string temporary = (folder / hidden).string();
  Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) fail(file, errno);
  try {
    // Held until the descriptor is closed, after the rename: while it is
    // held, no other start takes this file for debris.
    if (::flock(fd.get(), LOCK_EX) != 0) fail(file, errno);
    // The replacement keeps the mode and owner of the file it replaces; a new
    // file keeps the temporary file's mode, readable by its owner only.
    if (existing) {
      if (::fchmod(fd.get(), existing->st_mode & 07777) != 0) fail(file, errno);
      if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) {
        // Only root may give a file away; anyone else keeps the file as their own.
        [[maybe_unused]] const int owned = ::fchown(fd.get(), existing->st_uid, existing->st_gid);
      }
    }
    writeAll(fd.get(), pieces, file);
    if (::fsync(fd.get()) != 0) fail(file, errno);
    if (fd.close() != 0) fail(file, errno);
    if (::rename(temporary.c_str(), file.c_str()) != 0) fail(file, errno);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  // The rename is durable only once the folder itself is synced.
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || ::fsync(dir.get()) != 0) fail(file, errno);
}

int removeStaleTemporaryFiles(const std::filesystem::path& link,
                              std::chrono::system_clock::time_point before) {
  const std::filesystem::path file = resolvedTarget(link);
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  const std::string target = file.filename().string();
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return 0;
  const auto limit =
      std::chrono::duration_cast<std::chrono::nanoseconds>(before.time_since_epoch());
  int removed = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!isTemporaryNameOf(entry->d_name, target)) continue;
    const std::filesystem::path candidate = folder / entry->d_name;
    // Opened without following a link, and never blocking on a FIFO.
    Descriptor fd(::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) continue;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
      continue;
    }
    const auto modified =
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    if (modified >= limit) continue;
    // A writer that is alive holds the lock; a killed one released it.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::unlink(candidate.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace calepa
