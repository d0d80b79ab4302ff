/*
 * Tests the store that keeps named values and granted paths in an SQLite database inside a data
 * folder. Tests open it on a temporary folder, change it, and read it back either at once or
 * through a second store on the same folder, which shows what reached the disk. Others look below
 * the interface, at file modes, the journal mode and the size of the write-ahead log after child
 * processes end without closing it. The final test covers how the default folder follows the
 * environment.
 */
#include "storage/local_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

namespace calepa {
namespace {

using testing::TempDir;

// A failed open is recorded with its reason and gives null, so a caller can stop with an assertion
// before using the store.
std::unique_ptr<LocalStore> openStore(const std::filesystem::path& folder) {
  auto opened = LocalStore::open(folder);
  EXPECT_TRUE(opened.ok()) << opened.error();
  return opened ? std::move(opened.value()) : nullptr;
}

TEST(LocalStore, CreatesAPrivateFolder) {
  TempDir dir;
  // Neither level exists yet, so the store has to create the parent as well.
  const auto folder = dir / "share" / "calepa";
  auto store = openStore(folder);
  ASSERT_TRUE(store);
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(folder / "calepa.sqlite3"));
}

TEST(LocalStore, RefusesAFolderThatIsAFile) {
  TempDir dir;
  testing::writeText(dir / "file", "x");
  auto opened = LocalStore::open(dir / "file");
  ASSERT_FALSE(opened.ok());
  EXPECT_NE(opened.error().find("file"), std::string::npos);
}

TEST(LocalStore, KeepsValuesAndGrantsAcrossRuns) {
  TempDir dir;
  {
    // The inner block closes this store, so the reads after it come from a new one that knows only
    // what was saved.
    auto store = openStore(dir.path());
    EXPECT_EQ(store->get(kThemeKey), std::nullopt);
    store->set(kThemeKey, "dark");
    // The escape is stored as the six characters written here; the store does not interpret the
    // JSON.
    store->set(kAppDataKey, "{\"é\":\"\\u0000\"}");
    store->set(kHostFilePathKey, "/a.calepa");
    store->set(kHostFilePathKey, "/b.calepa");
    // An empty value is not an absent one: get returns "" for this key and nothing for a removed
    // key.
    store->set("empty", "");
    store->remove("never-set");
    store->grant("/home/u/Comptes.calepa");
    store->grant("/home/u/Comptes.calepa");
  }
  auto store = openStore(dir.path());
  EXPECT_EQ(store->get(kThemeKey), "dark");
  EXPECT_EQ(store->get(kAppDataKey), "{\"é\":\"\\u0000\"}");
  EXPECT_EQ(store->get(kHostFilePathKey), "/b.calepa");
  EXPECT_EQ(store->get("empty"), "");
  store->remove(kThemeKey);
  EXPECT_EQ(store->get(kThemeKey), std::nullopt);
  EXPECT_TRUE(store->isGranted("/home/u/Comptes.calepa"));
  // Paths are normalised before they are compared: "docs/.." cancels out and "." disappears, which
  // leaves the granted path.
  EXPECT_TRUE(store->isGranted("/home/u/./docs/../Comptes.calepa"));
  EXPECT_FALSE(store->isGranted("/home/u/Autre.calepa"));
}

TEST(LocalStore, AppliesChangesTogether) {
  TempDir dir;
  auto store = openStore(dir.path());
  store->set("b", "old");
  // A pair without a value removes its key, so one call both sets a and c and deletes b.
  store->apply({{"a", "1"}, {"b", std::nullopt}, {"c", "3"}});
  EXPECT_EQ(store->get("a"), "1");
  EXPECT_EQ(store->get("b"), std::nullopt);
  EXPECT_EQ(store->get("c"), "3");
}

TEST(LocalStore, IsDurableAndWriteAheadLogged) {
  TempDir dir;
  auto store = openStore(dir.path());
  // SQLite records write-ahead mode in the database file, so a separate connection can see what
  // the store chose.
  Database db = std::move(Database::open(dir / "calepa.sqlite3").value());
  Statement mode(db, "PRAGMA journal_mode");
  ASSERT_TRUE(mode.step());
  EXPECT_EQ(mode.columnText(0), "wal");
}

// The database and its log stay private to their owner even with umask 000.
TEST(LocalStore, FilesArePrivateWhateverTheUmask) {
  TempDir dir;
  // The umask belongs to the whole process, so it is put back after the block. At zero it hides no
  // bits, and the modes found are those the store itself arranged.
  const mode_t saved = ::umask(0);
  {
    auto store = openStore(dir / "data");
    store->set(kAppDataKey, "{}");
    // Checked while the store is open, because SQLite normally deletes the two side files when the
    // last connection closes.
    for (const char* name : {"calepa.sqlite3", "calepa.sqlite3-wal", "calepa.sqlite3-shm"}) {
      struct stat info {};
      ASSERT_EQ(::stat((dir / "data" / name).c_str(), &info), 0) << name;
      EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
  }
  ::umask(saved);
  // A database of an earlier version, readable by all, is narrowed.
  ::chmod((dir / "data" / "calepa.sqlite3").c_str(), 0644);
  auto store = openStore(dir / "data");
  struct stat info {};
  ASSERT_EQ(::stat((dir / "data" / "calepa.sqlite3").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Runs that end without closing the database (killed after one change) do not
// pile up the write-ahead log: each start folds it into the database.
TEST(LocalStore, TheLogStaysBoundedAcrossRunsThatAreKilled) {
  TempDir dir;
  const std::string copy(1 << 20, 'x');
  const auto log = dir / "calepa.sqlite3-wal";
  for (int run = 0; run < 12; ++run) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Opened after the fork, because an SQLite connection must not be carried from a parent into
      // its child.
      auto opened = LocalStore::open(dir.path());
      if (!opened) ::_exit(2);
      opened.value()->set(kAppDataKey, copy + std::to_string(run));
      // Ends as a kill would: the database is never closed.
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Twelve runs write over 1 MiB each, so a log that was never folded would pass 12 MiB; less than
  // 3 MiB shows that the starts keep emptying it.
  EXPECT_LT(std::filesystem::file_size(log), 3u * copy.size());
  auto store = openStore(dir.path());
  EXPECT_EQ(store->get(kAppDataKey), copy + "11");
  // The log is empty although the value of run 11 was just read, so that value now lies in the
  // database itself.
  EXPECT_EQ(std::filesystem::file_size(log), 0u);
}

TEST(LocalStore, ServesSeveralThreads) {
  TempDir dir;
  auto store = openStore(dir.path());
  // Appended rather than "k" + ...: GCC 12 at -O3 warns of a possible overlap
  // in that concatenation (-Wrestrict), a false positive.
  const auto key = [](int t) { return std::string("k").append(std::to_string(t)); };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The number is copied because the loop variable changes while the thread runs; the rest is
    // shared by reference and outlives the joins.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // Each thread has its own key, so its last value is 49 however the threads interleave.
        store->set(key(t), std::to_string(i));
        EXPECT_TRUE(store->get(key(t)).has_value());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(store->get(key(t)), "49");
}

TEST(DefaultDataDirectory, FollowsXdgThenHome) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  // Copied at once, since changing the variable may invalidate the text getenv points to. Later
  // the pointer only tells whether the variable was set.
  const std::string xdg = savedXdg ? savedXdg : "";
  ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
  EXPECT_EQ(defaultDataDirectory(), "/xdg/data/calepa");
  ::setenv("XDG_DATA_HOME", "relative", 1);
  // A relative XDG_DATA_HOME is ignored, and the folder under HOME is used instead.
  if (const char* home = std::getenv("HOME")) {
    EXPECT_EQ(defaultDataDirectory(), std::filesystem::path(home) / ".local/share/calepa");
  }
  if (savedXdg) {
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace calepa
