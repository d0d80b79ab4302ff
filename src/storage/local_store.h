#pragma once

// The local store: one SQLite database in the user's data folder holding the
// few texts kept between runs (the document copy, the remembered file path,
// the theme) and the files the user granted through a dialog.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace calepa {

// Keys of the key/value table.
inline constexpr std::string_view kAppDataKey = "calepa.appData";
inline constexpr std::string_view kHostFilePathKey = "calepa.hostFilePath";
inline constexpr std::string_view kThemeKey = "calepa.theme";
// Present while the document copy under kAppDataKey is newer than the
// remembered linked file (a write to that file failed and the change was kept
// here instead); the next start then prefers the copy.
inline constexpr std::string_view kLocalCopyNewerKey = "calepa.localCopyNewer";

// Present when the latest save of the document copy failed (a full disk): the
// next start says that the last changes were lost.
inline constexpr std::string_view kFailedSaveKey = "calepa.saveFailed";

// The file a save is writing that is not the remembered file yet (a save
// as, a copy written beside a changed file): a run killed during that write
// leaves its temporary file there, removed at the next start.
inline constexpr std::string_view kPendingWriteKey = "calepa.pendingWrite";

// The database file inside the data folder.
inline constexpr std::string_view kLocalStoreFileName = "calepa.sqlite3";

// $XDG_DATA_HOME/calepa when that variable holds an absolute path, else
// ~/.local/share/calepa ($HOME), else a relative ".calepa" as a last resort.
std::filesystem::path defaultDataDirectory();

// An open SQLite connection; closes it when destroyed. Move-only.
class Database {
 public:
  // Opens (creating when missing) the database file, or opens it for reading
  // only. Fails with SQLite's message.
  static Result<Database> open(const std::filesystem::path& file, bool readOnly = false);

  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  sqlite3* handle() const { return db_; }
  // Runs statements without results; throws StorageError.
  void execute(const char* sql);

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

// A prepared statement; finalised when destroyed. Move-only.
class Statement {
 public:
  // Throws StorageError when the text does not compile.
  Statement(const Database& db, const char* sql);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameters are numbered from 1. The text is copied by SQLite.
  Statement& bind(int index, std::string_view text);
  // The same without the copy, for a long text that lives until the
  // statement is reset (the end of its Use).
  Statement& bindKept(int index, std::string_view text);
  // Advances to the next row: true while a row is available. Throws StorageError.
  bool step();
  std::string columnText(int index) const;
  // Clears the bindings and rewinds, ready for the next use.
  void reset();

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// One change of the key/value table: a value to store, or nothing to remove the key.
struct KeyChange {
  std::string key;
  std::optional<std::string> value;
};

// The key/value texts and the granted files. Safe to use from several threads;
// every write is durable (synchronous=FULL) when the call returns.
class LocalStore {
 public:
  enum class Access : std::uint8_t { ReadWrite, ReadOnly };
  // Creates the folder (mode 0700) when missing and opens or creates the
  // database in it. Fails with a message naming the folder or the database.
  // Read-only, the database is only opened (another program writes it) and
  // every write throws StorageError.
  static Result<std::unique_ptr<LocalStore>> open(const std::filesystem::path& dataDirectory,
                                                  Access access = Access::ReadWrite);
  // Creates the data folder (mode 0700) when missing; the message says why not.
  static std::optional<std::string> makeDirectory(const std::filesystem::path& dataDirectory);

  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;
  ~LocalStore();

  const std::filesystem::path& directory() const { return directory_; }
  // Whether the database could not be opened for writing (its disk is full):
  // it was opened to be read only as far as it can be, or, when nothing of it
  // could be read, in memory. Writes then throw StorageError or last only
  // until the program ends.
  bool openedFull() const { return full_; }

  // The stored text of the key, or nothing when absent.
  std::optional<std::string> get(std::string_view key) const;
  // These throw StorageError when the database refuses the write.
  void set(std::string_view key, std::string_view value);
  void remove(std::string_view key);
  // Applies every change in one transaction: all of them or none.
  void apply(const std::vector<KeyChange>& changes);

  // Files the user chose in a dialog, remembered across runs. Paths are
  // compared after lexical normalisation.
  bool isGranted(const std::filesystem::path& file) const;
  void grant(const std::filesystem::path& file);

 private:
  struct Statements;
  LocalStore(std::filesystem::path directory, Database db);
  std::filesystem::path directory_;
  bool full_ = false;
  mutable std::mutex mutex_;
  Database db_;
  std::unique_ptr<Statements> statements_;
};

}  // namespace calepa
