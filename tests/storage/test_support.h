#pragma once

// Fixtures shared by the storage tests: a temporary folder, scripted dialogs
// and small documents told apart by their number of operations.

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/json.h"
#include "features/document/document.h"
#include "features/operations/operation.h"
#include "storage/file_dialogs.h"

namespace calepa::testing {

inline constexpr std::string_view kNow = "2026-03-05T10:00:00.000Z";

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "calepa-storage-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeText(const std::filesystem::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary) << text;
}

// The default document holding `count` operations labelled "op 0", "op 1"...
inline AppData documentWith(std::size_t count) {
  AppData document = defaultDocument(kNow);
  document.operations.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    JsonObject fields{{"id", Json("op-" + std::to_string(i))},
                      {"accountId", Json("acc-1")},
                      {"date", Json("2026-03-01")},
                      {"label", Json("op " + std::to_string(i))},
                      {"amount", Json(static_cast<int>(100 + i))}};
    document.operations.push_back(
        std::make_shared<const Operation>(Operation::fromJson(Json(std::move(fields)))));
  }
  return document;
}

// The same document with one operation more.
inline AppData withOneMore(const AppData& document) {
  AppData next = document;
  const std::size_t i = next.operations.size();
  JsonObject fields{{"id", Json("op-" + std::to_string(i))},
                    {"label", Json("op " + std::to_string(i))}};
  next.operations.push_back(
      std::make_shared<const Operation>(Operation::fromJson(Json(std::move(fields)))));
  return next;
}

// The number of operations of the document in a file, or -1 when it does not parse.
inline long operationsInFile(const std::filesystem::path& file) {
  try {
    return static_cast<long>(parseDocumentFile(readText(file), kNow).operations.size());
  } catch (const std::exception&) {
    return -1;
  }
}

// Dialogs answering from a script; each call takes the next answer and
// records what it was asked.
class ScriptedDialogs final : public FileDialogs {
 public:
  struct Call {
    std::string kind;  // "open" or "save"
    std::string title;
    std::string proposedName;
    std::string filterName;
    std::vector<std::string> extensions;
  };

  void answer(std::optional<std::string> path) { answers_.push_back(std::move(path)); }
  const std::vector<Call>& calls() const { return calls_; }

  std::optional<std::string> open(const std::string& title, const std::string& filterName,
                                  const std::vector<std::string>& extensions) override {
    calls_.push_back({"open", title, "", filterName, extensions});
    return next();
  }
  std::optional<std::string> save(const std::string& title, const std::string& proposedName,
                                  const std::string& filterName,
                                  const std::vector<std::string>& extensions) override {
    calls_.push_back({"save", title, proposedName, filterName, extensions});
    return next();
  }

 private:
  std::optional<std::string> next() {
    if (answers_.empty()) return std::nullopt;
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  std::deque<std::optional<std::string>> answers_;
  std::vector<Call> calls_;
};

// Makes every file write beyond `bytes` fail with EFBIG while it lives, as a
// full disk does, for the files written by this process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

// A small file system (64 KiB unless told), when this process may mount one
// (as root in a container); fill() makes it a full disk for everything
// written there afterwards.
class SmallTmpfs {
 public:
  explicit SmallTmpfs(std::filesystem::path path, std::string_view size = "64k")
      : path_(std::move(path)) {
    std::filesystem::create_directories(path_);
    const std::string options = "size=" + std::string(size);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  ~SmallTmpfs() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  // Takes every free block with a file of zeros.
  void fill() const {
    std::ofstream out(path_ / "plein", std::ios::binary);
    const std::string block(4096, '\0');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
};

// Points the user's data home (XDG_DATA_HOME) at `folder` while it lives.
class DataHome {
 public:
  explicit DataHome(const std::filesystem::path& folder) {
    if (const char* was = std::getenv("XDG_DATA_HOME")) saved_ = was;
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  DataHome(const DataHome&) = delete;
  DataHome& operator=(const DataHome&) = delete;
  ~DataHome() {
    if (saved_) {
      ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
  }

 private:
  std::optional<std::string> saved_;
};

inline FixedClock& testClock() {
  static FixedClock clock(*parseTimestamp(kNow));
  return clock;
}

}  // namespace calepa::testing
