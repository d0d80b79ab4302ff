#include "storage/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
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
  throw StorageError(file.string() + ": " + std::strerror(error), error);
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
  // The file is read in one call into a string of its size and one byte more,
  // which tells that it did not grow meanwhile; a file that grew is read on
  // in blocks, up to the limit.
  std::string bytes;
  std::size_t used = 0;
  std::size_t block = static_cast<std::size_t>(info.st_size) + 1;
  for (;;) {
    if (bytes.size() - used < block) bytes.resize(used + block);
    const ssize_t count = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (count < 0) {
      if (errno == EINTR) continue;
      fail(file, errno);
    }
    if (count == 0) break;
    used += static_cast<std::size_t>(count);
    if (used > maxBytes) throw CalepaFileError();
    block = 65536;
  }
  bytes.resize(used);
  return bytes;
}

std::shared_ptr<const std::string_view> mapWholeFile(const std::filesystem::path& file,
                                                     std::size_t maxBytes) {
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) fail(file, errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) fail(file, errno);
  if (S_ISDIR(info.st_mode)) fail(file, EISDIR);
  if (!S_ISREG(info.st_mode)) throw CalepaFileError();
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) throw CalepaFileError();
  const auto size = static_cast<std::size_t>(info.st_size);
  void* mapped = size == 0
                     ? MAP_FAILED
                     : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
  if (mapped == MAP_FAILED) {
    struct Copy {
      std::string text;
      std::string_view bytes;
    };
    auto copy = std::make_shared<Copy>();
    copy->text = readWholeFile(file, maxBytes);
    copy->bytes = copy->text;
    return {copy, &copy->bytes};
  }
  // The descriptor may close: the mapping holds the file.
  class Mapping {
   public:
    Mapping(void* data, std::size_t size)
        : data_(data), size_(size), bytes(static_cast<const char*>(data), size) {}
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() { ::munmap(data_, size_); }

   private:
    void* data_;
    std::size_t size_;

   public:
    const std::string_view bytes;
  };
  auto mapping = std::make_shared<const Mapping>(mapped, size);
  return {mapping, &mapping->bytes};
}

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& link)
    : file_(resolvedTarget(link)), folder_(file_.parent_path()) {
  if (folder_.empty()) folder_ = ".";
  std::optional<struct stat> existing;
  struct stat info {};
  if (::stat(file_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) fail(file_, EISDIR);
    // Renaming over the file would succeed even when the user made it
    // read-only (and for root always), so the permission is checked here.
    if ((info.st_mode & 0222) == 0 || ::access(file_.c_str(), W_OK) != 0) fail(file_, EACCES);
    existing = info;
  } else if (errno != ENOENT) {
    fail(file_, errno);
  }

  // Appended rather than "." + ...: GCC 12 at -O3 warns of a possible overlap
  // in that concatenation (-Wrestrict), a false positive.
  std::string hidden = ".";
  hidden.append(file_.filename().string()).append(".XXXXXX");
  temporary_ = (folder_ / hidden).string();
  fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) fail(file_, errno);
  try {
    // Held until the descriptor is closed, after the rename: while it is
    // held, no other start takes this file for debris.
    if (::flock(fd_, LOCK_EX) != 0) fail(file_, errno);
    // The replacement keeps the mode and owner of the file it replaces; a new
    // file keeps the temporary file's mode, readable by its owner only.
    if (existing) {
      if (::fchmod(fd_, existing->st_mode & 07777) != 0) fail(file_, errno);
      if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) {
        // Only root may give a file away; anyone else keeps the file as their own.
        [[maybe_unused]] const int owned = ::fchown(fd_, existing->st_uid, existing->st_gid);
      }
    }
  } catch (...) {
    ::unlink(temporary_.c_str());
    ::close(fd_);
    throw;
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  if (done_) return;
  ::unlink(temporary_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

void AtomicFileWriter::write(std::span<const std::string_view> pieces) {
  writeAll(fd_, pieces, file_);
}

void AtomicFileWriter::commit(const TargetCheck& check) {
  if (::fsync(fd_) != 0) fail(file_, errno);
  struct stat info {};
  if (::fstat(fd_, &info) != 0) fail(file_, errno);
  written_ = FileIdentity{
      static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
      static_cast<std::int64_t>(info.st_size),
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
  // The lock goes with the descriptor, so the file is unlinked before it is
  // released whenever the commit fails from here on.
  Descriptor closing(std::exchange(fd_, -1));
  if (check && !check()) {
    throw TargetChangedError(file_.string() + ": changed by another program during the save");
  }
  if (::rename(temporary_.c_str(), file_.c_str()) != 0) fail(file_, errno);
  done_ = true;
  // Closing reports a delayed write failure on some file systems; the bytes
  // were synced already, so only the lock is released here.
  closing.close();
  // The rename is durable only once the folder itself is synced.
  Descriptor dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || ::fsync(dir.get()) != 0) fail(file_, errno);
}

void writeFileAtomically(const std::filesystem::path& link, std::string_view bytes) {
  writeFileAtomically(link, std::span<const std::string_view>(&bytes, 1));
}

void writeFileAtomically(const std::filesystem::path& link,
                         std::span<const std::string_view> pieces, const TargetCheck& check,
                         FileIdentity* written) {
  AtomicFileWriter writer(link);
  writer.write(pieces);
  writer.commit(check);
  if (written) *written = writer.written();
}

namespace {

int removeStale(const std::filesystem::path& folder,
                const std::function<bool(std::string_view)>& isDebris,
                std::chrono::system_clock::time_point before) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return 0;
  const auto limit =
      std::chrono::duration_cast<std::chrono::nanoseconds>(before.time_since_epoch());
  int removed = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!isDebris(entry->d_name)) continue;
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

}  // namespace

int removeStaleTemporaryFiles(const std::filesystem::path& link,
                              std::chrono::system_clock::time_point before) {
  const std::filesystem::path file = resolvedTarget(link);
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  const std::string target = file.filename().string();
  return removeStale(
      folder, [&](std::string_view name) { return isTemporaryNameOf(name, target); }, before);
}

int removeStaleTemporaryFilesIn(const std::filesystem::path& folder,
                                const std::function<bool(std::string_view)>& isTarget,
                                std::chrono::system_clock::time_point before) {
  return removeStale(
      folder,
      [&](std::string_view name) {
        // "." + the target's name + "." + six letters or digits.
        constexpr std::size_t kSuffix = 7;
        if (name.size() <= 1 + kSuffix || name.front() != '.') return false;
        const std::string_view target = name.substr(1, name.size() - 1 - kSuffix);
        return isTemporaryNameOf(name, target) && isTarget(target);
      },
      before);
}

}  // namespace calepa
