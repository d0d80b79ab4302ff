#pragma once

// The document copy kept in the data folder while no file is linked: the
// file "copie-locale.json", replaced whole at every save (writeFileAtomically)
// so that its size never weighs on the database's log. It holds
// {"newerThanFile":BOOL,"document":DOCUMENT}, the document as compact JSON,
// so that the copy and its mark change together. A copy kept in the database
// by an earlier version is read while there is no such file, and removed
// from the database at the first save.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "features/document/document_text.h"

namespace calepa {

struct AppData;
class Clock;
class LocalStore;

// The copy's file inside the data folder.
inline constexpr std::string_view kLocalCopyFileName = "copie-locale.json";

// What a save does with the mark saying that the copy is newer than the
// remembered linked file.
enum class NewerMark : std::uint8_t { Keep, Set, Clear };

class BrowserStore {
 public:
  // The references must outlive the store.
  BrowserStore(LocalStore& local, const Clock& clock);

  // The stored copy, normalised; the default document when there is no copy,
  // an empty one, or one that is not JSON.
  std::shared_ptr<const AppData> load() const;
  // The stored copy, normalised, or nullptr when there is none usable.
  std::shared_ptr<const AppData> loadCopy() const;
  // Stores the document as compact JSON and updates the mark, together.
  // Throws StorageError.
  void save(const AppData& document, NewerMark mark = NewerMark::Keep);
  // Whether the stored copy is marked newer than the remembered linked file.
  bool holdsNewerCopy() const;
  // Removes the copy and its mark.
  void clear();
  // The full path of the file remembered as linked, when there is one.
  std::optional<std::string> rememberedFile() const;
  // Where the copy is kept, as a user can find it: its file's path.
  std::string where() const;
  // The data folder.
  const std::filesystem::path& folder() const;

  // A save of the copy that failed is recorded for the next start, in the
  // database when it still takes a write, else as an empty file beside it (a
  // full disk often refuses the one and takes the other). Never throws.
  void recordFailedSave();
  bool failedSaveRecorded() const;
  void clearFailedSave();

 private:
  std::filesystem::path copyFile() const;
  LocalStore& local_;
  const Clock& clock_;
  DocumentTextWriter texts_{DocumentTextWriter::Layout::Compact};
  // The mark of the copy as last read or written, once known.
  mutable std::optional<bool> newer_;
  // Whether the database still may hold an earlier version's copy.
  bool legacyCopy_ = true;
};

}  // namespace calepa
