/*
 * Keeps one document in a file of the data folder, with two database keys as the fallback that is
 * read only while that file is absent. A save joins a fixed head, the document's text and a
 * closing brace, so the newer mark can be read back from the first bytes without parsing the
 * document. The mark is then held in memory, and save and clear update it after they have changed
 * the file. A failed save is recorded in two independent places, and either one is enough for the
 * next start.
 */
#include "storage/browser_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

#include "core/clock.h"
#include "core/json.h"
#include "features/document/document.h"
#include "storage/files.h"
#include "storage/local_store.h"
#include "storage/result.h"

namespace calepa {

BrowserStore::BrowserStore(LocalStore& local, const Clock& clock) : local_(local), clock_(clock) {
  // A run killed while it wrote the copy left its temporary file; one being
  // written by another program is locked and stays.
  removeStaleTemporaryFiles(copyFile(), std::chrono::system_clock::now());
}

namespace {

// holdsNewerCopy compares the file's first bytes with this text, so one added space here would
// make marked copies written earlier read as not newer.
constexpr std::string_view kNewerHead = R"({"newerThanFile":true,"document":)";
constexpr std::string_view kOlderHead = R"({"newerThanFile":false,"document":)";

// A path that cannot be examined counts as absent, which sends the readers to the database.
bool present(const std::filesystem::path& file) {
  std::error_code ignored;
  return std::filesystem::exists(file, ignored);
}

}  // namespace

std::filesystem::path BrowserStore::copyFile() const {
  return local_.directory() / kLocalCopyFileName;
}

std::shared_ptr<const AppData> BrowserStore::loadCopy() const {
  std::optional<Json> document;
  try {
    if (present(copyFile())) {
      const Json stored = parseJson(readWholeFile(copyFile()));
      const Json* inside = stored.find("document");
      // A file that parses but has no document gives nullptr; the database is not tried once the
      // file exists.
      if (inside == nullptr) return nullptr;
      document = *inside;
    } else {
      const std::optional<std::string> stored = local_.get(kAppDataKey);
      if (!stored || stored->empty()) return nullptr;
      document = parseJson(*stored);
    }
  } catch (const JsonSyntaxError&) {
    return nullptr;
  }
  return std::make_shared<const AppData>(normaliseDocument(*document, nowTimestamp(clock_)));
}

std::shared_ptr<const AppData> BrowserStore::load() const {
  if (auto copy = loadCopy()) return copy;
  return std::make_shared<const AppData>(defaultDocument(nowTimestamp(clock_)));
}

void BrowserStore::save(const AppData& document, NewerMark mark) {
  // Settled before the write replaces the old head. With Keep and no file yet, the mark comes from
  // the database key, so the first save carries it into the file.
  const bool newer = mark == NewerMark::Set || (mark == NewerMark::Keep && holdsNewerCopy());
  texts_.write(document, [&](std::span<const std::string_view> text) {
    std::vector<std::string_view> pieces;
    pieces.reserve(text.size() + 2);
    pieces.push_back(newer ? kNewerHead : kOlderHead);
    pieces.insert(pieces.end(), text.begin(), text.end());
    pieces.emplace_back("}");
    writeFileAtomically(copyFile(), pieces);
  });
  // Reached only once the write has returned: if it throws, the remembered mark still describes
  // the earlier copy.
  newer_ = newer;
  if (legacyCopy_) {
    // The file now holds the copy: the database's one is older.
    try {
      local_.apply({{std::string(kAppDataKey), std::nullopt},
                    {std::string(kLocalCopyNewerKey), std::nullopt}});
      legacyCopy_ = false;
    } catch (const std::exception&) {
      // Tried again at the next save; the file is read first meanwhile.
    }
  }
}

bool BrowserStore::holdsNewerCopy() const {
  if (newer_) return *newer_;
  if (present(copyFile())) {
    std::string head(kNewerHead.size(), '\0');
    std::ifstream in(copyFile(), std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // The newer head is 33 bytes long. The older one differs at offset 17, "f" instead of "t", and
    // a file shorter than 33 bytes fails the count; both give false.
    newer_ = in.gcount() == static_cast<std::streamsize>(head.size()) && head == kNewerHead;
  } else {
    // The key's presence is the mark, whatever its value.
    newer_ = local_.get(kLocalCopyNewerKey).has_value();
  }
  return *newer_;
}

void BrowserStore::clear() {
  std::error_code error;
  // Removing a file that does not exist is no error, so clearing an empty store goes on to the
  // database keys.
  std::filesystem::remove(copyFile(), error);
  if (error) throw StorageError(copyFile().string() + ": " + error.message());
  newer_ = false;
  local_.apply(
      {{std::string(kAppDataKey), std::nullopt}, {std::string(kLocalCopyNewerKey), std::nullopt}});
  legacyCopy_ = false;
}

std::optional<std::string> BrowserStore::rememberedFile() const {
  try {
    return local_.get(kHostFilePathKey);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string BrowserStore::where() const { return copyFile().string(); }

const std::filesystem::path& BrowserStore::folder() const { return local_.directory(); }

namespace {

constexpr std::string_view kFailedSaveMarker = "unsaved-changes";

}  // namespace

void BrowserStore::recordFailedSave() {
  try {
    local_.set(kFailedSaveKey, "1");
  } catch (const std::exception&) {
    // The database refused: the marker file below is what remains.
  }
  const std::filesystem::path marker = local_.directory() / kFailedSaveMarker;
  // The file's existence is the whole record, so nothing is written and a marker already there is
  // simply opened again. A symbolic link under that name is refused.
  const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) ::close(fd);
}

bool BrowserStore::failedSaveRecorded() const {
  std::error_code ignored;
  if (std::filesystem::exists(local_.directory() / kFailedSaveMarker, ignored)) return true;
  try {
    return local_.get(kFailedSaveKey).has_value();
  } catch (const std::exception&) {
    return false;
  }
}

// Both records have to go, since failedSaveRecorded accepts either.
void BrowserStore::clearFailedSave() {
  try {
    local_.remove(kFailedSaveKey);
  } catch (const std::exception&) {
    // The marker below still goes; the key is tried again at the next clear.
  }
  std::error_code ignored;
  std::filesystem::remove(local_.directory() / kFailedSaveMarker, ignored);
}

}  // namespace calepa
