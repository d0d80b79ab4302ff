#pragma once

// Whole-file reading and writing for the linked document file.

#include <filesystem>
#include <string>
#include <string_view>

namespace calepa {

// The file's bytes. Throws StorageError whose message ends with the system's
// reason, such as "No such file or directory".
std::string readWholeFile(const std::filesystem::path& file);

// Replaces the file with the bytes so that a crash at any moment leaves either
// the old or the new whole file: the bytes go to a temporary file in the same
// folder, which is synced and renamed over the target, and the folder is
// synced. A new file is readable by its owner only (0600); an existing one
// keeps its mode and owner. A target that is marked read-only (no write permission bit, or
// refused by access(2)) is not replaced. On failure the temporary file is
// removed and StorageError is thrown; the target is left untouched.
void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace calepa
