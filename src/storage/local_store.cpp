#include "storage/local_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "storage/files.h"
#include "storage/system_error_text.h"

namespace calepa {

namespace {

// Must run before another call on the same connection, since sqlite3_errmsg describes the most
// recent one. A null handle means SQLite could not even allocate the connection.
std::string sqliteMessage(sqlite3* db, std::string_view what) {
  std::string message(what);
  message += ": ";
  message += db != nullptr ? sqlite3_errmsg(db) : "out of memory";
  return message;
}

}  // namespace

std::filesystem::path defaultDataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative or empty value is passed over and the search goes on with HOME.
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "calepa";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "calepa";
  }
  return ".calepa";
}

// --- Database -----------------------------------------------------------

Result<Database> Database::open(const std::filesystem::path& file, bool readOnly) {
  sqlite3* db = nullptr;
  const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                    SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string message = sqliteMessage(db, file.string());
    sqlite3_close(db);
    return Result<Database>::failure(std::move(message));
  }
  sqlite3_extended_result_codes(db, 1);
  return Result<Database>::success(Database(db));
}

Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
  // Without this check a self-move would close the connection and then keep the dead handle.
  if (this != &other) {
    sqlite3_close(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

Database::~Database() { sqlite3_close(db_); }

void Database::execute(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    // The text in error belongs to SQLite, so it is copied into the string before sqlite3_free
    // releases it.
    std::string message = error != nullptr ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw StorageError("local store: " + message);
  }
}

// --- Statement ----------------------------------------------------------

Statement::Statement(const Database& db, const char* sql) {
  // The length -1 reads the SQL up to its terminating NUL. The persistent flag tells SQLite that
  // the statement will be kept and reused for a long time.
  if (sqlite3_prepare_v3(db.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
      SQLITE_OK) {
    throw StorageError(sqliteMessage(db.handle(), "local store"));
  }
}

Statement::Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

namespace {

void bindText(sqlite3_stmt* stmt, int index, std::string_view text, sqlite3_destructor_type kind) {
  // SQLITE_TRANSIENT makes SQLite copy the text during the call; SQLITE_STATIC makes it keep the
  // pointer, so the caller's memory must outlive the binding.
  if (sqlite3_bind_text64(stmt, index, text.data(), text.size(), kind, SQLITE_UTF8) != SQLITE_OK) {
    throw StorageError(sqliteMessage(sqlite3_db_handle(stmt), "local store"));
  }
}

}  // namespace

Statement& Statement::bind(int index, std::string_view text) {
  bindText(stmt_, index, text, SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bindKept(int index, std::string_view text) {
  bindText(stmt_, index, text, SQLITE_STATIC);
  return *this;
}

bool Statement::step() {
  const int code = sqlite3_step(stmt_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // The statement is left as it failed; resetting it is up to the Use that guards it.
  throw StorageError(sqliteMessage(sqlite3_db_handle(stmt_), "local store"));
}

std::string Statement::columnText(int index) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  // Asked for after the text, because sqlite3_column_text may convert the value and so change its
  // length. Using the size keeps any NUL bytes inside the text.
  const int size = sqlite3_column_bytes(stmt_, index);
  return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

void Statement::reset() {
  // The result repeats the error of the last step, which step() has already thrown, so it is not
  // looked at.
  sqlite3_reset(stmt_);
  // Rewinding alone keeps the bindings, and a text bound with bindKept would leave a pointer to
  // memory the caller may free.
  sqlite3_clear_bindings(stmt_);
}

// --- LocalStore ---------------------------------------------------------

struct LocalStore::Statements {
  // The constructor fills these by position and they all share one type, so a changed order here
  // compiles without complaint but runs the wrong SQL. Keep both lists in step.
  Statement get;
  Statement set;
  Statement remove;
  Statement isGranted;
  Statement grant;
  Statement begin;
  Statement commit;
  Statement rollback;
};

namespace {

// Rewinds a statement however its use ends, so that it never holds a read
// transaction open.
class Use {
 public:
  explicit Use(Statement& statement) : statement_(statement) {}
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  ~Use() { statement_.reset(); }
  Statement* operator->() { return &statement_; }

 private:
  Statement& statement_;
};

// Works on the text alone: "/a/./b/../c.txt" becomes "/a/c.txt". Links are not resolved and a
// relative path stays relative, so two routes to one file can give two keys.
std::string grantKey(const std::filesystem::path& file) { return file.lexically_normal().string(); }

}  // namespace

namespace {

// The database and its companions (the write-ahead log and the shared-memory
// index, which SQLite creates with the database's mode) are readable by their
// owner only, whatever the umask: the database is created here with 0600, and
// files of an earlier version are narrowed to it.
void keepPrivate(const std::filesystem::path& database) {
  // Without O_TRUNC an existing database keeps its content. A failure is passed over here, and the
  // loop below still runs.
  const int fd = ::open(database.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) ::close(fd);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::string file = database.string() + suffix;
    struct stat info {};
    // Only regular files of the current user that grant something to group or others are changed:
    // 0644 has the bits 044 set and becomes 0600.
    if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 077) != 0) {
      ::chmod(file.c_str(), info.st_mode & 0700);
    }
  }
}

}  // namespace

std::optional<std::string> LocalStore::makeDirectory(const std::filesystem::path& dataDirectory) {
  std::error_code error;
  if (!std::filesystem::exists(dataDirectory, error)) {
    std::filesystem::create_directories(dataDirectory.parent_path().empty()
                                            ? std::filesystem::path(".")
                                            : dataDirectory.parent_path(),
                                        error);
    if (::mkdir(dataDirectory.c_str(), 0700) != 0 && errno != EEXIST) {
      return dataDirectory.string() + " : " + systemErrorText(errno);
    }
  }
  if (!std::filesystem::is_directory(dataDirectory, error)) {
    return dataDirectory.string() + " : " + systemErrorText(ENOTDIR);
  }
  return std::nullopt;
}

Result<std::unique_ptr<LocalStore>> LocalStore::open(const std::filesystem::path& dataDirectory,
                                                     Access access) {
  using R = Result<std::unique_ptr<LocalStore>>;
  if (auto failure = makeDirectory(dataDirectory)) return R::failure(std::move(*failure));
  if (access == Access::ReadOnly) {
    auto opened = Database::open(dataDirectory / kLocalStoreFileName, true);
    if (!opened) return R::failure(opened.error());
    sqlite3_busy_timeout(opened.value().handle(), 5000);
    try {
      return R::success(
          std::unique_ptr<LocalStore>(new LocalStore(dataDirectory, std::move(opened.value()))));
    } catch (const StorageError& failure) {
      // A folder whose database was never made has no tables to read.
      return R::failure((dataDirectory / kLocalStoreFileName).string() + ": " + failure.what());
    }
  }
  keepPrivate(dataDirectory / kLocalStoreFileName);
  const std::filesystem::path file = dataDirectory / kLocalStoreFileName;
  std::string failure;
  if (auto opened = Database::open(file); opened) {
    try {
      Database& db = opened.value();
      sqlite3_busy_timeout(db.handle(), 5000);
      // Write-ahead logging keeps readers and the writer apart; FULL makes
      // every commit durable before it returns, so a saved copy survives a
      // power cut.
      db.execute("PRAGMA journal_mode=WAL");
      db.execute("PRAGMA synchronous=FULL");
      // A run that ends without closing the database (killed, power cut)
      // leaves its log behind, and the next runs would append to it: the log
      // is folded into the database and emptied at every start, checkpointed
      // every 1000 pages, and cut back to 4 MiB after each checkpoint.
      db.execute("PRAGMA journal_size_limit=4194304");
      db.execute("PRAGMA wal_autocheckpoint=1000");
      // Best effort: a full disk must not keep the program from starting.
      sqlite3_exec(db.handle(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
      db.execute(
          "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT "
          "NULL);"
          "CREATE TABLE IF NOT EXISTS granted_files (path TEXT PRIMARY KEY NOT NULL);");
      return R::success(std::unique_ptr<LocalStore>(new LocalStore(dataDirectory, std::move(db))));
    } catch (const StorageError& error) {
      failure = file.string() + ": " + error.what();
    }
  } else {
    failure = opened.error();
  }
  // The folder's disk is full (or refuses writes): the log's shared index
  // cannot be made, and SQLite then cannot open the database at all. Held in
  // exclusive mode the index lives in memory, so what the database holds can
  // still be read (the remembered file, the copy, the granted files); writes
  // fail and are reported where they happen.
  std::fprintf(stderr, "calepa : le stockage local ne peut pas être écrit (%s)\n", failure.c_str());
  auto reader = Database::open(file);
  if (reader) {
    try {
      Database& db = reader.value();
      sqlite3_busy_timeout(db.handle(), 5000);
      db.execute("PRAGMA locking_mode=EXCLUSIVE");
      sqlite3_exec(db.handle(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
      db.execute("PRAGMA synchronous=FULL");
      db.execute("SELECT count(*) FROM entries; SELECT count(*) FROM granted_files");
      auto store = std::unique_ptr<LocalStore>(new LocalStore(dataDirectory, std::move(db)));
      store->full_ = true;
      return R::success(std::move(store));
    } catch (const StorageError& error) {
      // Nothing readable: the store starts empty, in memory, below.
      std::fprintf(stderr, "calepa : le stockage local ne peut pas être lu (%s)\n", error.what());
    }
  }
  // Nothing of the folder can be read: an empty store in memory lets the
  // program start and say so; nothing is written into it that must last.
  auto memory = Database::open(":memory:");
  if (!memory) return R::failure(failure);
  try {
    memory.value().execute(
        "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
        "CREATE TABLE granted_files (path TEXT PRIMARY KEY NOT NULL);");
    auto store =
        std::unique_ptr<LocalStore>(new LocalStore(dataDirectory, std::move(memory.value())));
    store->full_ = true;
    return R::success(std::move(store));
  } catch (const StorageError& error) {
    return R::failure(failure + "; " + error.what());
  }
}

LocalStore::LocalStore(std::filesystem::path directory, Database db)
    : directory_(std::move(directory)), db_(std::move(db)) {
  // An aggregate, which make_unique cannot brace-initialise.
  // NOLINTNEXTLINE(modernize-make-unique)
  statements_ = std::unique_ptr<Statements>(new Statements{
      Statement(db_, "SELECT value FROM entries WHERE key = ?1"),
      Statement(db_,
                "INSERT INTO entries (key, value) VALUES (?1, ?2) "
                "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
      Statement(db_, "DELETE FROM entries WHERE key = ?1"),
      Statement(db_, "SELECT 1 FROM granted_files WHERE path = ?1"),
      Statement(db_, "INSERT OR IGNORE INTO granted_files (path) VALUES (?1)"),
      Statement(db_, "BEGIN IMMEDIATE"),
      Statement(db_, "COMMIT"),
      Statement(db_, "ROLLBACK"),
  });
}

// Defined here, where Statements is a complete type. Members go in reverse order of declaration,
// so the statements are finalised before db_ closes; sqlite3_close refuses a connection that still
// has statements.
LocalStore::~LocalStore() = default;

std::optional<std::string> LocalStore::get(std::string_view key) const {
  std::lock_guard lock(mutex_);
  // Declared after the lock and so destroyed before it: the statement is rewound while the mutex
  // is still held. The other methods rely on the same order.
  Use use(statements_->get);
  use->bind(1, key);
  if (!use->step()) return std::nullopt;
  // An entry holding an empty text gives an empty string, which differs from the nullopt of an
  // absent key. The text is copied out before the guard rewinds the row.
  return use->columnText(0);
}

void LocalStore::set(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  Use use(statements_->set);
  // The value can be bound without a copy because the caller's view lasts for the whole call,
  // longer than the guard.
  use->bind(1, key).bindKept(2, value);
  use->step();
}

void LocalStore::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  Use use(statements_->remove);
  use->bind(1, key);
  // Removing a key that is not there changes nothing and is no error.
  use->step();
}

void LocalStore::apply(const std::vector<KeyChange>& changes) {
  std::lock_guard lock(mutex_);
  {
    // BEGIN IMMEDIATE takes the write lock at once, so a busy database fails here, before any
    // change. It stands outside the try because there is then nothing to roll back.
    Use begin(statements_->begin);
    begin->step();
  }
  try {
    for (const KeyChange& change : changes) {
      if (change.value) {
        Use use(statements_->set);
        use->bind(1, change.key).bindKept(2, *change.value);
        use->step();
      } else {
        Use use(statements_->remove);
        use->bind(1, change.key);
        use->step();
      }
    }
    Use commit(statements_->commit);
    commit->step();
  } catch (...) {
    // Some errors, such as a full disk, can make SQLite roll back by itself. Autocommit is then on
    // again and a second ROLLBACK would fail; zero means the transaction is still open. The guards
    // inside the try have already rewound their statements by now.
    if (sqlite3_get_autocommit(db_.handle()) == 0) {
      Use rollback(statements_->rollback);
      try {
        rollback->step();
      } catch (const StorageError&) {
        // The original failure is the one worth reporting.
      }
    }
    throw;
  }
}

bool LocalStore::isGranted(const std::filesystem::path& file) const {
  std::lock_guard lock(mutex_);
  Use use(statements_->isGranted);
  // The key is a temporary string that dies at the end of this line, so it needs the copying bind;
  // bindKept would leave a dangling pointer.
  use->bind(1, grantKey(file));
  return use->step();
}

void LocalStore::grant(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  Use use(statements_->grant);
  use->bind(1, grantKey(file));
  // Granting the same path again is ignored by the INSERT, so callers need not check first.
  use->step();
}

}  // namespace calepa
