#pragma once

// Whole-file reading and writing for the linked document file.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace calepa {

// The largest file read as a document: several times a household's
// million operations.
inline constexpr std::size_t kMaxDocumentFileBytes = std::size_t{1} << 30;

// The bytes of a regular file (or of the one a symbolic link names). Throws
// StorageError whose message ends with the system's reason, such as "No such
// file or directory", and CalepaFileError for what cannot be a document: a
// pipe, a device or a socket (never waited on), or more than maxBytes.
std::string readWholeFile(const std::filesystem::path& file,
                          std::size_t maxBytes = kMaxDocumentFileBytes);

// Replaces the file with the bytes so that a crash at any moment leaves either
// the old or the new whole file: the bytes go to a temporary file in the same
// folder, which is synced and renamed over the target, and the folder is
// synced. A new file is readable by its owner only (0600); an existing one
// keeps its mode and owner. A target that is marked read-only (no write permission bit, or
// refused by access(2)) is not replaced. On failure the temporary file is
// removed and StorageError is thrown; the target is left untouched.
// The temporary file is locked (flock) by its writer for as long as it
// exists, which tells a live write apart from the debris of a killed one.
void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);
// The same for a text in pieces, written one after the other as one file.
void writeFileAtomically(const std::filesystem::path& file,
                         std::span<const std::string_view> pieces);

// Removes the debris that a process killed during writeFileAtomically leaves
// beside `file`: hidden files named "." + the file's name + "." + six letters
// or digits, regular and owned by the user. One is removed only when it was
// last modified before `before` (the start of this process) and no process
// holds its lock, so that a write still running in another process is never
// disturbed. Gives the number of files removed; failures are skipped.
int removeStaleTemporaryFiles(const std::filesystem::path& file,
                              std::chrono::system_clock::time_point before);

}  // namespace calepa
