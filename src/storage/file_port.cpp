#include "storage/file_port.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/large_heap.h"
#include "features/document/document.h"
#include "storage/files.h"
#include "storage/local_store.h"
#include "storage/result.h"

namespace calepa {

namespace {

// A text held with a view of it, as the bytes read are kept.
std::shared_ptr<const std::string_view> heldText(std::string text) {
  struct Held {
    std::string text;
    std::string_view view;
  };
  auto held = std::make_shared<Held>();
  held->text = std::move(text);
  held->view = held->text;
  return {held, &held->view};
}

// A fingerprint of a file's bytes, taken after every save to tell another
// program's change from a touch: four independent lanes over 32-byte blocks
// keep it at memory speed on a document of tens of megabytes. Not meant to
// resist a chosen collision, only to tell texts apart.
std::uint64_t contentHash(std::string_view bytes) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  // The multiplication carries changes only towards the high bits; the shift folds them back into
  // the low ones.
  const auto mix = [](std::uint64_t lane, std::uint64_t word) {
    lane ^= word;
    lane *= 0xBF58476D1CE4E5B9ull;
    return lane ^ (lane >> 31);
  };
  // Different seeds make equal words count differently in each lane.
  std::uint64_t lanes[4] = {bytes.size(), kMultiplier, ~kMultiplier, 0x94D049BB133111EBull};
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left >= 32) {
    for (std::uint64_t& lane : lanes) {
      std::uint64_t word;
      std::memcpy(&word, at, 8);
      lane = mix(lane, word);
      at += 8;
    }
    left -= 32;
  }
  std::uint64_t hash = lanes[0];
  for (int i = 1; i < 4; ++i) hash = mix(hash * kMultiplier, lanes[i]);
  // The last 0 to 31 bytes go in as zero-padded words: 45 bytes make one block, then words of 8
  // and 5 bytes. Padding makes a short tail look like one ending in zero bytes; the size mixed in
  // separates the two.
  while (left > 0) {
    std::uint64_t word = 0;
    const std::size_t n = left < 8 ? left : 8;
    std::memcpy(&word, at, n);
    hash = mix(hash * kMultiplier, word);
    at += n;
    left -= n;
  }
  return mix(hash, bytes.size());
}

bool containsIgnoringCase(std::string_view text, std::string_view phrase) {
  return std::search(text.begin(), text.end(), phrase.begin(), phrase.end(), [](char a, char b) {
           // tolower is undefined for negative values, which a plain char may hold for bytes of
           // accented letters.
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         }) != text.end();
}

const std::vector<std::string>& extensions() {
  static const std::vector<std::string> list{"calepa", "json"};
  return list;
}

// A dialog's answer is used only when it is an absolute path.
std::optional<std::string> usablePath(std::optional<std::string> chosen) {
  if (!chosen || chosen->empty() || (*chosen)[0] != '/') return std::nullopt;
  return chosen;
}

}  // namespace

// "/home/a/notes.calepa" gives "notes.calepa"; a path made only of slashes gives an empty name.
std::string displayName(std::string_view path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const std::size_t separator = path.find_last_of("/\\");
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

bool isMissingFileFailure(std::string_view message) {
  for (std::string_view phrase :
       {"not found", "no such file", "cannot find the file", "os error 2", "enoent"}) {
    if (containsIgnoringCase(message, phrase)) return true;
  }
  return false;
}

bool isCancellation(std::string_view message) { return containsIgnoringCase(message, "cancel"); }

DesktopFilePort::DesktopFilePort(LocalStore& local, FileDialogs& dialogs, const Clock& clock,
                                 std::filesystem::path lockFolder)
    : local_(local),
      dialogs_(dialogs),
      clock_(clock),
      started_(std::chrono::system_clock::now()),
      lockFolder_(std::move(lockFolder)) {}

// Returns early for the file already locked, because flock refuses a second descriptor on the same
// lock file even within one program. The new lock is taken before the assignment closes the old
// one, so a refusal leaves the previous file locked.
void DesktopFilePort::lock(const std::string& path) {
  if (lockFolder_.empty() || (lock_ && lock_->document() == path)) return;
  std::optional<FileLock> taken = FileLock::acquire(lockFolder_, path);
  if (!taken) throw FileInUseError(path + ": the file is open in another Calepa window");
  lock_ = std::move(taken);
}

void DesktopFilePort::writeNewFile(const std::string& path, const std::function<void()>& write) {
  try {
    local_.set(kPendingWriteKey, path);
  } catch (const StorageError&) {
    // A full local store must not keep the file from being written.
  }
  const auto forget = [this] {
    try {
      local_.remove(kPendingWriteKey);
    } catch (const StorageError&) {
      // Left for the next start, which finds nothing to remove.
    }
  };
  try {
    write();
  } catch (...) {
    forget();
    throw;
  }
  forget();
}

void DesktopFilePort::removeDebrisOfPendingWrite() {
  const std::optional<std::string> pending = local_.get(kPendingWriteKey);
  if (!pending) return;
  removeStaleTemporaryFiles(*pending, started_);
  try {
    local_.remove(kPendingWriteKey);
  } catch (const StorageError&) {
    // Read-only or full: the next start tries again.
  }
}

std::optional<OpenedFile> DesktopFilePort::restore() {
  removeDebrisOfPendingWrite();
  const std::optional<std::string> remembered = local_.get(kHostFilePathKey);
  if (!remembered) return std::nullopt;
  try {
    // Only a file the user chose in a dialog may be read; a path placed in
    // the store by anything else is refused (and kept, like any refusal).
    if (!local_.isGranted(*remembered)) {
      throw StorageError(*remembered + ": access was not granted through a dialog");
    }
    // Mapped, not copied: the bytes are let go once the day's first backup
    // is taken from them, at the end of the start (AppStore::keepBackups).
    std::shared_ptr<const std::string_view> bytes = mapWholeFile(*remembered);
    // The bytes' fingerprint is taken on another core meanwhile.
    std::future<std::uint64_t> hash =
        std::async(std::launch::async, [bytes] { return contentHash(*bytes); });
    std::shared_ptr<const AppData> document;
    {
      const HeapReservation heap(bytes->size());
      document = std::make_shared<const AppData>(parseDocumentFile(*bytes, nowTimestamp(clock_)));
    }
    lock(*remembered);
    path_ = *remembered;
    {
      std::lock_guard guard(pathMutex_);
      sharedPath_ = path_;
    }
    noteRead(*remembered, std::move(bytes), hash.get());
    removeStaleTemporaryFiles(*remembered, started_);
    return OpenedFile{std::move(document), displayName(*remembered)};
  } catch (const CalepaFileError&) {
    throw;
  } catch (const std::exception& failure) {
    if (isMissingFileFailure(failure.what())) {
      missing_ = *remembered;
      release();
      return std::nullopt;
    }
    throw;
  }
}

std::optional<OpenedFile> DesktopFilePort::open() {
  const std::optional<std::string> chosen = usablePath(
      dialogs_.open(std::string(kOpenDialogTitle), std::string(kFileFilterName), extensions()));
  if (!chosen) return std::nullopt;
  return openPath(*chosen);
}

std::optional<OpenedFile> DesktopFilePort::openPath(const std::string& path) {
  if (!path.starts_with('/')) throw StorageError(path + ": not an absolute path");
  // The user chose this file, in the dialog or in the file manager.
  local_.grant(path);
  try {
    // A copy, kept until the first write: a mapping would not survive another
    // program's shortening of the file meanwhile.
    std::shared_ptr<const std::string_view> bytes = heldText(readWholeFile(path));
    auto document =
        std::make_shared<const AppData>(parseDocumentFile(*bytes, nowTimestamp(clock_)));
    lock(path);
    remember(path);
    noteRead(path, std::move(bytes));
    openedByUser_ = true;
    removeStaleTemporaryFiles(path, started_);
    return OpenedFile{std::move(document), displayName(path)};
  } catch (const CalepaFileError&) {
    throw;
  } catch (const std::exception& failure) {
    if (isCancellation(failure.what())) return std::nullopt;
    throw;
  }
}

bool DesktopFilePort::write(const AppData& document) { return writeLinked(document, true); }

bool DesktopFilePort::replace(const AppData& document) { return writeLinked(document, false); }

bool DesktopFilePort::writeLinked(const AppData& document, bool keepOthersChanges) {
  if (!path_) return false;
  if (!local_.isGranted(*path_)) {
    throw StorageError(*path_ + ": access was not granted through a dialog");
  }
  // The file as this write found it, before it is compared with what this
  // program knows: another program that replaces or changes it from now on,
  // while the text is written, is seen right before the rename.
  const std::optional<Fingerprint> seen = fingerprint(*path_, std::nullopt);
  const bool othersChanged = changedElsewhere(*path_);
  const bool changed = keepOthersChanges && othersChanged;
  // Replaced at the user's word ("Enregistrer"), another program's version
  // of the file is kept first, with the backups, as every replacement keeps
  // what it replaces.
  if (othersChanged && !keepOthersChanges && keepOriginal_) {
    try {
      keepOriginal_(*path_, readWholeFile(*path_));
    } catch (const std::exception&) {
      // Unreadable now: nothing of it can be kept, and the user asked.
    }
  }
  const auto unchanged = [&] {
    const std::optional<Fingerprint> now = fingerprint(*path_, std::nullopt);
    if (!seen || !now) return !seen && !now;
    return now->device == seen->device && now->inode == seen->inode && now->size == seen->size &&
           now->modifiedNs == seen->modifiedNs;
  };
  const std::shared_ptr<const std::string_view> read = std::exchange(bytesRead_, nullptr);
  texts_.write(document, [&](std::span<const std::string_view> text) {
    if (changed) {
      divert(*path_, text);
      return;
    }
    if (read && !seen) {
      // The file read was removed since: nothing of it is on disk any more.
    } else if (read) {
      std::string_view rest = *read;
      bool same = true;
      for (std::string_view piece : text) {
        if (!rest.starts_with(piece)) {
          same = false;
          break;
        }
        rest.remove_prefix(piece.size());
      }
      // The file already holds this text: it is not written again, but it
      // must still be writable, as it would be for a write.
      if (same && rest.empty()) {
        checkWritable();
        return;
      }
      // A file the user opened is kept as it was read; at start, the day's
      // copy is the file as read.
      if (keepOriginal_ && openedByUser_) keepOriginal_(*path_, *read);
    }
    try {
      writeText(*path_, text, keepOthersChanges ? TargetCheck(unchanged) : TargetCheck());
    } catch (const TargetChangedError&) {
      divert(*path_, text);
    }
  });
  return true;
}

void DesktopFilePort::noteRead(const std::string& path,
                               std::shared_ptr<const std::string_view> bytes,
                               std::optional<std::uint64_t> hash) {
  openedByUser_ = false;
  known_ = fingerprint(path, hash ? *hash : contentHash(*bytes));
  bytesRead_ = std::move(bytes);
}

std::optional<std::string> DesktopFilePort::linkedPath() const {
  std::lock_guard guard(pathMutex_);
  return sharedPath_;
}

std::shared_ptr<const std::string_view> DesktopFilePort::bytesRead() const { return bytesRead_; }

void DesktopFilePort::checkWritable() const {
  if (!path_) return;
  struct stat info {};
  if (::stat(path_->c_str(), &info) != 0) return;
  if ((info.st_mode & 0222) == 0 || ::access(path_->c_str(), W_OK) != 0) {
    throw StorageError(*path_ + ": " + std::strerror(EACCES));
  }
  std::string folder = std::filesystem::path(*path_).parent_path().string();
  if (folder.empty()) folder = ".";
  if (::access(folder.c_str(), W_OK) != 0) throw StorageError(folder + ": " + std::strerror(errno));
}

void DesktopFilePort::writeText(const std::string& path, std::span<const std::string_view> text,
                                const TargetCheck& check) {
  FileIdentity written;
  try {
    writeFileAtomically(path, text, check, &written);
  } catch (const TargetChangedError&) {
    throw;
  } catch (...) {
    if (known_ && !known_->hash) known_->bytesUnknown = true;
    throw;
  }
  // The file this program wrote, not whatever is at the path by now: another
  // program's file renamed over it right after stays another program's.
  known_ =
      Fingerprint{written.device, written.inode, written.size, written.modifiedNs, std::nullopt};
}

std::optional<DesktopFilePort::Fingerprint> DesktopFilePort::fingerprint(
    const std::string& path, std::optional<std::uint64_t> hash) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return Fingerprint{
      static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
      static_cast<std::int64_t>(info.st_size),
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec, hash};
}

// Compares cheap metadata first and reads the whole file only when that differs. After a save
// followed by a touch, the time differs and no hash is known, but the bytes equal the last text,
// so the result is false.
bool DesktopFilePort::changedElsewhere(const std::string& path) {
  if (!known_) return false;
  struct stat info {};
  // A file that was removed or cannot be seen is written as before: nothing
  // of another program's is lost by that.
  if (::stat(path.c_str(), &info) != 0) return false;
  const std::int64_t modified =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  if (static_cast<std::uint64_t>(info.st_dev) == known_->device &&
      static_cast<std::uint64_t>(info.st_ino) == known_->inode &&
      static_cast<std::int64_t>(info.st_size) == known_->size && modified == known_->modifiedNs) {
    return false;
  }
  // Touched, copied back or rewritten with the same bytes: not a change.
  if (known_->bytesUnknown) return true;
  try {
    const std::string bytes = readWholeFile(path);
    return known_->hash ? contentHash(bytes) != *known_->hash : !texts_.isLastText(bytes);
  } catch (const std::exception&) {
    return false;
  }
}

void DesktopFilePort::divert(std::string changed, std::span<const std::string_view> text) {
  const std::time_t now = std::chrono::system_clock::to_time_t(clock_.now());
  std::tm local{};
  ::localtime_r(&now, &local);
  char dateTime[32];
  std::strftime(dateTime, sizeof dateTime, "%Y-%m-%d à %Hh%M", &local);
  const std::filesystem::path folder = std::filesystem::path(changed).parent_path();
  for (int attempt = 1;; ++attempt) {
    const std::filesystem::path copy =
        folder / divertedCopyName(displayName(changed), attempt, dateTime);
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(copy, ignored))) {
      if (attempt < 1000) continue;
      throw StorageError(copy.string() + ": File exists");
    }
    local_.grant(copy);
    writeNewFile(copy.string(), [&] { writeText(copy.string(), text); });
    remember(copy.string());
    diverted_ = Diverted{std::move(changed), copy.string()};
    return;
  }
}

std::string divertedCopyName(std::string_view file, int attempt, std::string_view dateTime) {
  std::string stem = fileNameStem(file);
  const std::string extension(file.substr(stem.size()));
  // A copy diverted again is named after the original file, not after the
  // copy: names that nest would soon pass the file system's limit, and the
  // save would then fail.
  constexpr std::string_view kMark = " (copie Calepa du ";
  if (const std::size_t mark = stem.find(kMark); mark != std::string::npos && stem.ends_with(')')) {
    stem.resize(mark);
  }
  std::string name = stem + std::string(kMark) + std::string(dateTime);
  if (attempt > 1) name += " " + std::to_string(attempt);
  return name + ")" + (extension.empty() ? std::string(".calepa") : extension);
}

std::optional<std::string> DesktopFilePort::takeMissingFile() {
  return std::exchange(missing_, std::nullopt);
}

std::optional<FilePort::Diverted> DesktopFilePort::takeDiverted() {
  return std::exchange(diverted_, std::nullopt);
}

std::optional<SavedFile> DesktopFilePort::saveAs(const AppData& document, std::string_view name) {
  const std::string proposed = withFileExtension(name.empty() ? kDefaultFileName : name);
  const std::optional<std::string> chosen = usablePath(dialogs_.save(
      std::string(kSaveDialogTitle), proposed, std::string(kFileFilterName), extensions()));
  if (!chosen) return std::nullopt;
  local_.grant(*chosen);
  // Never written while another program has it linked.
  lock(*chosen);
  try {
    writeNewFile(*chosen, [&] {
      texts_.write(document,
                   [&](std::span<const std::string_view> text) { writeText(*chosen, text); });
    });
  } catch (const std::exception& failure) {
    if (isCancellation(failure.what())) return std::nullopt;
    throw;
  }
  remember(*chosen);
  bytesRead_.reset();
  return SavedFile{displayName(*chosen), true};
}

void DesktopFilePort::release() {
  path_.reset();
  bytesRead_.reset();
  {
    std::lock_guard guard(pathMutex_);
    sharedPath_.reset();
  }
  lock_.reset();
  known_.reset();
  local_.remove(kHostFilePathKey);
}

std::optional<std::string> DesktopFilePort::linkedName() const {
  if (!path_) return std::nullopt;
  return displayName(*path_);
}

void DesktopFilePort::remember(const std::string& path) {
  local_.set(kHostFilePathKey, path);
  path_ = path;
  std::lock_guard guard(pathMutex_);
  sharedPath_ = path;
}

}  // namespace calepa
