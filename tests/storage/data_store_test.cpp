/*
 * Drives DataStore through starting, saving, opening, saving under a name and keeping the document
 * in the browser, with a scripted port in place of real files and a real BrowserStore in a
 * temporary folder. The port is told what each call does and counts the calls; the tests then
 * compare the store's location, the local copy with its newer mark, and the error waiting in
 * consumeError. The path followed most closely is a failed file write: the document goes to the
 * local copy, which is marked newer and wins over the file at the next load until a file is opened
 * or saved again.
 */
#include "storage/data_store.h"

#include <gtest/gtest.h>

#include <functional>

#include "storage/browser_store.h"
#include "storage/file_port.h"
#include "storage/local_store.h"
#include "test_support.h"

namespace calepa {
namespace {

using testing::TempDir;

// What a scripted port call does.
enum class Outcome { Nothing, Gives, Invalid, Fails };

// A port whose every answer is set by the test, counting its calls.
class FakeFilePort final : public FilePort {
 public:
  Outcome restoreOutcome = Outcome::Nothing;
  Outcome openOutcome = Outcome::Nothing;
  Outcome saveAsOutcome = Outcome::Nothing;
  // Affects write and checkWritable but not saveAs, so a test can make the linked file fail while
  // the dialog still succeeds.
  bool writeFails = false;
  std::size_t fileOperations = 5;  // the document the file holds
  // The port's own link: set when give or saveAs succeeds, cleared by release. A failed write
  // leaves it set, so it can differ from what the store reports as linked.
  std::optional<std::string> linked;
  int writes = 0;
  int saveAsCalls = 0;
  int releases = 0;
  std::string proposedName;

  std::optional<OpenedFile> restore() override { return give(restoreOutcome, "Comptes.calepa"); }
  std::optional<OpenedFile> open() override { return give(openOutcome, "Autre.calepa"); }
  std::optional<OpenedFile> openPath(const std::string& path) override {
    return give(openOutcome, displayName(path));
  }
  bool write(const AppData&) override {
    if (!linked) return false;
    // The attempt is counted before it may throw, so a failed write counts too; a call without a
    // link returns false uncounted.
    ++writes;
    if (writeFails) throw StorageError("/x/Comptes.calepa: No space left on device");
    return true;
  }
  std::optional<SavedFile> saveAs(const AppData&, std::string_view name) override {
    ++saveAsCalls;
    // Kept before the outcome is chosen, so the proposed name can be checked after a cancelled or
    // failed dialog as well.
    proposedName = std::string(name);
    switch (saveAsOutcome) {
      case Outcome::Nothing:
        return std::nullopt;
      case Outcome::Gives:
        linked = "Nouveau.calepa";
        return SavedFile{"Nouveau.calepa", true};
      case Outcome::Invalid:
      case Outcome::Fails:
        throw StorageError("/x/Nouveau.calepa: Permission denied");
    }
    return std::nullopt;
  }
  std::function<void()> onRelease;
  void release() override {
    ++releases;
    // Runs while the link is still set, which lets a test look at the state just before the file
    // is forgotten.
    if (onRelease) onRelease();
    linked.reset();
  }
  std::optional<std::string> linkedName() const override { return linked; }
  void checkWritable() const override {
    if (writeFails) throw StorageError("/x/Comptes.calepa: Permission denied");
  }

 private:
  // Shared by restore, open and openPath. The link changes only for Gives; a cancelled or failing
  // call leaves the former one as it was.
  std::optional<OpenedFile> give(Outcome outcome, const std::string& name) {
    switch (outcome) {
      case Outcome::Nothing:
        return std::nullopt;
      case Outcome::Gives:
        linked = name;
        return OpenedFile{std::make_shared<const AppData>(testing::documentWith(fileOperations)),
                          name};
      case Outcome::Invalid:
        throw CalepaFileError();
      case Outcome::Fails:
        throw StorageError("/x/" + name + ": Permission denied");
    }
    return std::nullopt;
  }
};

class DataStoreTest : public ::testing::Test {
 protected:
  DataStoreTest()
      : local(std::move(LocalStore::open(dir.path()).value())),
        browser(*local, testing::testClock()),
        store(files, browser) {
    store.subscribe([this] { ++publications; });
  }

  // The number of operations of the local copy, or -1 when there is none.
  long localCopy() const {
    auto copy = browser.loadCopy();
    return copy ? static_cast<long>(copy->operations.size()) : -1;
  }
  // Puts the store in the Linked state, as a start with a readable file does.
  void startLinked() {
    files.restoreOutcome = Outcome::Gives;
    store.load();
    ASSERT_TRUE(store.location().linked);
    // Drops whatever load published, so each test counts from its own first action.
    publications = 0;
  }

  // Members are built in this order, and each needs an earlier one: local opens the folder of dir,
  // browser uses local, and store uses files and browser. Reordering them would hand a constructor
  // an object not yet built.
  TempDir dir;
  std::unique_ptr<LocalStore> local;
  BrowserStore browser;
  FakeFilePort files;
  DataStore store;
  int publications = 0;
};

TEST_F(DataStoreTest, StartStates) {
  struct Case {
    const char* name;
    Outcome restore;
    bool withCopy;
    bool linked;
    std::optional<std::string> fileName;
    std::optional<FileError> error;
    std::size_t operations;
  };
  // In the first case the file's 5 operations win over the 2 of the copy, since that copy is saved
  // without a newer mark. When the file cannot be used, the copy is shown if there is one,
  // otherwise the empty default.
  const std::vector<Case> cases{
      {"the remembered file reads", Outcome::Gives, true, true, "Comptes.calepa", std::nullopt, 5},
      {"no remembered file, no copy", Outcome::Nothing, false, false, std::nullopt, std::nullopt,
       0},
      {"no remembered file, a copy", Outcome::Nothing, true, false, std::nullopt, std::nullopt, 2},
      {"not a document", Outcome::Invalid, true, false, std::nullopt, FileError::Invalid, 2},
      {"cannot be read", Outcome::Fails, false, false, std::nullopt, FileError::Failed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseDir;
    auto caseLocal = std::move(LocalStore::open(caseDir.path()).value());
    BrowserStore caseBrowser(*caseLocal, testing::testClock());
    if (c.withCopy) caseBrowser.save(testing::documentWith(2));
    FakeFilePort port;
    port.restoreOutcome = c.restore;
    DataStore caseStore(port, caseBrowser);
    EXPECT_EQ(caseStore.load()->operations.size(), c.operations);
    EXPECT_EQ(caseStore.location().linked, c.linked);
    EXPECT_EQ(caseStore.location().name, c.fileName);
    EXPECT_EQ(caseStore.consumeError(), c.error);
    // An error is handed over once: the second call finds nothing.
    EXPECT_EQ(caseStore.consumeError(), std::nullopt);
  }
}

TEST_F(DataStoreTest, SaveWhileLinkedWritesTheFileOnly) {
  startLinked();
  store.save(testing::documentWith(7));
  EXPECT_EQ(files.writes, 1);
  EXPECT_EQ(localCopy(), -1);
  // A save that leaves the location as it was notifies nobody.
  EXPECT_EQ(publications, 0);
}

TEST_F(DataStoreTest, SaveWhileInBrowserWritesTheCopyOnly) {
  store.load();
  store.save(testing::documentWith(7));
  EXPECT_EQ(files.writes, 0);
  EXPECT_EQ(localCopy(), 7);
  EXPECT_FALSE(browser.holdsNewerCopy());
}

TEST_F(DataStoreTest, AFailedSaveUnlinksKeepsTheNameAndLosesNothing) {
  startLinked();
  files.writeFails = true;
  store.save(testing::documentWith(8));
  EXPECT_FALSE(store.location().linked);
  EXPECT_EQ(store.location().name, "Comptes.calepa");
  EXPECT_EQ(store.consumeError(), FileError::Failed);
  EXPECT_EQ(publications, 1);
  EXPECT_EQ(localCopy(), 8);
  EXPECT_TRUE(browser.holdsNewerCopy());
  // The port is not asked to release the file, so it stays remembered although the store no longer
  // writes to it.
  EXPECT_EQ(files.releases, 0);

  // Later changes go to the copy only.
  store.save(testing::documentWith(9));
  // The port still has its link here, so it is the store's own state that keeps this save away
  // from the file; the count stays at the one failed attempt.
  EXPECT_EQ(files.writes, 1);
  EXPECT_EQ(localCopy(), 9);
  EXPECT_TRUE(browser.holdsNewerCopy());
}

TEST_F(DataStoreTest, ANewerCopyWinsAtTheNextStart) {
  startLinked();
  files.writeFails = true;
  store.save(testing::documentWith(8));

  FakeFilePort nextRun;
  nextRun.restoreOutcome = Outcome::Gives;
  DataStore next(nextRun, browser);
  // The file would give 5 operations, but the copy left by the failed save holds 8 and is marked
  // newer, so it is shown and the file stays unlinked.
  EXPECT_EQ(next.load()->operations.size(), 8u);
  EXPECT_FALSE(next.location().linked);
  EXPECT_EQ(next.location().name, "Comptes.calepa");
  EXPECT_EQ(next.consumeError(), FileError::Failed);
  EXPECT_EQ(nextRun.releases, 0);

  // Saving under a file again ends it.
  nextRun.saveAsOutcome = Outcome::Gives;
  // The store is not linked, so this goes through the dialog; its success removes the copy
  // together with the mark.
  EXPECT_TRUE(next.saveFile(testing::documentWith(8), "Comptes.calepa"));
  EXPECT_EQ(nextRun.saveAsCalls, 1);
  EXPECT_FALSE(browser.holdsNewerCopy());
  EXPECT_EQ(localCopy(), -1);
}

// Whatever was kept after the remembered file stopped being written is what
// the next start shows, with a notice naming the file and the copy, even when
// the file reads again by then.
TEST(DataStoreNewerCopy, ChangesAfterTheFileStoppedBeingWrittenWinAtTheNextStart) {
  struct Case {
    const char* name;
    Outcome restore;    // at the first start
    bool openThenFail;  // the user opens a file whose write-back fails
    bool writeFails;    // writes to the linked file fail from then on
  };
  const Case cases[] = {
      {"write-back of an opened file fails (read-only file)", Outcome::Nothing, true, true},
      {"first save to the linked file fails (full disk)", Outcome::Gives, false, true},
      {"remembered file not a document at start (truncated)", Outcome::Invalid, false, false},
      {"remembered file unreadable at start", Outcome::Fails, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto local = std::move(LocalStore::open(dir.path()).value());
    // Set by hand because the fake port records no path; the notice expected below names this one.
    local->set(kHostFilePathKey, "/x/Comptes.calepa");
    BrowserStore browser(*local, testing::testClock());
    {
      // The first run ends with this block, so only local and browser carry anything over to the
      // next one.
      FakeFilePort files;
      files.restoreOutcome = c.restore;
      files.openOutcome = Outcome::Gives;
      DataStore store(files, browser);
      store.load();
      if (c.openThenFail) {
        // Set before opening so that the write-back fails; the document must still be returned, as
        // the file was read.
        files.writeFails = true;
        ASSERT_NE(store.openFile(), nullptr);
      }
      files.writeFails = c.writeFails;
      // In the full disk case, 6 fails on the file and falls to the copy, then 7 and 8 go straight
      // there. The two cases with an unusable file have no link, so all three saves go to the
      // copy.
      for (std::size_t operations : {6u, 7u, 8u}) store.save(testing::documentWith(operations));
    }
    // The file reads again, with its older document of 5 operations.
    FakeFilePort nextRun;
    nextRun.restoreOutcome = Outcome::Gives;
    DataStore next(nextRun, browser);
    EXPECT_EQ(next.load()->operations.size(), 8u);
    EXPECT_FALSE(next.location().linked);
    EXPECT_EQ(next.consumeError(), FileError::Failed);
    const std::vector<StorageNotice> expected{
        {StorageNoticeKind::NewerCopyShown, "/x/Comptes.calepa", browser.where()}};
    EXPECT_EQ(next.location().notices, expected);
    // Later changes stay marked newer until a file is written again.
    next.save(testing::documentWith(9));
    EXPECT_TRUE(browser.holdsNewerCopy());
  }
}

TEST_F(DataStoreTest, OpenFile) {
  struct Case {
    const char* name;
    Outcome open;
    bool writeFails;
    bool throws;
    bool opened;
    bool linked;
    std::optional<std::string> fileName;
    std::optional<FileError> error;
    long copy;
  };
  // Opening a writable file removes the old copy of 3 operations. A file that cannot be written
  // still opens: its 5 operations replace the copy, unmarked because they are the same as the
  // file's. Cancelled and failed opens leave the copy and its mark alone.
  const std::vector<Case> cases{
      {"writable", Outcome::Gives, false, false, true, true, "Autre.calepa", std::nullopt, -1},
      {"not writable", Outcome::Gives, true, false, true, false, "Autre.calepa", FileError::Failed,
       5},
      {"cancelled", Outcome::Nothing, false, false, false, false, std::nullopt, std::nullopt, 3},
      {"not a document", Outcome::Invalid, false, true, false, false, std::nullopt, std::nullopt,
       3},
      {"cannot be read", Outcome::Fails, false, true, false, false, std::nullopt, std::nullopt, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseDir;
    auto caseLocal = std::move(LocalStore::open(caseDir.path()).value());
    BrowserStore caseBrowser(*caseLocal, testing::testClock());
    caseBrowser.save(testing::documentWith(3), NewerMark::Set);
    FakeFilePort port;
    port.openOutcome = c.open;
    port.writeFails = c.writeFails;
    DataStore caseStore(port, caseBrowser);
    caseStore.load();
    if (c.throws) {
      // A failed open reaches the caller as an exception and leaves nothing for consumeError,
      // unlike a failed restore at start.
      EXPECT_ANY_THROW(caseStore.openFile());
    } else {
      auto opened = caseStore.openFile();
      EXPECT_EQ(opened != nullptr, c.opened);
    }
    EXPECT_EQ(caseStore.location().linked, c.linked);
    EXPECT_EQ(caseStore.location().name, c.fileName);
    EXPECT_EQ(caseStore.consumeError(), c.error);
    auto copy = caseBrowser.loadCopy();
    EXPECT_EQ(copy ? static_cast<long>(copy->operations.size()) : -1, c.copy);
    // The copy is marked newer only while it still concerns the old file.
    EXPECT_EQ(caseBrowser.holdsNewerCopy(), !c.opened);
  }
}

TEST_F(DataStoreTest, SaveCommandWhileLinkedWritesOnceAndOpensNoDialog) {
  startLinked();
  EXPECT_TRUE(store.saveFile(testing::documentWith(6), "Comptes.calepa"));
  EXPECT_EQ(files.writes, 1);
  EXPECT_EQ(files.saveAsCalls, 0);
}

TEST_F(DataStoreTest, SaveCommandWhoseWriteFailsFallsBackToTheDialog) {
  startLinked();
  files.writeFails = true;
  files.saveAsOutcome = Outcome::Nothing;
  EXPECT_FALSE(store.saveFile(testing::documentWith(6), "Comptes.calepa"));
  EXPECT_EQ(files.saveAsCalls, 1);
  EXPECT_EQ(files.proposedName, "Comptes.calepa");
  EXPECT_FALSE(store.location().linked);
  // The dialog took over from the failed write, so no error is left waiting even though the user
  // cancelled; the document itself is kept in the copy.
  EXPECT_EQ(store.consumeError(), std::nullopt);
  EXPECT_EQ(localCopy(), 6);
  EXPECT_GE(publications, 1);
}

TEST_F(DataStoreTest, SaveAs) {
  store.load();
  store.save(testing::documentWith(2));

  files.saveAsOutcome = Outcome::Nothing;
  EXPECT_FALSE(store.saveFileAs(testing::documentWith(3), ""));
  EXPECT_EQ(files.proposedName, "Calepa.calepa");
  EXPECT_FALSE(store.location().linked);
  // Cancelling keeps the copy of 2 operations; the 3 offered to the dialog are not saved anywhere.
  EXPECT_EQ(localCopy(), 2);
  EXPECT_EQ(publications, 0);

  files.saveAsOutcome = Outcome::Fails;
  EXPECT_THROW(store.saveFileAs(testing::documentWith(3), "x.calepa"), StorageError);
  EXPECT_FALSE(store.location().linked);

  files.saveAsOutcome = Outcome::Gives;
  EXPECT_TRUE(store.saveFileAs(testing::documentWith(3), "Nouveau.calepa"));
  EXPECT_TRUE(store.location().linked);
  EXPECT_EQ(store.location().name, "Nouveau.calepa");
  EXPECT_EQ(localCopy(), -1);
  // Neither the cancelled nor the failed attempt published, so the successful one is the first.
  EXPECT_EQ(publications, 1);

  // With no name typed, the current file's name is proposed.
  EXPECT_TRUE(store.saveFileAs(testing::documentWith(3), ""));
  EXPECT_EQ(files.proposedName, "Nouveau.calepa");
}

TEST_F(DataStoreTest, KeepInBrowserForgetsTheFile) {
  startLinked();
  // A kill at any moment leaves the file or the whole copy for the next start.
  long copyWhenForgotten = -2;
  files.onRelease = [&] { copyWhenForgotten = localCopy(); };
  store.keepInBrowser(testing::documentWith(4));
  // The whole copy must be on disk before the port is told to forget the file; the other order
  // would leave a moment with neither.
  EXPECT_EQ(copyWhenForgotten, 4);
  EXPECT_EQ(files.releases, 1);
  EXPECT_FALSE(store.location().linked);
  EXPECT_EQ(store.location().name, std::nullopt);
  EXPECT_EQ(localCopy(), 4);
  EXPECT_EQ(publications, 1);
  store.save(testing::documentWith(5));
  EXPECT_EQ(files.writes, 0);
}

// The file stays linked until the copy that replaces it is complete: a copy
// that cannot be written forgets nothing.
TEST_F(DataStoreTest, KeepInBrowserForgetsTheFileOnlyOnceTheCopyIsKept) {
  startLinked();
  const AppData large = testing::documentWith(20000);
  {
    // Elsewhere 60003 operations take over 4 MiB, about 70 bytes each, so 20000 are far beyond
    // these 64 KiB and the copy cannot be completed.
    testing::FileSizeLimit full(64 * 1024);
    EXPECT_ANY_THROW(store.keepInBrowser(large));
  }
  EXPECT_EQ(files.releases, 0);
  EXPECT_TRUE(store.location().linked);
  EXPECT_EQ(store.location().name, "Comptes.calepa");
}

TEST_F(DataStoreTest, UnsubscribedListenersAreNotCalled) {
  int calls = 0;
  auto unsubscribe = store.subscribe([&] { ++calls; });
  store.publish();
  unsubscribe();
  store.publish();
  EXPECT_EQ(calls, 1);
  // The fixture's own listener hears both calls: removing one listener leaves the others
  // subscribed.
  EXPECT_EQ(publications, 2);
}

}  // namespace
}  // namespace calepa
