#include "cli/commands.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/large_heap.h"
#include "features/document/document.h"
#include "storage/files.h"
#include "storage/result.h"
#include "storage/system_error_text.h"

namespace calepa {
namespace {

constexpr std::string_view kUsage =
    "Utilisation\u00a0:\n"
    "  calepa check FICHIER                  v\u00e9rifie un fichier Calepa\n"
    "  calepa normalise FICHIER [-o SORTIE]  \u00e9crit sa forme canonique\n"
    "  calepa statement FICHIER              lit un relev\u00e9 bancaire\n"
    "  calepa --help                         affiche cette aide\n"
    "  calepa --version                      affiche la version\n";

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Closes the descriptor when the scope ends.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, reporting the failure that a delayed write may surface here.
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

void writeAll(int fd, std::string_view text, const std::string& path) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throwErrno(path);
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The whole content of a file. A regular file is mapped rather than read: its
// pages are those the system already caches, so loading a large document
// neither copies it nor allocates (and clears) memory for it. Other files (a
// pipe) are read until their end.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  FileBytes(FileBytes&& other) noexcept { *this = std::move(other); }
  FileBytes& operator=(FileBytes&& other) noexcept {
    std::swap(mapped_, other.mapped_);
    std::swap(size_, other.size_);
    std::swap(read_, other.read_);
    return *this;
  }
  ~FileBytes() {
    if (mapped_ != nullptr) ::munmap(mapped_, size_);
  }

  static FileBytes mapped(void* data, std::size_t size) {
    FileBytes bytes;
    bytes.mapped_ = data;
    bytes.size_ = size;
    return bytes;
  }
  static FileBytes read(std::string text) {
    FileBytes bytes;
    bytes.read_ = std::move(text);
    return bytes;
  }
  std::string_view view() const {
    return mapped_ != nullptr ? std::string_view(static_cast<const char*>(mapped_), size_)
                              : std::string_view(read_);
  }

 private:
  void* mapped_ = nullptr;
  std::size_t size_ = 0;
  std::string read_;
};

// Throws std::system_error carrying the errno of the failed call.
FileBytes readFileBytes(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) throwErrno(path);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) throwErrno(path);
  if (S_ISDIR(info.st_mode)) throw std::system_error(EISDIR, std::generic_category(), path);
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    reserveHeapForDocument(size, HeapAfterReading::Kept);
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.get(), 0);
    if (data != MAP_FAILED) return FileBytes::mapped(data, size);
  }
  std::string text;
  char chunk[65536];
  for (;;) {
    const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
    if (count < 0) {
      if (errno == EINTR) continue;
      throwErrno(path);
    }
    if (count == 0) break;
    text.append(chunk, static_cast<std::size_t>(count));
  }
  return FileBytes::read(std::move(text));
}

// Writes pieces of text to a file on a thread of its own, so that the next
// piece is made while the system copies the last one: copying a large
// document into the file takes about as long as writing its text. Holds at
// most two pieces. Throws std::system_error from put or finish once a write
// failed.
class PieceWriter {
 public:
  PieceWriter(int fd, const std::string& path) : fd_(fd), path_(path), thread_([this] { run(); }) {}
  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;
  ~PieceWriter() {
    stop();
    thread_.join();
  }

  void put(std::string_view piece) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.size() < 2 || error_ != 0; });
    if (error_ != 0) throw std::system_error(error_, std::generic_category(), path_);
    std::string buffer = spare_.empty() ? std::string() : std::move(spare_.back());
    if (!spare_.empty()) spare_.pop_back();
    buffer.assign(piece);
    queue_.push_back(std::move(buffer));
    changed_.notify_all();
  }

  // Waits until every piece is written.
  void finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return (queue_.empty() && !writing_) || error_ != 0; });
    if (error_ != 0) throw std::system_error(error_, std::generic_category(), path_);
  }

 private:
  void stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return !queue_.empty() || stopping_; });
      if (queue_.empty()) return;
      std::string piece = std::move(queue_.front());
      queue_.pop_front();
      writing_ = true;
      lock.unlock();
      int error = 0;
      try {
        writeAll(fd_, piece, path_);
        // The disk starts on each piece at once, so that the sync at the end
        // waits only for the last ones; a system that cannot is synced then.
        ::sync_file_range(fd_, static_cast<off_t>(written_), static_cast<off_t>(piece.size()),
                          SYNC_FILE_RANGE_WRITE);
        written_ += piece.size();
      } catch (const std::system_error& failure) {
        error = failure.code().value();
      }
      lock.lock();
      writing_ = false;
      if (error != 0) {
        error_ = error;
        queue_.clear();
      }
      spare_.push_back(std::move(piece));
      changed_.notify_all();
    }
  }

  const int fd_;
  const std::string& path_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;
  std::vector<std::string> spare_;
  std::size_t written_ = 0;  // by the writing thread only
  bool writing_ = false;
  bool stopping_ = false;
  int error_ = 0;
  std::thread thread_;  // last: it starts once the rest is ready
};

// Replaces the file as every file of the program is replaced (storage/
// files.h: a locked temporary file beside it, synced, renamed over it, the
// folder synced; a new file readable by its owner only, an existing one
// keeping its mode): `write` hands its text to the sink it is given, piece by
// piece. Throws std::system_error from the pieces' writer and StorageError
// from the replacement; the temporary file is removed on failure.
void writeNormalised(const std::string& path,
                     const std::function<void(const JsonPieceSink&)>& write) {
  AtomicFileWriter file(path);
  {
    PieceWriter writer(file.descriptor(), path);
    write([&](std::string_view piece) { writer.put(piece); });
    writer.finish();
  }
  file.commit();
}

// "1 compte", "0 compte", "2 comptes": French takes the singular below 2.
std::string counted(std::size_t count, std::string_view singular, std::string_view plural) {
  std::string text = std::to_string(count);
  text += ' ';
  text += count < 2 ? singular : plural;
  return text;
}

// The process ends right after a verb: handing millions of records back to
// the allocator one by one would cost more than reading or writing the file,
// so the document stays alive (reachable, not leaked) until the system
// reclaims it. Returns the kept document.
const AppData& keepUntilExit(AppData&& document) {
  static auto* const kept = new std::vector<std::unique_ptr<const AppData>>();
  kept->push_back(std::make_unique<const AppData>(std::move(document)));
  return *kept->back();
}

// Loads the document, or reports why not: 1 for a file that is not a document,
// 2 for a file that cannot be read.
std::optional<AppData> loadDocument(const std::string& path, std::ostream& err, int& status) {
  FileBytes bytes;
  try {
    bytes = readFileBytes(path);
  } catch (const std::system_error& error) {
    err << "calepa\u00a0: " << path << "\u00a0: " << systemErrorText(error.code().value()) << '\n';
    status = 2;
    return std::nullopt;
  }
  try {
    return parseDocumentFile(bytes.view(), nowTimestamp(SystemClock()));
  } catch (const CalepaFileError&) {
    err << "calepa\u00a0: " << path << "\u00a0: ce n’est pas un fichier Calepa valide\n";
    status = 1;
    return std::nullopt;
  }
}

}  // namespace

int runCheck(const std::string& path, std::ostream& out, std::ostream& err) {
  int status = 0;
  std::optional<AppData> document = loadDocument(path, err, status);
  if (!document) return status;
  out << "Fichier Calepa valide\u00a0: " << counted(document->accounts.size(), "compte", "comptes")
      << ", " << counted(document->operations.size(), "op\u00e9ration", "op\u00e9rations") << ".\n";
  keepUntilExit(std::move(*document));
  return 0;
}

int runNormalise(const std::string& path, const std::optional<std::string>& outPath,
                 std::ostream& out, std::ostream& err) {
  int status = 0;
  std::optional<AppData> document = loadDocument(path, err, status);
  if (!document) return status;
  // The text goes out as it is written, in pieces that stay in the
  // processor's caches, rather than as one string of the file's size.
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  const AppData& written = keepUntilExit(std::move(*document));
  if (!outPath) {
    serialiseDocumentInPieces(written, kPiece, [&](std::string_view piece) {
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    });
    out.flush();
    if (!out) {
      err << "calepa\u00a0: \u00e9criture impossible\n";
      return 2;
    }
    return 0;
  }
  try {
    writeNormalised(*outPath, [&](const JsonPieceSink& take) {
      serialiseDocumentInPieces(written, kPiece, take);
    });
  } catch (const std::system_error& error) {
    err << "calepa\u00a0: " << *outPath << "\u00a0: " << systemErrorText(error.code().value())
        << '\n';
    return 2;
  } catch (const StorageError& error) {
    if (error.systemError() != 0) {
      err << "calepa\u00a0: " << *outPath << "\u00a0: " << systemErrorText(error.systemError())
          << '\n';
    } else {
      err << "calepa\u00a0: " << error.what() << '\n';
    }
    return 2;
  }
  return 0;
}

int runCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << kVersionText << '\n';
    return 0;
  }
  if (args.size() == 2 && args[0] == "check") return runCheck(std::string(args[1]), out, err);
  if (args.size() == 2 && args[0] == "statement") {
    return runStatement(std::string(args[1]), out, err);
  }
  if (!args.empty() && args[0] == "normalise") {
    if (args.size() == 2) return runNormalise(std::string(args[1]), std::nullopt, out, err);
    if (args.size() == 4 && args[2] == "-o") {
      return runNormalise(std::string(args[1]), std::string(args[3]), out, err);
    }
    if (args.size() == 4 && args[1] == "-o") {
      return runNormalise(std::string(args[3]), std::string(args[2]), out, err);
    }
  }
  err << "calepa\u00a0: usage incorrect\n" << kUsage;
  return 2;
}

}  // namespace calepa
