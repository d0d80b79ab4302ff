/*
 * Runs BrowserStore over a real LocalStore in a temporary folder, so the checks see the bytes and
 * files a save leaves on disk. A save writes the compact document and its newer mark into one copy
 * file, and load gives that copy back or falls back to the default document. A value under the
 * database keys stands for a copy kept the older way. A second BrowserStore over the same
 * LocalStore plays the part of a later run.
 */
#include "storage/browser_store.h"

#include <gtest/gtest.h>

#include "storage/local_store.h"
#include "test_support.h"

namespace calepa {
namespace {

using testing::TempDir;

TEST(CompactJsonText, MatchesTheCompactFormOfADocument) {
  const std::string indented = serialiseDocument(testing::documentWith(3));
  const std::string compact = compactJsonText(indented);
  // A JSON string holds a line break only in escaped form, so no raw one may remain once the
  // layout is gone; the parsed comparison then shows that only layout went.
  EXPECT_EQ(compact.find('\n'), std::string::npos);
  EXPECT_EQ(parseJson(compact), parseJson(indented));
}

TEST(BrowserStore, LoadsTheCopyOrTheDefaultDocument) {
  TempDir dir;
  auto local = std::move(LocalStore::open(dir.path()).value());
  BrowserStore browser(*local, testing::testClock());
  const std::string defaultText = serialiseDocument(defaultDocument(testing::kNow));

  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::size_t operations;
  };
  const std::vector<Case> cases{
      {"no copy", std::nullopt, 0},
      {"empty copy", std::string(), 0},
      {"not JSON", std::string("{oops"), 0},
      {"a copy", compactJsonText(serialiseDocument(testing::documentWith(2))), 2},
      {"not a document, normalised anyway", std::string("[]"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored) {
      // The text goes straight under the database key; with no copy file in this folder, load has
      // to read it from there.
      local->set(kAppDataKey, *c.stored);
    } else {
      local->remove(kAppDataKey);
    }
    EXPECT_EQ(browser.load()->operations.size(), c.operations);
  }
  // The last case left "[]" under the key, so it is removed before the default is compared. With
  // nothing stored, load still gives a document while loadCopy gives null.
  local->remove(kAppDataKey);
  EXPECT_EQ(serialiseDocument(*browser.load()), defaultText);
  EXPECT_EQ(browser.loadCopy(), nullptr);
}

TEST(BrowserStore, SavesCompactJsonAndKeepsTheMark) {
  TempDir dir;
  auto local = std::move(LocalStore::open(dir.path()).value());
  BrowserStore browser(*local, testing::testClock());
  const AppData document = testing::documentWith(1);

  const std::string compact = compactJsonText(serialiseDocument(document));
  browser.save(document);
  EXPECT_EQ(testing::readText(dir / kLocalCopyFileName),
            R"({"newerThanFile":false,"document":)" + compact + "}");
  EXPECT_FALSE(browser.holdsNewerCopy());
  browser.save(document, NewerMark::Set);
  // A save without a mark leaves the earlier one in place: Set then a plain save still reads as
  // newer.
  browser.save(document);
  EXPECT_TRUE(browser.holdsNewerCopy());
  browser.save(document, NewerMark::Clear);
  EXPECT_FALSE(browser.holdsNewerCopy());
  browser.save(document, NewerMark::Set);
  // The mark is read from the file by a later run.
  EXPECT_TRUE(BrowserStore(*local, testing::testClock()).holdsNewerCopy());
  browser.clear();
  EXPECT_FALSE(std::filesystem::exists(dir / kLocalCopyFileName));
  EXPECT_FALSE(browser.holdsNewerCopy());
  EXPECT_EQ(browser.loadCopy(), nullptr);
}

// The copy of an earlier version, kept in the database with its mark, is
// read while no copy file exists, and leaves the database at the first save,
// whose file keeps the mark.
TEST(BrowserStore, TakesOverTheCopyKeptInTheDatabase) {
  TempDir dir;
  auto local = std::move(LocalStore::open(dir.path()).value());
  local->set(kAppDataKey, compactJsonText(serialiseDocument(testing::documentWith(4))));
  local->set(kLocalCopyNewerKey, "1");
  BrowserStore browser(*local, testing::testClock());
  EXPECT_EQ(browser.loadCopy()->operations.size(), 4u);
  EXPECT_TRUE(browser.holdsNewerCopy());
  browser.save(testing::documentWith(5));
  EXPECT_EQ(local->get(kAppDataKey), std::nullopt);
  EXPECT_EQ(local->get(kLocalCopyNewerKey), std::nullopt);
  // Both keys are gone and the save above passed no mark, so the 5 operations and the mark can
  // come only from the copy file.
  BrowserStore next(*local, testing::testClock());
  EXPECT_EQ(next.loadCopy()->operations.size(), 5u);
  EXPECT_TRUE(next.holdsNewerCopy());
}

// The database and its log stay small however large the document: the copy
// never passes through the database, whose log would hold it whole.
TEST(BrowserStore, ALargeCopyLeavesTheDatabaseLogSmall) {
  TempDir dir;
  auto local = std::move(LocalStore::open(dir.path()).value());
  BrowserStore browser(*local, testing::testClock());
  AppData document = testing::documentWith(60000);
  for (int save = 0; save < 3; ++save) {
    document = testing::withOneMore(document);
    browser.save(document);
  }
  for (const char* file : {"calepa.sqlite3", "calepa.sqlite3-wal"}) {
    std::error_code missing;
    const auto size = std::filesystem::file_size(dir / file, missing);
    // A missing file counts as 0, because file_size returns a huge value on error that would fail
    // the limit.
    EXPECT_LT(missing ? 0 : size, 1024u * 1024) << file;
  }
  // Shows the document is big enough for the 1 MiB limits above to mean something.
  EXPECT_GT(std::filesystem::file_size(dir / kLocalCopyFileName), 4u * 1024 * 1024);
  EXPECT_EQ(BrowserStore(*local, testing::testClock()).loadCopy()->operations.size(), 60003u);
}

}  // namespace
}  // namespace calepa
