/*
 * Checks how a document file is opened, saved, linked and restored by a later run, and where a
 * save goes when another program has replaced the linked file. The port tests work on a temporary
 * folder, a local store and scripted dialogs, whose queued answers stand for the user's choice.
 * The path kept in the store joins one run to the next: a successful open or save-as sets it, and
 * restore reads it to link the file again. Writing needs that link and returns false without it.
 * The last two tests time a replacement against a running save from a second thread that waits for
 * folder events.
 */
#include "storage/file_port.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "storage/local_store.h"
#include "test_support.h"

namespace calepa {
namespace {

using testing::ScriptedDialogs;
using testing::TempDir;

// Both kinds of slash separate parts whatever the platform, and trailing ones are dropped first:
// "D:\\Comptes\\" gives "Comptes", not an empty name. A path with nothing but a separator gives an
// empty name.
TEST(DisplayName, KeepsTheLastPartOfThePath) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/home/u/Comptes.calepa", "Comptes.calepa"},
      {"D:\\Comptes\\", "Comptes"},
      {"C:\\Users\\u\\export.json", "export.json"},
      {"/home/u/Comptes//", "Comptes"},
      {"Calepa.calepa", "Calepa.calepa"},
      {"", ""},
      {"/", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(displayName(path), name) << path;
}

// The first attempt carries no number; later ones add it after the time, so attempt 2 ends in
// "14h07 2)". The extension keeps its case, and a name without one gets ".calepa". Copy marks
// already in the name are removed, however many there are, along with their old number.
TEST(DivertedCopyName, KeepsTheStemAndTheExtension) {
  const struct {
    const char* file;
    int attempt;
    const char* name;
  } cases[] = {
      {"Comptes.calepa", 1, "Comptes (copie Calepa du 2026-03-05 à 14h07).calepa"},
      {"Comptes.calepa", 2, "Comptes (copie Calepa du 2026-03-05 à 14h07 2).calepa"},
      {"export.JSON", 1, "export (copie Calepa du 2026-03-05 à 14h07).JSON"},
      {"Foyer", 1, "Foyer (copie Calepa du 2026-03-05 à 14h07).calepa"},
      // A copy that is diverted again names the original file once, so that
      // names never grow past what the file system takes.
      {"Comptes (copie Calepa du 2026-03-04 à 09h00).calepa", 1,
       "Comptes (copie Calepa du 2026-03-05 à 14h07).calepa"},
      {"Comptes (copie Calepa du 2026-03-05 à 14h07 2).calepa", 3,
       "Comptes (copie Calepa du 2026-03-05 à 14h07 3).calepa"},
      {"Comptes (copie Calepa du 2026-03-04 à 09h00) (copie Calepa du 2026-03-04 à 09h01).calepa",
       1, "Comptes (copie Calepa du 2026-03-05 à 14h07).calepa"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(divertedCopyName(c.file, c.attempt, "2026-03-05 à 14h07"), c.name) << c.file;
  }
}

// The reason is recognised from the message text, whatever its case and wherever it stands in the
// message. A refused permission or an invalid document is not a missing file, and an empty message
// is neither missing nor cancelled.
TEST(FailureMessages, TellMissingFilesAndCancellations) {
  const struct {
    std::string_view message;
    bool missing;
    bool cancel;
  } cases[] = {
      {"/a.calepa: No such file or directory", true, false},
      {"File NOT FOUND", true, false},
      {"The system cannot find the file specified. (os error 2)", true, false},
      {"ENOENT: open", true, false},
      {"/a.calepa: Permission denied", false, false},
      {"Invalid Calepa file", false, false},
      {"Dialog Cancelled by the user", false, true},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isMissingFileFailure(c.message), c.missing) << c.message;
    EXPECT_EQ(isCancellation(c.message), c.cancel) << c.message;
  }
}

// Holds what outlives a port. Since the store stays while ports come and go, a test plays a later
// run by filling the store first and then making a new port.
class DesktopFilePortTest : public ::testing::Test {
 protected:
  DesktopFilePortTest() : local(std::move(LocalStore::open(dir / "data").value())) {}

  DesktopFilePort port() { return DesktopFilePort(*local, dialogs, testing::testClock()); }
  // The number of operations is the mark by which tests tell versions apart: they read it back
  // from the file to know which write reached it.
  std::string documentFile(std::string_view name, std::size_t operations) {
    const auto file = dir / name;
    testing::writeText(file, serialiseDocument(testing::documentWith(operations)));
    return file.string();
  }
  // A file linked in an earlier run, granted then.
  void rememberFromEarlierRun(const std::string& path) {
    // Both entries are needed: a remembered path that was never granted makes restore fail, as a
    // case further down shows.
    local->grant(path);
    local->set(kHostFilePathKey, path);
  }

  // The folder is declared first because the constructor opens the store inside it; members are
  // destroyed in reverse order, so the store goes before its folder.
  TempDir dir;
  std::unique_ptr<LocalStore> local;
  ScriptedDialogs dialogs;
};

TEST_F(DesktopFilePortTest, RestoreWithoutARememberedFileGivesNothing) {
  auto files = port();
  EXPECT_EQ(files.restore(), std::nullopt);
  // Restoring is silent: with nothing remembered, no dialog is shown to ask for a file.
  EXPECT_TRUE(dialogs.calls().empty());
  EXPECT_FALSE(files.write(testing::documentWith(1)));
}

TEST_F(DesktopFilePortTest, RestoreReadsTheRememberedFileAndLinksIt) {
  const std::string path = documentFile("Comptes.calepa", 2);
  rememberFromEarlierRun(path);
  auto files = port();
  auto restored = files.restore();
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->name, "Comptes.calepa");
  EXPECT_EQ(restored->data->operations.size(), 2u);
  EXPECT_EQ(files.linkedName(), "Comptes.calepa");
  // The write succeeds without any dialog, which shows that restore made the link and did not
  // merely read the document.
  EXPECT_TRUE(files.write(testing::documentWith(3)));
  EXPECT_EQ(testing::operationsInFile(path), 3);
}

// A write killed in an earlier run left its temporary file: the start clears it.
TEST_F(DesktopFilePortTest, RestoreClearsTheDebrisOfAKilledWrite) {
  const std::string path = documentFile("Comptes.calepa", 2);
  // Same shape as the temporary name of a write to this document: a dot, the file name, a dot and
  // six characters.
  testing::writeText(dir / ".Comptes.calepa.Xy12Zw", "half a document");
  rememberFromEarlierRun(path);
  auto files = port();
  ASSERT_TRUE(files.restore());
  EXPECT_FALSE(std::filesystem::exists(dir / ".Comptes.calepa.Xy12Zw"));
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(DesktopFilePortTest, RestoreForgetsAMissingFileSilently) {
  // The path is granted although the file does not exist, so its absence is the only reason left
  // for restore to give nothing.
  rememberFromEarlierRun((dir / "gone.calepa").string());
  auto files = port();
  EXPECT_EQ(files.restore(), std::nullopt);
  EXPECT_EQ(local->get(kHostFilePathKey), std::nullopt);
  EXPECT_EQ(files.linkedName(), std::nullopt);
}

// Unlike a missing file, these failures throw and leave the path in the store, so a later start
// can try it again. The port still stays unlinked, so a following write is refused.
TEST_F(DesktopFilePortTest, RestoreFailuresKeepTheRememberedPath) {
  const auto invalid = dir / "notes.calepa";
  testing::writeText(invalid, "{\"notes\": true}");
  const auto folder = dir / "folder.calepa";
  // A folder under a document's name exists and is granted but cannot be read as a file, which
  // gives a failure that is neither "missing" nor "not a document".
  std::filesystem::create_directory(folder);
  const std::string ungranted = documentFile("ungranted.calepa", 1);

  struct Case {
    const char* name;
    std::string path;
    bool granted;
    bool invalidFile;
  };
  const std::vector<Case> cases{
      {"not a document", invalid.string(), true, true},
      {"cannot be read", folder.string(), true, false},
      {"never granted through a dialog", ungranted, false, false},
  };
  // The cases share one store: the remembered path is replaced on each turn, while grants add up,
  // so the ungranted path must not be granted by an earlier case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.granted) local->grant(c.path);
    local->set(kHostFilePathKey, c.path);
    auto files = port();
    if (c.invalidFile) {
      EXPECT_THROW(files.restore(), CalepaFileError);
    } else {
      // Handlers are tried in order, so the narrower type comes first; after it, any other
      // standard exception passes, and returning normally is a failure.
      try {
        files.restore();
        ADD_FAILURE() << "restored";
      } catch (const CalepaFileError&) {
        ADD_FAILURE() << "reported as not a document";
      } catch (const std::exception&) {
      }
    }
    EXPECT_EQ(local->get(kHostFilePathKey), c.path);
    EXPECT_EQ(files.linkedName(), std::nullopt);
    EXPECT_FALSE(files.write(testing::documentWith(1)));
  }
  EXPECT_EQ(testing::operationsInFile(ungranted), 1);
}

TEST_F(DesktopFilePortTest, OpenAsksReadsAndRemembers) {
  const std::string path = documentFile("export.json", 4);
  dialogs.answer(path);
  auto files = port();
  auto opened = files.open();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->name, "export.json");
  EXPECT_EQ(opened->data->operations.size(), 4u);
  // Open stores the path and its grant together, the same two entries that restore needs at the
  // next start.
  EXPECT_EQ(local->get(kHostFilePathKey), path);
  EXPECT_TRUE(local->isGranted(path));
  ASSERT_EQ(dialogs.calls().size(), 1u);
  EXPECT_EQ(dialogs.calls()[0].kind, "open");
  EXPECT_EQ(dialogs.calls()[0].title, "Ouvrir un fichier");
  EXPECT_EQ(dialogs.calls()[0].filterName, "Calepa");
  EXPECT_EQ(dialogs.calls()[0].extensions, (std::vector<std::string>{"calepa", "json"}));
}

// One port goes through four outcomes in turn, so the final checks cover them together. A
// cancelled dialog and a relative path both give nothing, an invalid document throws
// CalepaFileError, and a missing file throws StorageError here, whereas restore passes over it
// silently.
TEST_F(DesktopFilePortTest, OpenCancelledOrFailedRemembersNothing) {
  const auto invalid = dir / "notes.calepa";
  testing::writeText(invalid, "not json");
  auto files = port();

  dialogs.answer(std::nullopt);
  EXPECT_EQ(files.open(), std::nullopt);
  dialogs.answer("relative/path.calepa");
  EXPECT_EQ(files.open(), std::nullopt);
  dialogs.answer(invalid.string());
  EXPECT_THROW(files.open(), CalepaFileError);
  dialogs.answer((dir / "missing.calepa").string());
  EXPECT_THROW(files.open(), StorageError);

  EXPECT_EQ(local->get(kHostFilePathKey), std::nullopt);
  EXPECT_EQ(files.linkedName(), std::nullopt);
}

TEST_F(DesktopFilePortTest, SaveAsProposesTheNameWritesAndLinks) {
  auto files = port();
  const std::string path = (dir / "Comptes 2026.calepa").string();
  // Answers are taken in the order queued: the first save-as is cancelled, the second gets the
  // path. The cancelled one passes an empty name, for which the dialog proposes "Calepa.calepa".
  dialogs.answer(std::nullopt);
  dialogs.answer(path);
  EXPECT_EQ(files.saveAs(testing::documentWith(1), ""), std::nullopt);
  auto saved = files.saveAs(testing::documentWith(2), "Comptes 2026.calepa");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->name, "Comptes 2026.calepa");
  EXPECT_TRUE(saved->linked);
  EXPECT_EQ(testing::operationsInFile(path), 2);
  EXPECT_EQ(local->get(kHostFilePathKey), path);
  ASSERT_EQ(dialogs.calls().size(), 2u);
  EXPECT_EQ(dialogs.calls()[0].title, "Enregistrer sous");
  EXPECT_EQ(dialogs.calls()[0].proposedName, "Calepa.calepa");
  EXPECT_EQ(dialogs.calls()[1].proposedName, "Comptes 2026.calepa");

  // Release drops both the link and the remembered path but leaves the file alone: the refused
  // write of 5 operations leaves the 2 saved before.
  files.release();
  EXPECT_EQ(local->get(kHostFilePathKey), std::nullopt);
  EXPECT_FALSE(files.write(testing::documentWith(5)));
  EXPECT_EQ(testing::operationsInFile(path), 2);
}

TEST_F(DesktopFilePortTest, SaveAsFailureRemembersNothing) {
  auto files = port();
  // The parent folder does not exist, so the write itself fails after the user has chosen; the
  // path must not be remembered before the text is on disk.
  dialogs.answer((dir / "no-folder" / "Comptes.calepa").string());
  EXPECT_THROW(files.saveAs(testing::documentWith(1), "Comptes.calepa"), StorageError);
  EXPECT_EQ(local->get(kHostFilePathKey), std::nullopt);
  EXPECT_EQ(files.linkedName(), std::nullopt);
}

// Another program replaces the linked file while a save is writing its text:
// the check right before the rename sees it, the other program's file stays
// and the document goes beside it.
TEST_F(DesktopFilePortTest, AFileReplacedDuringTheWriteIsKept) {
  const std::string theirs = serialiseDocument(testing::documentWith(2));
  // A large document makes the save last long enough for the other thread to act before the
  // rename.
  const AppData ours = testing::documentWith(20000);
  // The timing cannot be forced, so the test tries up to five times, with a new file name each
  // time to keep one attempt's files and events apart from the next.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::string name = "Comptes" + std::to_string(attempt) + ".calepa";
    const std::string path = documentFile(name, 1);
    testing::writeText(dir / "theirs.tmp", theirs);
    dialogs.answer(path);
    auto files = port();
    ASSERT_TRUE(files.open());
    // The watch is set before the save starts: events queue up from then on, so the creation of
    // the temporary file is seen even if the thread starts late.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE);
    std::atomic<bool> inTime{false};
    std::thread other([&] {
      // The bytes read are viewed as inotify_event structures, so the buffer needs their
      // alignment.
      alignas(inotify_event) char buffer[4096];
      for (;;) {
        const ssize_t count = ::read(watch, buffer, sizeof buffer);
        if (count <= 0) return;
        for (ssize_t at = 0; at < count;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          const std::string created = event->len > 0 ? event->name : "";
          // One read may return several events of varying length. The offset moves on before the
          // name is tested, so that a skipped event is not examined again.
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
          if (!created.starts_with("." + name + ".")) continue;
          std::filesystem::rename(dir / "theirs.tmp", path);
          // The save had not renamed its text yet: the replacement fell inside it.
          inTime = std::filesystem::exists(dir / created);
          return;
        }
      }
    });
    // The write reports success although the linked file was replaced, because the document was
    // saved, only under another name.
    EXPECT_TRUE(files.write(ours));
    other.join();
    ::close(watch);
    // The temporary file was already gone, so the replacement came after the rename and this
    // attempt says nothing about the check before it.
    if (!inTime) continue;
    EXPECT_EQ(testing::readText(path), theirs);
    const auto diverted = files.takeDiverted();
    ASSERT_TRUE(diverted);
    EXPECT_EQ(diverted->changedFile, path);
    EXPECT_EQ(testing::operationsInFile(diverted->copy), 20000);
    // The link follows the copy, so later saves go there and not over the other program's file.
    EXPECT_EQ(files.linkedName(), displayName(diverted->copy));
    return;
  }
  GTEST_SKIP() << "the replacement never fell inside a write";
}

// Another program renames its file over the linked one right after a save
// renamed the program's: its file is not taken for the program's own, and the
// next save goes beside it.
TEST_F(DesktopFilePortTest, AFileReplacedRightAfterTheRenameIsKept) {
  const std::string theirs = serialiseDocument(testing::documentWith(2));
  const std::string path = documentFile("Comptes.calepa", 1);
  testing::writeText(dir / "theirs.tmp", theirs);
  dialogs.answer(path);
  auto files = port();
  ASSERT_TRUE(files.open());
  // This watch reports names that arrive by a rename, not creations, so the thread acts only once
  // the save has put its text in place.
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ::inotify_add_watch(watch, dir.path().c_str(), IN_MOVED_TO);
  std::thread other([&] {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t count = ::read(watch, buffer, sizeof buffer);
      if (count <= 0) return;
      for (ssize_t at = 0; at < count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string moved = event->len > 0 ? event->name : "";
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        // The thread's own rename raises the same event, but it returns straight after and never
        // reacts to it.
        if (moved != "Comptes.calepa") continue;
        std::filesystem::rename(dir / "theirs.tmp", path);
        return;
      }
    }
  });
  EXPECT_TRUE(files.write(testing::documentWith(3)));
  other.join();
  ::close(watch);
  // The first save reached its target before the replacement, so nothing is diverted yet. The
  // second finds a file it did not write, leaves its 2 operations in place and puts its own 4 in
  // the copy.
  EXPECT_EQ(files.takeDiverted(), std::nullopt);
  EXPECT_TRUE(files.write(testing::documentWith(4)));
  EXPECT_EQ(testing::readText(path), theirs);
  const auto diverted = files.takeDiverted();
  ASSERT_TRUE(diverted);
  EXPECT_EQ(testing::operationsInFile(diverted->copy), 4);
}

}  // namespace
}  // namespace calepa
