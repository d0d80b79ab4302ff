#include "storage/storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "core/ids.h"
#include "features/commands/command.h"
#include "features/document/change.h"
#include "features/document/document.h"
#include "test_support.h"

namespace calepa {
namespace {

using testing::ScriptedDialogs;
using testing::TempDir;

std::unique_ptr<Storage> openStorage(const std::filesystem::path& folder,
                                     ScriptedDialogs& dialogs) {
  auto opened = Storage::open(folder, dialogs, testing::testClock());
  EXPECT_TRUE(opened.ok()) << opened.error();
  return opened.ok() ? std::move(opened.value()) : nullptr;
}

CommandResult addAccount(AppStore& app, const char* name) {
  static SequentialIdSource ids;
  const ChangeContext context{"2025-03-05T10:00:00.000Z", ids};
  return app.execute(SaveAccountCommand{"", {name, "lcl", "checking", "", "0"}}, context);
}

std::size_t accounts(const AppStore& app) { return app.data()->accounts.size(); }

// The data folder's disk is full: the program starts all the same, shows the
// linked file, says that the local store is full, and the file keeps taking
// every change.
TEST(Storage, StartsOnAFullDataFolderWithTheLinkedFile) {
  TempDir dir;
  testing::SmallTmpfs small(dir / "small", "512k");
  if (!small.mounted()) GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
  ScriptedDialogs dialogs;
  const auto file = dir / "Comptes.calepa";
  {
    auto storage = openStorage(small / "data", dialogs);
    ASSERT_TRUE(storage);
    dialogs.answer(file.string());
    ASSERT_EQ(storage->appStore().saveFileAs("Comptes.calepa"), FileCommandOutcome::Done);
    addAccount(storage->appStore(), "Courant");
  }
  small.fill();

  auto storage = openStorage(small / "data", dialogs);
  ASSERT_TRUE(storage);
  AppStore& app = storage->appStore();
  EXPECT_TRUE(app.linkedToFile());
  EXPECT_EQ(app.fileName(), "Comptes.calepa");
  EXPECT_EQ(accounts(app), 1u);
  const std::vector<StorageNotice> full{{StorageNoticeKind::LocalStoreFull,
                                         (small / "data" / kLocalCopyFileName).string(),
                                         file.string()}};
  EXPECT_EQ(app.snapshot().notices, full);
  addAccount(app, "Livret");
  app.flush();
  EXPECT_NE(testing::readText(file).find("Livret"), std::string::npos);
}

// A data folder full from its first start: opening a file (as the command
// line does at start) links it, and the notice that the local store is full
// stays, naming the file as where the data go.
TEST(Storage, OpeningAFileKeepsTheNoticeOfAFullLocalStore) {
  TempDir dir;
  testing::SmallTmpfs small(dir / "small", "512k");
  if (!small.mounted()) GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
  ScriptedDialogs dialogs;
  const auto file = dir / "Comptes.calepa";
  {
    auto maker = openStorage(dir / "other", dialogs);
    ASSERT_TRUE(maker);
    addAccount(maker->appStore(), "Courant");
    dialogs.answer(file.string());
    ASSERT_EQ(maker->appStore().saveFileAs("Comptes.calepa"), FileCommandOutcome::Done);
  }
  small.fill();
  auto storage = openStorage(small / "data", dialogs);
  ASSERT_TRUE(storage);
  AppStore& app = storage->appStore();
  ASSERT_EQ(app.openFile(file.string()), FileCommandOutcome::Done);
  EXPECT_TRUE(app.linkedToFile());
  const std::vector<StorageNotice> full{{StorageNoticeKind::LocalStoreFull,
                                         (small / "data" / kLocalCopyFileName).string(),
                                         file.string()}};
  EXPECT_EQ(app.snapshot().notices, full);
}

// "Conserver dans le navigateur" on a full data folder: the file stays linked
// and keeps every change, and the notice says that the local store is full.
TEST(Storage, KeepingInTheLocalStoreWhenItIsFullKeepsTheFile) {
  TempDir dir;
  testing::SmallTmpfs small(dir / "small", "512k");
  if (!small.mounted()) GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
  ScriptedDialogs dialogs;
  const auto file = dir / "Comptes.calepa";
  auto storage = openStorage(small / "data", dialogs);
  ASSERT_TRUE(storage);
  AppStore& app = storage->appStore();
  dialogs.answer(file.string());
  ASSERT_EQ(app.saveFileAs("Comptes.calepa"), FileCommandOutcome::Done);
  const std::string label(200000, 'x');
  addAccount(app, label.c_str());
  app.flush();
  small.fill();
  EXPECT_EQ(app.keepInBrowser(), FileCommandOutcome::Failed);
  EXPECT_TRUE(app.linkedToFile());
  const std::vector<StorageNotice> full{{StorageNoticeKind::LocalStoreFull,
                                         (small / "data" / kLocalCopyFileName).string(),
                                         file.string()}};
  EXPECT_EQ(app.snapshot().notices, full);
  addAccount(app, "Livret");
  app.flush();
  EXPECT_NE(testing::readText(file).find("Livret"), std::string::npos);
}

// "Enregistrer" replaces the linked file at the user's word, also when
// another program changed it; that program's version is kept with the
// backups first.
TEST(Storage, SavingOverAFileAnotherProgramChangedKeepsItsVersion) {
  TempDir dir;
  ScriptedDialogs dialogs;
  const auto file = dir / "Comptes.calepa";
  auto storage = openStorage(dir / "data", dialogs);
  ASSERT_TRUE(storage);
  AppStore& app = storage->appStore();
  addAccount(app, "Courant");
  dialogs.answer(file.string());
  ASSERT_EQ(app.saveFileAs("Comptes.calepa"), FileCommandOutcome::Done);
  app.flush();
  std::string theirs = testing::readText(file);
  theirs.replace(theirs.find("Courant"), 7, "Leur compte");
  testing::writeText(dir / "theirs.tmp", theirs);
  std::filesystem::rename(dir / "theirs.tmp", file);

  ASSERT_EQ(app.saveFile("Comptes.calepa"), FileCommandOutcome::Done);
  EXPECT_NE(testing::readText(file).find("Courant"), std::string::npos);
  bool kept = false;
  std::error_code none;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(dir / "data" / "sauvegardes", none)) {
    if (entry.is_regular_file() && testing::readText(entry.path()) == theirs) kept = true;
  }
  EXPECT_TRUE(kept) << "the other program's version is among the backups";
}

// A run killed while it wrote a file that was not linked yet (a save as, a
// copy beside a changed file) leaves its temporary file there; the next start
// removes it, and only it.
TEST(Storage, TheNextStartRemovesWhatAKilledSaveAsLeft) {
  TempDir dir;
  ScriptedDialogs dialogs;
  const auto target = dir / "Nouveau.calepa";
  const auto debris = dir / ".Nouveau.calepa.Ab12Cd";
  const auto other = dir / ".Autre.calepa.Ab12Cd";
  {
    auto storage = openStorage(dir / "data", dialogs);
    ASSERT_TRUE(storage);
    addAccount(storage->appStore(), "Courant");
    dialogs.answer((dir / "Comptes.calepa").string());
    ASSERT_EQ(storage->appStore().saveFileAs("Comptes.calepa"), FileCommandOutcome::Done);
    EXPECT_FALSE(storage->localStore().get(kPendingWriteKey)) << "a save that ends forgets it";
    // What a save as to Nouveau.calepa killed halfway leaves.
    storage->localStore().set(kPendingWriteKey, target.string());
  }
  const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& file : {debris, other}) {
    testing::writeText(file, "half a document");
    std::filesystem::last_write_time(file, hourAgo);
  }
  auto storage = openStorage(dir / "data", dialogs);
  ASSERT_TRUE(storage);
  EXPECT_FALSE(std::filesystem::exists(debris));
  EXPECT_TRUE(std::filesystem::exists(other)) << "another file's temporary file is not ours";
  EXPECT_FALSE(storage->localStore().get(kPendingWriteKey));
  EXPECT_TRUE(storage->appStore().linkedToFile());
}

// With no file linked and the local store full, a change goes to the user's
// data home when it can; when no place takes it, the change is answered as
// not saved and taken back (a restore as well), the notice says that nothing
// could be kept, and the next start says that the last changes were lost.
TEST(Storage, AChangeTheLocalStoreRefusesGoesElsewhereOrIsAnsweredNotSaved) {
  enum class Place { DataHome, BesideTheFile, Nowhere };
  for (const Place place : {Place::DataHome, Place::BesideTheFile, Place::Nowhere}) {
    SCOPED_TRACE(static_cast<int>(place));
    TempDir dir;
    testing::SmallTmpfs small(dir / "small", "512k");
    if (!small.mounted()) GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
    const std::filesystem::path home = place == Place::DataHome ? dir / "home" : small / "home";
    testing::DataHome dataHome(home);
    const std::filesystem::path file = dir / "Comptes.calepa";
    const std::filesystem::path rescue =
        place == Place::BesideTheFile ? dir / "Comptes (copie de secours Calepa).calepa"
                                      : home / "calepa" / "Calepa (copie de secours Calepa).calepa";
    const std::string copy = (small / "data" / kLocalCopyFileName).string();
    ScriptedDialogs dialogs;
    {
      auto storage = openStorage(small / "data", dialogs);
      ASSERT_TRUE(storage);
      AppStore& app = storage->appStore();
      addAccount(app, "Courant");
      if (place == Place::BesideTheFile) {
        // A linked file that then refuses writes (marked read-only).
        dialogs.answer(file.string());
        ASSERT_EQ(app.saveFileAs("Comptes.calepa"), FileCommandOutcome::Done);
        ::chmod(file.c_str(), 0444);
      }
      // A backup as large as the change below, to be restored once nothing
      // takes a save.
      const char* backup = "calepa-2026-03-01-100000-jour.calepa";
      std::filesystem::create_directories(small / "data" / "sauvegardes");
      testing::writeText(small / "data" / "sauvegardes" / backup,
                         serialiseDocument(testing::documentWith(1000)));
      app.flush();
      small.fill();
      // A document larger than what is left anywhere on the full disk.
      const std::string label(200000, 'x');
      addAccount(app, label.c_str());
      app.flush();
      const std::vector<StorageNotice> notices{
          {StorageNoticeKind::LocalStoreFull, copy,
           place == Place::Nowhere ? std::string() : rescue.string()}};
      EXPECT_EQ(app.snapshot().notices, notices);
      EXPECT_EQ(accounts(app), 2u) << "the change is kept in memory";
      if (place == Place::Nowhere) {
        EXPECT_EQ(app.fileError(), FileError::Failed);
        EXPECT_THROW(addAccount(app, "Livret"), NotSavedError);
        EXPECT_EQ(accounts(app), 2u) << "the change not kept is taken back";
        EXPECT_THROW(app.restoreBackup(backup), NotSavedError);
        EXPECT_EQ(accounts(app), 2u) << "a restore not kept is taken back";
        EXPECT_EQ(app.history().undoLabel, "ajout du compte " + label);
      } else {
        addAccount(app, "Livret");
        app.flush();
        EXPECT_NE(testing::readText(rescue).find("Livret"), std::string::npos);
      }
    }
    auto next = openStorage(small / "data", dialogs);
    ASSERT_TRUE(next);
    const std::vector<StorageNotice> notices = next->appStore().snapshot().notices;
    const StorageNotice told =
        place == Place::Nowhere
            ? StorageNotice{StorageNoticeKind::UnsavedChangesLost, {}, {}}
            : StorageNotice{StorageNoticeKind::RescueCopyFound, rescue.string(), {}};
    EXPECT_NE(std::find(notices.begin(), notices.end(), told), notices.end());
  }
}

// Whatever was kept after the linked file stopped being written is what the
// next start shows, with a notice naming the file and the copy, also once the
// file reads and takes writes again.
TEST(Storage, ChangesAfterTheFileStoppedBeingWrittenWinAtTheNextStart) {
  enum class Fault { ReadOnlyFile, FullDisk, UnreadableAtStart };
  for (const Fault fault : {Fault::ReadOnlyFile, Fault::FullDisk, Fault::UnreadableAtStart}) {
    SCOPED_TRACE(static_cast<int>(fault));
    TempDir dir;
    std::optional<testing::SmallTmpfs> small;
    if (fault == Fault::FullDisk) {
      small.emplace(dir / "small", "512k");
      if (!small->mounted()) GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
    }
    const std::filesystem::path file =
        fault == Fault::FullDisk ? *small / "Comptes.calepa" : dir / "Comptes.calepa";
    testing::writeText(file, serialiseDocument(testing::documentWith(5)));
    const std::string text = testing::readText(file);
    ScriptedDialogs dialogs;
    {
      auto storage = openStorage(dir / "data", dialogs);
      ASSERT_TRUE(storage);
      AppStore& app = storage->appStore();
      if (fault == Fault::ReadOnlyFile) ::chmod(file.c_str(), 0444);
      if (fault == Fault::FullDisk) small->fill();
      ASSERT_EQ(app.openFile(file.string()), FileCommandOutcome::Done);
      if (fault == Fault::UnreadableAtStart) {
        ASSERT_TRUE(app.linkedToFile());
        storage.reset();
        testing::writeText(file, text.substr(0, text.size() / 2));
        storage = openStorage(dir / "data", dialogs);
        ASSERT_TRUE(storage);
        EXPECT_EQ(storage->appStore().fileError(), FileError::Invalid);
      }
      for (const char* name : {"Courant", "Livret", "Joint"}) {
        addAccount(storage->appStore(), name);
      }
      storage->appStore().flush();
      // The file as read needs no rewrite at open: its first write is the
      // first change's, which fails.
      EXPECT_FALSE(storage->appStore().linkedToFile());
    }
    // The file is readable and writable again, with its older document.
    ::chmod(file.c_str(), 0644);
    if (small) std::filesystem::remove(*small / "plein");
    testing::writeText(file, text);
    auto next = openStorage(dir / "data", dialogs);
    ASSERT_TRUE(next);
    EXPECT_EQ(accounts(next->appStore()), 3u);
    const std::vector<StorageNotice> notices = next->appStore().snapshot().notices;
    const StorageNotice told{StorageNoticeKind::NewerCopyShown, file.string(),
                             (dir / "data" / kLocalCopyFileName).string()};
    EXPECT_NE(std::find(notices.begin(), notices.end(), told), notices.end());
  }
}

}  // namespace
}  // namespace calepa
