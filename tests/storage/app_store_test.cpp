/*
 * Checks the document store from end to end with real files in a temporary folder: a test starts a
 * Storage, changes the document through AppStore, flushes, and compares the document in memory,
 * the linked file and the local copy in the data folder. Calling start() again plays a restart, so
 * what is seen after it was read back from disk. While a file is linked the document lives there;
 * when linking or writing fails, the local copy takes over. Dialog answers have to be scripted
 * before the command that asks for them. The later tests follow budget lines and the undo history
 * through successive commands.
 */
#include "storage/app_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <thread>

#include "core/ids.h"
#include "features/budgets/budget.h"
#include "features/budgets/operation_changes.h"
#include "features/document/change.h"
#include "features/operations/operations_ops.h"
#include "storage/storage.h"
#include "test_support.h"

namespace calepa {
namespace {

using testing::ScriptedDialogs;
using testing::TempDir;

// A fresh fixture, and so an empty folder, serves each test. Nothing is opened by the fixture
// itself: a test may prepare files first, and has to call start() before app(), which dereferences
// the storage pointer.
class AppStoreTest : public ::testing::Test {
 protected:
  // Starts the program once more on the same data folder.
  Storage& start() {
    // The running storage is closed before the next one opens on the same folder. Assigning over
    // it would destroy it only after the new one had opened, and two would share the data for a
    // while.
    storage.reset();
    auto opened = Storage::open(dir / "data", dialogs, testing::testClock());
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns a reference.
    EXPECT_TRUE(opened.ok()) << opened.error();
    storage = std::move(opened.value());
    return *storage;
  }
  // Goes through the current storage on each call. A reference kept across start() would point
  // into the storage that was closed.
  AppStore& app() { return storage->appStore(); }
  std::size_t operations() { return app().data()->operations.size(); }
  // Reads the stored copy through a second BrowserStore rather than asking the store under test.
  // The result -1 means that there is no copy at all, which differs from 0, a copy holding an
  // empty document. Changes still on their way to disk are not seen, so tests flush first.
  long localCopy() {
    auto copy = BrowserStore(storage->localStore(), testing::testClock()).loadCopy();
    return copy ? static_cast<long>(copy->operations.size()) : -1;
  }
  void addOperations(int count) {
    // One update for each operation, so a count of 300 makes 300 revisions to save, not one large
    // change.
    for (int i = 0; i < count; ++i) app().update(testing::withOneMore);
  }
  // Links a new file through the save dialog.
  void linkNewFile(const std::filesystem::path& file) {
    dialogs.answer(file.string());
    // ASSERT leaves only this helper when it fails; the calling test still goes on with its next
    // line.
    ASSERT_EQ(app().saveFileAs("Comptes.calepa"), FileCommandOutcome::Done);
    ASSERT_TRUE(app().linkedToFile());
  }

  // Members are destroyed from last to first: the storage closes while its dialogs and its folder
  // still exist. Keep the storage declared last.
  TempDir dir;
  ScriptedDialogs dialogs;
  std::unique_ptr<Storage> storage;
};

// A start alone writes no local copy: localCopy() stays at -1 until the first change has been
// flushed.
TEST_F(AppStoreTest, FirstStartUsesTheDefaultDocumentAndTheFirstChangeIsKept) {
  start();
  EXPECT_EQ(operations(), 0u);
  EXPECT_FALSE(app().linkedToFile());
  EXPECT_EQ(app().fileName(), std::nullopt);
  EXPECT_EQ(app().fileError(), std::nullopt);
  EXPECT_EQ(localCopy(), -1);
  const auto before = app().revision();
  // The return value is the revision that the change produced, exactly one further for one update.
  EXPECT_EQ(app().update(testing::withOneMore), before + 1);
  app().flush();
  EXPECT_EQ(localCopy(), 1);

  // No file is linked, so the operation found after this restart can only come from the local
  // copy.
  start();
  EXPECT_EQ(operations(), 1u);
}

// A second thread keeps reading the linked file while 300 updates are being saved. It must find a
// whole document at each read, and never an older one than it has already seen.
TEST_F(AppStoreTest, QuickUpdatesEndWithTheNewestDocumentInTheFile) {
  start();
  const auto file = dir / "Comptes.calepa";
  linkNewFile(file);

  std::atomic<bool> done{false};
  std::atomic<long> wentBack{0};
  std::atomic<long> unreadable{0};
  std::thread watcher([&] {
    // The highest count read so far. After a read of 120 operations, a read of 119 means that an
    // older document was written over a newer one. An unreadable file gives a negative count and
    // is tallied apart, so that it does not pass for a step back.
    long seen = 0;
    while (!done) {
      const long now = testing::operationsInFile(file);
      if (now < 0) ++unreadable;
      if (now >= 0 && now < seen) ++wentBack;
      seen = std::max(seen, now);
    }
  });
  addOperations(300);
  app().flush();
  // Set only after the flush, so the watcher is still reading while the last saves are made. The
  // join comes before the counters are checked, so they no longer move.
  done = true;
  watcher.join();

  EXPECT_EQ(operations(), 300u);
  EXPECT_EQ(testing::operationsInFile(file), 300);
  EXPECT_EQ(wentBack, 0);
  EXPECT_EQ(unreadable, 0);
  // With the file linked and written, no second copy of the document is left in the data folder.
  EXPECT_EQ(localCopy(), -1);
  EXPECT_TRUE(app().linkedToFile());

  start();
  EXPECT_TRUE(app().linkedToFile());
  EXPECT_EQ(app().fileName(), "Comptes.calepa");
  EXPECT_EQ(operations(), 300u);
}

// Reading and linking are separate here: the command succeeds because the document could be read,
// while the error and the missing link tell that changes cannot go back to that file.
TEST_F(AppStoreTest, OpeningAReadOnlyFileShowsItAndKeepsItLocally) {
  const auto file = dir / "Lecture seule.calepa";
  testing::writeText(file, serialiseDocument(testing::documentWith(4)));
  ::chmod(file.c_str(), 0444);
  start();
  dialogs.answer(file.string());
  EXPECT_EQ(app().openFile(), FileCommandOutcome::Done);
  EXPECT_EQ(operations(), 4u);
  EXPECT_FALSE(app().linkedToFile());
  EXPECT_EQ(app().fileName(), "Lecture seule.calepa");
  EXPECT_EQ(app().fileError(), FileError::Failed);
  // The copy is there as soon as the file is opened, before any change: the file cannot take later
  // changes, so the local copy has to hold the whole document.
  EXPECT_EQ(localCopy(), 4);

  addOperations(1);
  app().flush();
  // The 4 operations read and the one added make 5 in the local copy, while the file keeps its 4.
  EXPECT_EQ(localCopy(), 5);
  EXPECT_EQ(testing::operationsInFile(file), 4);

  // The next file command clears the error.
  dialogs.answer(std::nullopt);
  EXPECT_EQ(app().openFile(), FileCommandOutcome::Cancelled);
  EXPECT_EQ(app().fileError(), std::nullopt);
  EXPECT_EQ(operations(), 5u);
}

TEST_F(AppStoreTest, OpeningSomethingElseThanADocumentChangesNothing) {
  const auto file = dir / "notes.json";
  // Well-formed JSON that lacks the shape of a document, so the expected error is Invalid, not the
  // Failed of a file that cannot be opened.
  testing::writeText(file, "{\"notes\": []}");
  start();
  addOperations(2);
  const auto revision = app().revision();
  dialogs.answer(file.string());
  EXPECT_EQ(app().openFile(), FileCommandOutcome::Failed);
  EXPECT_EQ(app().fileError(), FileError::Invalid);
  EXPECT_EQ(operations(), 2u);
  EXPECT_FALSE(app().linkedToFile());
  EXPECT_GT(app().revision(), revision);  // the settings screen redraws its notice
}

// The file named on the command line: opened as after the dialog, without it.
TEST_F(AppStoreTest, AFileGivenByPathOpensAndStaysGrantedForLaterRuns) {
  const auto file = dir / "Foyer.calepa";
  testing::writeText(file, serialiseDocument(testing::documentWith(3)));
  start();
  // One operation is present beforehand, so that the 3 found after opening show a replaced
  // document; a merged one would have 4.
  addOperations(1);
  EXPECT_EQ(app().openFile(file.string()), FileCommandOutcome::Done);
  EXPECT_TRUE(dialogs.calls().empty());
  EXPECT_EQ(operations(), 3u);
  EXPECT_TRUE(app().linkedToFile());
  EXPECT_EQ(app().fileName(), "Foyer.calepa");
  EXPECT_EQ(app().fileError(), std::nullopt);

  // The path was never chosen in a dialog, so this restart shows that opening it by command was
  // enough for it to be read again.
  start();
  EXPECT_TRUE(app().linkedToFile());
  EXPECT_EQ(operations(), 3u);
}

// Each refusal has to leave the document and the link to the earlier file untouched. All the cases
// run against the same store, one after the other, so damage done by one would also show in the
// next.
TEST_F(AppStoreTest, AFileGivenByPathThatCannotBeOpenedChangesNothing) {
  const auto notes = dir / "notes.json";
  testing::writeText(notes, "{\"notes\": []}");
  const auto folder = dir / "folder.calepa";
  std::filesystem::create_directory(folder);
  // Invalid stands for a file that was read but holds no document; Failed for a path that gives no
  // file to read. A relative path is refused as well, with Failed.
  const struct {
    const char* name;
    std::string path;
    FileError error;
  } cases[] = {
      {"not a document", notes.string(), FileError::Invalid},
      {"a folder", folder.string(), FileError::Failed},
      {"missing", (dir / "missing.calepa").string(), FileError::Failed},
      {"relative", "Foyer.calepa", FileError::Failed},
  };
  start();
  linkNewFile(dir / "Comptes.calepa");
  addOperations(2);
  app().flush();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app().openFile(c.path), FileCommandOutcome::Failed);
    EXPECT_EQ(app().fileError(), c.error);
    EXPECT_EQ(operations(), 2u);
    EXPECT_TRUE(app().linkedToFile());
    EXPECT_EQ(app().fileName(), "Comptes.calepa");
  }
  // The link is tested by use, not only by its flag: 2 operations and this one make 3 in the file,
  // after four refused openings.
  addOperations(1);
  app().flush();
  EXPECT_EQ(testing::operationsInFile(dir / "Comptes.calepa"), 3);

  start();
  EXPECT_EQ(app().fileName(), "Comptes.calepa");
  EXPECT_EQ(operations(), 3u);
}

// A write to the linked file that fails (read-only, or the disk is full)
// leaves the program in the Browser state with every change kept locally.
TEST_F(AppStoreTest, AFailedWriteLosesNothingAndTheNextStartPrefersTheNewerCopy) {
  start();
  const auto file = dir / "Comptes.calepa";
  linkNewFile(file);
  addOperations(3);
  app().flush();
  // A known good state on disk, which the failed write below must leave as it is.
  ASSERT_EQ(testing::operationsInFile(file), 3);

  ::chmod(file.c_str(), 0444);
  addOperations(2);
  app().flush();
  EXPECT_FALSE(app().linkedToFile());
  EXPECT_EQ(app().fileName(), "Comptes.calepa");
  EXPECT_EQ(app().fileError(), FileError::Failed);
  // The local copy takes the whole document, 3 operations already saved and 2 new ones, not just
  // the changes that the file missed.
  EXPECT_EQ(localCopy(), 5);
  EXPECT_EQ(testing::operationsInFile(file), 3);

  // Even once the file is writable again, the next start shows the newer copy
  // and asks the user to save again, and the file stays remembered.
  ::chmod(file.c_str(), 0644);
  start();
  // Two versions exist at this start, 3 operations in the file and 5 in the local copy. Taking the
  // file because it is the remembered one would lose 2.
  EXPECT_EQ(operations(), 5u);
  EXPECT_FALSE(app().linkedToFile());
  EXPECT_EQ(app().fileName(), "Comptes.calepa");
  EXPECT_EQ(app().fileError(), FileError::Failed);
  EXPECT_EQ(storage->localStore().get(kHostFilePathKey), file.string());

  // With no file linked, saveFile has to ask where to save, so it needs an answer here. The name
  // passed to it is what the dialog proposes.
  dialogs.answer(file.string());
  EXPECT_EQ(app().saveFile("Comptes.calepa"), FileCommandOutcome::Done);
  EXPECT_EQ(dialogs.calls().back().proposedName, "Comptes.calepa");
  EXPECT_TRUE(app().linkedToFile());
  EXPECT_EQ(app().fileError(), std::nullopt);
  EXPECT_EQ(testing::operationsInFile(file), 5);

  // One more start proves that the successful save ended the conflict: the file is linked again
  // and no error comes back.
  start();
  EXPECT_TRUE(app().linkedToFile());
  EXPECT_EQ(app().fileError(), std::nullopt);
  EXPECT_EQ(operations(), 5u);
}

// A save failing on the writer's thread moves the revision with no command:
// those who listen hear it, and a wait for it ends at once.
TEST_F(AppStoreTest, ABackgroundSaveFailureIsHeard) {
  start();
  const auto file = dir / "Comptes.calepa";
  linkNewFile(file);
  // Saves started by linking the file are finished first, so they cannot be taken for the ones
  // counted below.
  app().flush();
  // Atomic because the listener may run on the writer's thread while this one reads the value.
  std::atomic<std::uint64_t> heard{0};
  const std::function<void()> stop =
      app().onRevision([&](std::uint64_t revision) { heard = revision; });
  ::chmod(file.c_str(), 0444);
  // The failure may be heard before the command returns: the revisions are
  // counted from before it.
  const std::uint64_t before = app().revision();
  addOperations(1);
  app().flush();
  ::chmod(file.c_str(), 0644);
  ASSERT_EQ(app().fileError(), FileError::Failed);
  // One for the change, one more at least for its failed save.
  EXPECT_GE(app().revision(), before + 2);
  // The last revision the listener heard is the current one, so the failure itself was announced
  // and not only the change before it.
  EXPECT_EQ(heard, app().revision());
  // The revision waited for has already been passed, so the wait ends at once and returns the
  // current revision, not the one asked for. The five seconds are only an upper limit.
  EXPECT_EQ(app().waitForRevision(before + 1, std::chrono::seconds(5)), app().revision());
  stop();
  addOperations(1);
  // After stop() the listener hears nothing more: the new change moves the revision and the heard
  // value stays behind.
  EXPECT_NE(heard, app().revision());
}

// The small file system has room for the empty document written when the file is linked, but not
// for 2000 operations, so the write fails partway for want of space rather than of permission.
TEST_F(AppStoreTest, AFullDiskLosesNothing) {
  testing::SmallTmpfs small(dir / "small");
  // Mounting needs rights that not every machine gives, so the test is skipped there instead of
  // failing.
  if (!small.mounted()) GTEST_SKIP() << "a small tmpfs cannot be mounted here";
  start();
  linkNewFile(small / "Comptes.calepa");
  // Far more than 64 KiB once written.
  app().update([](const AppData&) { return testing::documentWith(2000); });
  app().flush();
  EXPECT_FALSE(app().linkedToFile());
  EXPECT_EQ(app().fileError(), FileError::Failed);
  EXPECT_EQ(localCopy(), 2000);
  // The file still reads as the empty document from the linking: a write that fails halfway does
  // not damage what was there before.
  EXPECT_EQ(testing::operationsInFile(small / "Comptes.calepa"), 0);
  // Only the target remains: the partial temporary file was removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "small"),
                          std::filesystem::directory_iterator()),
            1);
}

// Another program (another instance, a sync tool, an editor) changed the
// linked file: it is not overwritten; the document goes to a copy beside it,
// which becomes the linked file, and the storage card says where.
TEST_F(AppStoreTest, AFileChangedElsewhereIsKeptAndTheDocumentGoesBesideIt) {
  start();
  const auto file = dir / "Comptes.calepa";
  linkNewFile(file);
  addOperations(1);
  app().flush();
  // Touched, or rewritten with the very same bytes: no change of the content.
  ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0);
  testing::writeText(file, testing::readText(file));
  addOperations(1);
  app().flush();
  EXPECT_EQ(testing::operationsInFile(file), 2);
  // Neither a new modification time nor a rewrite of the same bytes counts as a change from
  // elsewhere, so the second operation went to the file itself and no notice was raised.
  EXPECT_TRUE(app().snapshot().notices.empty());

  const std::string theirs = serialiseDocument(testing::documentWith(7));
  testing::writeText(file, theirs);
  addOperations(1);
  app().flush();
  // Compared byte for byte: a count of 7 operations alone would not show that the other program's
  // text was left alone.
  EXPECT_EQ(testing::readText(file), theirs);
  const AppSnapshot snapshot = app().snapshot();
  ASSERT_EQ(snapshot.notices.size(), 1u);
  const StorageNotice& notice = snapshot.notices[0];
  EXPECT_EQ(notice.kind, StorageNoticeKind::FileChangedElsewhere);
  EXPECT_EQ(notice.path, file.string());
  const std::filesystem::path copy = notice.copy;
  EXPECT_EQ(copy.parent_path(), dir.path());
  // Only the start of the copy's name is checked; what follows it varies, so the path is taken
  // from the notice.
  EXPECT_TRUE(copy.filename().string().starts_with("Comptes (copie Calepa du ")) << copy;
  // The copy holds this program's document, its 3 added operations, with nothing merged from the 7
  // of the other program.
  EXPECT_EQ(testing::operationsInFile(copy), 3);
  EXPECT_TRUE(snapshot.linkedToFile);
  EXPECT_EQ(snapshot.fileName, copy.filename().string());

  // Later changes go to the copy, and the next start opens it.
  addOperations(1);
  app().flush();
  EXPECT_EQ(testing::operationsInFile(copy), 4);
  EXPECT_EQ(testing::readText(file), theirs);
  // Counting the entries also shows that no temporary file is left and that the second save reused
  // the copy instead of making another.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            3);  // the data folder, the file and the copy
  start();
  EXPECT_EQ(operations(), 4u);
  // Read at the start rather than written: touched, it is still no change.
  ::utimensat(AT_FDCWD, copy.c_str(), nullptr, 0);
  addOperations(1);
  app().flush();
  EXPECT_EQ(testing::operationsInFile(copy), 5);
  EXPECT_TRUE(app().snapshot().notices.empty());
}

// "Enregistrer" is the user asking for that file: it replaces what another
// program wrote there, with no copy beside it.
TEST_F(AppStoreTest, SaveFileReplacesAFileChangedElsewhere) {
  start();
  const auto file = dir / "Comptes.calepa";
  linkNewFile(file);
  addOperations(1);
  app().flush();
  testing::writeText(file, serialiseDocument(testing::documentWith(7)));
  // The file holds 7 operations from elsewhere and the store holds 1. A background save would go
  // to a copy, but this command writes the 1 over the 7. The file is read right after it without a
  // flush, so the write must be done when the command returns.
  EXPECT_EQ(app().saveFile("Comptes.calepa"), FileCommandOutcome::Done);
  EXPECT_EQ(testing::operationsInFile(file), 1);
  EXPECT_TRUE(app().snapshot().notices.empty());
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("Comptes (copie")) << entry.path();
  }
}

// A path in the local store is not enough to have a file read: it must also have been granted, by
// a dialog or by opening it by path. Here the path is written by hand with no grant, and the 6
// operations stay out of the document.
TEST_F(AppStoreTest, OnlyFilesChosenInADialogAreRead) {
  const auto file = dir / "Comptes.calepa";
  testing::writeText(file, serialiseDocument(testing::documentWith(6)));
  {
    // The inner scope closes this local store before start() opens the same data folder.
    auto local = std::move(LocalStore::open(dir / "data").value());
    local->set(kHostFilePathKey, file.string());
  }
  start();
  EXPECT_EQ(operations(), 0u);
  EXPECT_FALSE(app().linkedToFile());
  EXPECT_EQ(app().fileError(), FileError::Failed);

  // Once chosen in a dialog, the file is granted for later runs too.
  dialogs.answer(file.string());
  EXPECT_EQ(app().openFile(), FileCommandOutcome::Done);
  start();
  EXPECT_TRUE(app().linkedToFile());
  EXPECT_EQ(operations(), 6u);
}

// The start goes on without the file, and the storage card names the file that
// was not found so that the user can open it where it went.
TEST_F(AppStoreTest, ARememberedFileThatWasDeletedFallsBackAndIsNamed) {
  start();
  const auto file = dir / "Comptes.calepa";
  linkNewFile(file);
  addOperations(2);
  app().flush();
  std::filesystem::remove(file);
  start();
  // While it was linked, the file held the only saved document, so with the file gone the start
  // falls back to the empty default one.
  EXPECT_EQ(operations(), 0u);
  EXPECT_FALSE(app().linkedToFile());
  // A missing file is reported as a notice, not as an error, and its path is forgotten. The next
  // start would otherwise look for it again.
  EXPECT_EQ(app().fileError(), std::nullopt);
  EXPECT_EQ(storage->localStore().get(kHostFilePathKey), std::nullopt);
  const std::vector<StorageNotice> missing{{StorageNoticeKind::FileNotFound, file.string(), {}}};
  EXPECT_EQ(app().snapshot().notices, missing);
  // A file command is the user acting on it.
  dialogs.answer(std::nullopt);
  EXPECT_EQ(app().openFile(), FileCommandOutcome::Cancelled);
  EXPECT_TRUE(app().snapshot().notices.empty());
}

// Leaving the file moves the document into the local copy as part of the command, so the copy is
// checked with no flush, and the restart finds the operation there.
TEST_F(AppStoreTest, KeepInBrowserForgetsTheFile) {
  start();
  const auto file = dir / "Comptes.calepa";
  linkNewFile(file);
  addOperations(1);
  EXPECT_EQ(app().keepInBrowser(), FileCommandOutcome::Done);
  EXPECT_FALSE(app().linkedToFile());
  EXPECT_EQ(app().fileName(), std::nullopt);
  EXPECT_EQ(localCopy(), 1);
  start();
  EXPECT_EQ(operations(), 1u);
  EXPECT_FALSE(app().linkedToFile());
}

// The exception reaches the caller, and since no new document was returned the revision stays
// where it was.
TEST_F(AppStoreTest, AChangeThatThrowsChangesNothing) {
  start();
  const auto revision = app().revision();
  EXPECT_THROW(app().update([](const AppData&) -> AppData { throw std::runtime_error("no"); }),
               std::runtime_error);
  EXPECT_EQ(app().revision(), revision);
}

// Commands reconcile the budget lines through what the store keeps of its
// document, from one revision to the next, after a change that reconciled
// nothing and after a change that threw.
TEST_F(AppStoreTest, BudgetLinesFollowEveryCommand) {
  start();
  // Numbered ids and a fixed time make each run give the same documents. The context refers to the
  // id source, so the source is declared first and outlives it.
  SequentialIdSource ids;
  const ChangeContext context{"2025-03-05T10:00:00.000Z", ids};
  app().update([](const AppData& document) {
    // The records are shared and constant, so a change copies the document and adds new records;
    // it does not alter those that an earlier version still holds.
    AppData next = document;
    next.budgets.push_back(std::make_shared<const Budget>(
        Budget::fromJson(Json(JsonObject{{"id", Json("b")},
                                         {"accountId", Json("courant")},
                                         {"categoryId", Json("courses")},
                                         {"amount", Json(60000)}}))));
    next.operations.push_back(std::make_shared<const Operation>(
        Operation::fromJson(Json(JsonObject{{"id", Json("line")},
                                            {"accountId", Json("courant")},
                                            {"date", Json("2025-03-31")},
                                            {"label", Json("Courses")},
                                            {"categoryId", Json("courses")},
                                            {"type", Json("expense")},
                                            {"amount", Json(60000)},
                                            {"budgetId", Json("b")}}))));
    return next;
  });
  // Builds the expense once and returns a change that carries its own copy of it. The context is
  // held by reference and has to outlive the change.
  const auto spend = [&](Cents amount) {
    const Operation expense = newOperation({.accountId = "courant",
                                            .date = "2025-03-10",
                                            .label = "Marché",
                                            .categoryId = "courses",
                                            .amount = amount},
                                           context);
    return [expense, &context](const AppData& document) {
      return upsertOperation(document, expense, context);
    };
  };
  const auto line = [&] {
    for (const auto& operation : app().data()->operations) {
      if (operation->id == "line") return operation->amount;
    }
    // Minus one marks a line that was not found, so a lost line cannot be mistaken for a budget
    // spent down to zero.
    return Cents{-1};
  };

  app().update(spend(Cents{20000}), context);
  // The line shows what is left of the month's budget: 60000 less the 20000 just spent gives
  // 40000.
  EXPECT_EQ(line(), Cents{40000});
  const auto failing = spend(Cents{5000});
  // The change reconciles an expense of 5000 and only then throws. What was worked out for that
  // abandoned document must not serve the next command: the result below is 40000 - 10000 = 30000,
  // where a trace of the 5000 would give 25000.
  EXPECT_THROW(app().update([&](const AppData& document) -> AppData {
    failing(document);
    throw std::runtime_error("no");
  }),
               std::runtime_error);
  app().update(spend(Cents{10000}), context);
  EXPECT_EQ(line(), Cents{30000});
  // This update takes no context and reconciles nothing, yet what the store keeps has to follow
  // it, so that the next 1000 brings 30000 down to 29000.
  app().update(testing::withOneMore);
  app().update(spend(Cents{1000}), context);
  EXPECT_EQ(line(), Cents{29000});
}

// The store reconciles through its index: a renamed category is a change the
// index must see, or the lines of its budgets would keep the old name.
TEST_F(AppStoreTest, RenamingABudgetedCategoryRelabelsItsLinesAtOnce) {
  start();
  SequentialIdSource ids;
  const ChangeContext context{"2025-03-05T10:00:00.000Z", ids};
  app().update([](const AppData& document) {
    AppData next = document;
    next.budgets.push_back(std::make_shared<const Budget>(
        Budget::fromJson(Json(JsonObject{{"id", Json("b")},
                                         {"accountId", Json("courant")},
                                         {"categoryId", Json("hyper-supermarches")},
                                         {"amount", Json(60000)}}))));
    next.operations.push_back(std::make_shared<const Operation>(
        Operation::fromJson(Json(JsonObject{{"id", Json("line")},
                                            {"accountId", Json("courant")},
                                            {"date", Json("2025-03-31")},
                                            {"label", Json("Hyper/Supermarché")},
                                            {"categoryId", Json("hyper-supermarches")},
                                            {"type", Json("expense")},
                                            {"amount", Json(60000)},
                                            {"budgetId", Json("b")}}))));
    return next;
  });
  // Returns a copy of the text, since the next command replaces the document that holds it.
  const auto label = [&] {
    for (const auto& operation : app().data()->operations) {
      if (operation->id == "line") return std::string(operation->label);
    }
    return std::string();
  };
  ASSERT_TRUE(
      app()
          .execute(SaveCategoryCommand{"hyper-supermarches", "Courses", "alimentation"}, context)
          .outcome.changed());
  // The label follows the new category name in the same command, with no other change needed to
  // trigger it.
  EXPECT_EQ(label(), "Courses");
  app().undo();
  // Undo takes back the label together with the category, since both were changed in a single
  // step.
  EXPECT_EQ(label(), "Hyper/Supermarché");
  // Deleted, the category takes its budget along; the line stays, a line no more.
  app().execute(DeleteCategoryCommand{"hyper-supermarches"}, context);
  EXPECT_TRUE(app().data()->budgets.empty());
  EXPECT_EQ(label(), "Hyper/Supermarché");
}

// Every kind of change is undone to the document it started from, text for
// text, and redone to the one it made; each step is saved at once.
TEST_F(AppStoreTest, UndoAndRedoGiveBackEachVersionExactly) {
  start();
  const auto file = dir / "Comptes.calepa";
  linkNewFile(file);
  SequentialIdSource ids;
  const ChangeContext context{"2025-03-05T10:00:00.000Z", ids};
  // A command that changes nothing would add no step, and the versions compared below would no
  // longer match the undo steps, so each one is checked. The record id is returned because later
  // commands refer to the accounts created here.
  const auto run = [&](Command command) {
    const CommandResult result = app().execute(command, context);
    EXPECT_TRUE(result.outcome.changed()) << result.outcome.message;
    return result.outcome.recordId;
  };
  const std::string courant = run(SaveAccountCommand{"", {"Courant", "lcl", "checking", "", "0"}});
  const std::string livret = run(SaveAccountCommand{"", {"Livret", "lcl", "savings", "", "0"}});
  // The order matters: the transfer needs both accounts, and the deletion comes last, when the
  // second account has a transfer attached, so that undoing it has more than the account to give
  // back.
  const std::vector<Command> commands = {
      SetInitialBalanceCommand{courant, "100", Cents{0}},
      AddOperationCommand{{.accountId = courant, .date = "2025-03-01", .label = "Carrefour"},
                          "12,50"},
      AddInternalTransferCommand{{.accountId = courant,
                                  .destinationAccountId = livret,
                                  .date = "2025-03-02",
                                  .label = "Épargne",
                                  .categoryId = "virement-interne",
                                  .amount = Cents{5000}},
                                 std::nullopt},
      SaveAccountCommand{livret, {"Livret A", "lcl", "savings", "", "0"}},
      DeleteAccountCommand{livret},
  };
  // Entry 0 is the document before the list is run and entry i the one after i commands, so 5
  // commands give 6 texts. The two accounts were created earlier and are not undone.
  std::vector<std::string> texts{serialiseDocument(*app().data())};
  for (const Command& command : commands) {
    run(command);
    texts.push_back(serialiseDocument(*app().data()));
  }
  // Runs from the last text down to entry 1, each undo landing on the entry before. Stopping above
  // 0 also keeps the unsigned index from wrapping around.
  for (std::size_t i = texts.size() - 1; i > 0; --i) {
    const auto revision = app().revision();
    // The content goes back but the revision goes forward by one, so an undo is seen by listeners
    // like any other change.
    ASSERT_EQ(app().undo(), revision + 1);
    EXPECT_EQ(serialiseDocument(*app().data()), texts[i - 1]) << i;
  }
  app().flush();
  EXPECT_EQ(testing::readText(file), texts[0]);
  for (std::size_t i = 1; i < texts.size(); ++i) {
    ASSERT_TRUE(app().redo());
    EXPECT_EQ(serialiseDocument(*app().data()), texts[i]) << i;
  }
  EXPECT_EQ(app().redo(), std::nullopt);
  app().flush();
  EXPECT_EQ(testing::readText(file), texts.back());
}

// Only changes are steps: a refused or no-op command moves nothing, writes
// nothing and keeps what redo would do; a new change drops it.
TEST_F(AppStoreTest, HistoryHoldsChangesOnly) {
  start();
  SequentialIdSource ids;
  const ChangeContext context{"2025-03-05T10:00:00.000Z", ids};
  EXPECT_EQ(app().history().undoLabel, std::nullopt);
  app().execute(SaveAccountCommand{"", {"Courant", "lcl", "checking", "", "0"}}, context);
  app().execute(SaveAccountCommand{"", {"Livret", "lcl", "savings", "", "0"}}, context);
  // Takes back the second account, which leaves a step on each side: the first account to undo and
  // the second to redo.
  ASSERT_TRUE(app().undo());
  const HistoryState history = app().history();
  EXPECT_EQ(history.undoLabel, "ajout du compte Courant");
  EXPECT_EQ(history.redoLabel, "ajout du compte Livret");

  const auto revision = app().revision();
  // Keeps the document itself and not only its text, so that the comparison below also notices an
  // equal document put in its place.
  const auto shared = app().data();
  // Two ways of doing nothing: deleting an id that no operation has is Unchanged, while an account
  // without a name is Refused. Neither may touch the redo step.
  EXPECT_EQ(app().execute(DeleteOperationsCommand{{"nope"}}, context).outcome.kind,
            CommandOutcome::Kind::Unchanged);
  EXPECT_EQ(
      app().execute(SaveAccountCommand{"", {"", "lcl", "checking", "", "0"}}, context).outcome.kind,
      CommandOutcome::Kind::Refused);
  EXPECT_EQ(app().revision(), revision);
  EXPECT_EQ(app().data(), shared);
  EXPECT_EQ(app().history().redoLabel, "ajout du compte Livret");

  app().execute(SaveAccountCommand{"", {"Joint", "lcl", "checking", "", "0"}}, context);
  EXPECT_EQ(app().history().redoLabel, std::nullopt);
  EXPECT_EQ(app().history().undoLabel, "ajout du compte Joint");
}

TEST_F(AppStoreTest, OpeningAnotherFileClearsTheHistory) {
  const auto file = dir / "Autre.calepa";
  testing::writeText(file, serialiseDocument(testing::documentWith(2)));
  start();
  SequentialIdSource ids;
  const ChangeContext context{"2025-03-05T10:00:00.000Z", ids};
  app().execute(SaveAccountCommand{"", {"Courant", "lcl", "checking", "", "0"}}, context);
  // The undone account is now waiting to be redone. If opening a file did not clear that step,
  // redo would bring a version of the old document into the new file.
  ASSERT_TRUE(app().undo());
  dialogs.answer(file.string());
  ASSERT_EQ(app().openFile(), FileCommandOutcome::Done);
  EXPECT_EQ(app().undo(), std::nullopt);
  EXPECT_EQ(app().redo(), std::nullopt);
  EXPECT_EQ(operations(), 2u);
}

// A file command that fails or is cancelled leaves the document, its history
// and its backups as they were: undo and redo still act on the changes made.
TEST_F(AppStoreTest, AFailedFileCommandKeepsTheHistory) {
  const auto notADocument = dir / "notes.json";
  testing::writeText(notADocument, "{\"notes\": []}");
  // A path below a file: no folder there, whoever runs the test.
  const std::string nowhere = (notADocument / "Comptes.calepa").string();
  struct Case {
    const char* name;
    std::optional<std::string> answer;
    std::function<FileCommandOutcome(AppStore&)> run;
    FileCommandOutcome outcome;
    std::optional<FileError> error;
  };
  // The answer is what the dialog returns, nothing meaning cancelled. A cancelled command leaves
  // no error, whereas a failed one says whether the content or the access was at fault.
  const Case cases[] = {
      {"a file that is no document", notADocument.string(),
       [](AppStore& app) { return app.openFile(); }, FileCommandOutcome::Failed,
       FileError::Invalid},
      {"a cancelled open", std::nullopt, [](AppStore& app) { return app.openFile(); },
       FileCommandOutcome::Cancelled, std::nullopt},
      {"a save as that cannot write", nowhere,
       [](AppStore& app) { return app.saveFileAs("Comptes.calepa"); }, FileCommandOutcome::Failed,
       FileError::Failed},
      {"a save without a file that cannot write", nowhere,
       [](AppStore& app) { return app.saveFile("Comptes.calepa"); }, FileCommandOutcome::Failed,
       FileError::Failed},
      {"a cancelled save as", std::nullopt,
       [](AppStore& app) { return app.saveFileAs("Comptes.calepa"); },
       FileCommandOutcome::Cancelled, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The storage is closed before its folder is removed; otherwise it would still be open on
    // deleted files. The new start then finds neither a document nor an error from the previous
    // case.
    storage.reset();
    std::filesystem::remove_all(dir / "data");
    start();
    SequentialIdSource ids;
    const ChangeContext context{"2025-03-05T10:00:00.000Z", ids};
    app().execute(SaveAccountCommand{"", {"Courant", "lcl", "checking", "", "0"}}, context);
    app().execute(SaveAccountCommand{"", {"Livret", "lcl", "savings", "", "0"}}, context);
    app().execute(SaveAccountCommand{"", {"Joint", "lcl", "checking", "", "0"}}, context);
    // Of three accounts one is undone, so two are shown, with two steps to undo and one to redo.
    ASSERT_TRUE(app().undo());
    const HistoryState history = app().history();
    const auto shown = app().data();

    dialogs.answer(c.answer);
    EXPECT_EQ(c.run(app()), c.outcome);
    EXPECT_EQ(app().fileError(), c.error);
    EXPECT_EQ(app().data(), shown);
    EXPECT_FALSE(app().linkedToFile());
    EXPECT_EQ(app().history(), history);
    // No backup of the kind made before a replacement may appear, since the document was never
    // replaced.
    for (const BackupFacts& facts : app().listBackups().backups) {
      EXPECT_NE(facts.stamp.kind, BackupKind::Before) << "nothing was replaced";
    }

    // From two accounts, one undo gives 1 and two redos give 3, the last of them being the step
    // that was waiting before the file command.
    ASSERT_TRUE(app().undo());
    EXPECT_EQ(app().data()->accounts.size(), 1u);
    ASSERT_TRUE(app().redo());
    ASSERT_TRUE(app().redo());
    EXPECT_EQ(app().data()->accounts.size(), 3u);
  }
}

// Undoing a change of a budgeted month gives back the line as it was, and the
// next command reconciles from there.
TEST_F(AppStoreTest, UndoKeepsBudgetLinesReconciled) {
  start();
  SequentialIdSource ids;
  const ChangeContext context{"2025-03-05T10:00:00.000Z", ids};
  const std::string courant =
      app()
          .execute(SaveAccountCommand{"", {"Courant", "lcl", "checking", "", "0"}}, context)
          .outcome.recordId;
  app().update([&](const AppData& document) {
    AppData next = document;
    next.budgets.push_back(std::make_shared<const Budget>(
        Budget::fromJson(Json(JsonObject{{"id", Json("b")},
                                         {"accountId", Json(courant)},
                                         {"categoryId", Json("petit-commercant")},
                                         {"amount", Json(60000)}}))));
    next.operations.push_back(std::make_shared<const Operation>(
        Operation::fromJson(Json(JsonObject{{"id", Json("line")},
                                            {"accountId", Json(courant)},
                                            {"date", Json("2025-03-31")},
                                            {"label", Json("Courses")},
                                            {"categoryId", Json("petit-commercant")},
                                            {"type", Json("expense")},
                                            {"amount", Json(60000)},
                                            {"budgetId", Json("b")}}))));
    return next;
  });
  const auto line = [&] {
    for (const auto& operation : app().data()->operations) {
      if (operation->id == "line") return operation->amount;
    }
    return Cents{-1};
  };
  const auto spend = [&](Cents amount) {
    return app().execute(AddOperationCommand{{.accountId = courant,
                                              .date = "2025-03-10",
                                              .label = "Marché",
                                              .categoryId = "petit-commercant",
                                              .amount = amount},
                                             std::nullopt},
                         context);
  };
  // The first expense leaves 60000 - 20000 = 40000, and undoing it gives the line its full 60000
  // again.
  spend(Cents{20000});
  EXPECT_EQ(line(), Cents{40000});
  ASSERT_TRUE(app().undo());
  EXPECT_EQ(line(), Cents{60000});
  spend(Cents{5000});
  // Counted from the restored 60000. Had the undone expense still weighed on the line, 5000 more
  // would leave 35000.
  EXPECT_EQ(line(), Cents{55000});
  ASSERT_TRUE(app().undo());
  ASSERT_TRUE(app().redo());
  spend(Cents{1000});
  // Undo then redo ends on the version with 5000 spent, so 1000 more leaves 54000; the 5000 is
  // counted once and not again by the redo.
  EXPECT_EQ(line(), Cents{54000});
}

}  // namespace
}  // namespace calepa
