#include "storage/browser_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "core/clock.h"
#include "core/json.h"
#include "features/document/document.h"
#include "storage/local_store.h"

namespace calepa {

BrowserStore::BrowserStore(LocalStore& local, const Clock& clock) : local_(local), clock_(clock) {}

std::shared_ptr<const AppData> BrowserStore::loadCopy() const {
  const std::optional<std::string> stored = local_.get(kAppDataKey);
  if (!stored || stored->empty()) return nullptr;
  try {
    return std::make_shared<const AppData>(
        normaliseDocument(parseJson(*stored), nowTimestamp(clock_)));
  } catch (const JsonSyntaxError&) {
    return nullptr;
  }
}

std::shared_ptr<const AppData> BrowserStore::load() const {
  if (auto copy = loadCopy()) return copy;
  return std::make_shared<const AppData>(defaultDocument(nowTimestamp(clock_)));
}

void BrowserStore::save(const AppData& document, NewerMark mark) {
  std::string text = texts_.write(document);
  switch (mark) {
    case NewerMark::Keep:
      local_.set(kAppDataKey, text);
      return;
    case NewerMark::Set:
      local_.apply({{std::string(kAppDataKey), std::move(text)},
                    {std::string(kLocalCopyNewerKey), std::string("1")}});
      return;
    case NewerMark::Clear:
      local_.apply({{std::string(kAppDataKey), std::move(text)},
                    {std::string(kLocalCopyNewerKey), std::nullopt}});
      return;
  }
}

bool BrowserStore::holdsNewerCopy() const { return local_.get(kLocalCopyNewerKey).has_value(); }

void BrowserStore::clear() {
  local_.apply(
      {{std::string(kAppDataKey), std::nullopt}, {std::string(kLocalCopyNewerKey), std::nullopt}});
}

std::optional<std::string> BrowserStore::rememberedFile() const {
  try {
    return local_.get(kHostFilePathKey);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string BrowserStore::where() const {
  return (local_.directory() / kLocalStoreFileName).string();
}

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
