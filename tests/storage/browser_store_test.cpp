/*
 * Checks the copy of the document kept in a LocalStore under kAppDataKey. It is saved as compact
 * JSON and read back through load(), which falls back to the default document, or loadCopy(),
 * which gives null when there is no copy. A separate mark says that the copy is newer than the
 * file, and it outlasts ordinary saves.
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
  EXPECT_EQ(compact.find('\n'), std::string::npos);
  // Compared as parsed values, so only the layout may differ between the two texts.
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
  // Whatever is stored, load() must return a document; an unusable text counts as 0 operations,
  // like no copy at all.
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
      local->set(kAppDataKey, *c.stored);
    } else {
      local->remove(kAppDataKey);
    }
    EXPECT_EQ(browser.load()->operations.size(), c.operations);
  }
  local->remove(kAppDataKey);
  EXPECT_EQ(serialiseDocument(*browser.load()), defaultText);
  EXPECT_EQ(browser.loadCopy(), nullptr);
}

TEST(BrowserStore, SavesCompactJsonAndKeepsTheMark) {
  TempDir dir;
  auto local = std::move(LocalStore::open(dir.path()).value());
  BrowserStore browser(*local, testing::testClock());
  const AppData document = testing::documentWith(1);

  browser.save(document);
  EXPECT_EQ(local->get(kAppDataKey), compactJsonText(serialiseDocument(document)));
  EXPECT_FALSE(browser.holdsNewerCopy());
  browser.save(document, NewerMark::Set);
  // A save without a mark argument leaves the mark as it was; only Clear or clear() removes it.
  browser.save(document);
  EXPECT_TRUE(browser.holdsNewerCopy());
  browser.save(document, NewerMark::Clear);
  EXPECT_FALSE(browser.holdsNewerCopy());
  browser.save(document, NewerMark::Set);
  browser.clear();
  EXPECT_EQ(local->get(kAppDataKey), std::nullopt);
  EXPECT_FALSE(browser.holdsNewerCopy());
}

}  // namespace
}  // namespace calepa
