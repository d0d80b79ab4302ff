#pragma once

// The document copy kept in the local store while no file is linked.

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
  // Stores the document as compact JSON and updates the mark, in one
  // transaction. Throws StorageError.
  void save(const AppData& document, NewerMark mark = NewerMark::Keep);
  // Whether the stored copy is marked newer than the remembered linked file.
  bool holdsNewerCopy() const;
  // Removes the copy and its mark.
  void clear();
  // The full path of the file remembered as linked, when there is one.
  std::optional<std::string> rememberedFile() const;
  // Where the copy is kept, as a user can find it: the database's path.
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
  LocalStore& local_;
  const Clock& clock_;
  DocumentTextWriter texts_{DocumentTextWriter::Layout::Compact};
};

}  // namespace calepa
