/*
 * Checks the dated copies kept in the sauvegardes folder at two levels. The first tests drive
 * Backups directly under a clock they set, covering the name pattern, the daily rotation, the
 * permissions and copies that cannot be read. The RestoreTest ones go through a whole Storage with
 * scripted dialogs: a file is linked, update() changes the document, and flush() comes before the
 * files on disk are looked at. Documents are told apart by their number of operations, which shows
 * which one ended up where.
 */
#include "storage/backups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "storage/result.h"
#include "storage/storage.h"
#include "test_support.h"

namespace calepa {
namespace {

using testing::TempDir;

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  // With the error code, a folder that does not exist gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting gives a stable result.
  std::sort(names.begin(), names.end());
  return names;
}

mode_t modeOf(const std::filesystem::path& file) {
  // Zeroed first, so a file that cannot be examined reads as mode 0 and fails the comparison.
  struct stat info {};
  ::stat(file.c_str(), &info);
  // Drops the file type bits: a regular file's 0100600 becomes 0600, a folder's 040700 becomes
  // 0700.
  return info.st_mode & 07777;
}

// The timestamp must parse, since the result is dereferenced unchecked.
TimePoint at(std::string_view timestamp) { return *parseTimestamp(timestamp); }

TEST(ParseBackupName, ReadsOnlyNamesOfItsOwnPattern) {
  EXPECT_EQ(parseBackupName("calepa-2026-03-05-140709-jour.calepa")->time, "14:07:09");
  EXPECT_EQ(parseBackupName("calepa-2026-03-05-140709-avant-2.calepa")->kind, BackupKind::Before);
  // Refused in turn for the extension, a 30 February, an hour of 25, an unknown kind, a suffix
  // written 02, a folder before the name, and a leading dot with extra characters at the end.
  for (const char* name :
       {"calepa-2026-03-05-140709-jour.json", "calepa-2026-02-30-140709-jour.calepa",
        "calepa-2026-03-05-250709-jour.calepa", "calepa-2026-03-05-140709-autre.calepa",
        "calepa-2026-03-05-140709-jour-02.calepa", "../calepa-2026-03-05-140709-jour.calepa",
        ".calepa-2026-03-05-140709-jour.calepa.Ab12Cd"}) {
    EXPECT_FALSE(parseBackupName(name)) << name;
  }
}

TEST(Backups, ADailyCopyIsWrittenOnceADayForItsOwnerOnlyAndRotated) {
  TempDir dir;
  FixedClock clock(at("2026-01-01T12:00:00.000Z"));
  Backups backups(dir / "sauvegardes", clock);
  const AppData first = testing::documentWith(2);
  backups.takeDaily(first);
  backups.takeDaily(testing::documentWith(3));  // the same day: no second copy
  std::vector<std::string> names = namesIn(dir / "sauvegardes");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(modeOf(dir / "sauvegardes"), 0700u);
  EXPECT_EQ(modeOf(dir / "sauvegardes" / names[0]), 0600u);
  // Two operations, not three: the second call left the first copy untouched.
  EXPECT_EQ(testing::readText(dir / "sauvegardes" / names[0]), serialiseDocument(first));

  // Sixty days of saves leave the copies of the last 7 days and 5 weeks.
  for (int day = 1; day < 60; ++day) {
    clock.set(at("2026-01-01T12:00:00.000Z") + std::chrono::hours(24 * day));
    // The day number is also the operation count, so 59 below identifies the copy of the last day.
    backups.takeDaily(testing::documentWith(static_cast<std::size_t>(day)));
  }
  names = namesIn(dir / "sauvegardes");
  // Seven daily and five weekly copies would make 12, but one copy can count as both, hence 10 or
  // 11.
  EXPECT_GE(names.size(), 10u);
  EXPECT_LE(names.size(), 11u);
  const std::vector<BackupFacts> listed = backups.list();
  ASSERT_EQ(listed.size(), names.size());
  EXPECT_EQ(listed.front().operations, 59u);  // newest first
  EXPECT_EQ(listed.front().size, serialiseDocument(testing::documentWith(59)).size());
}

TEST(Backups, AnUnreadableCopyIsListedButNotRestoredAndOtherFilesAreIgnored) {
  TempDir dir;
  FixedClock clock(at("2026-01-01T12:00:00.000Z"));
  Backups backups(dir / "sauvegardes", clock);
  backups.takeBefore(testing::documentWith(1));
  // Well named but not JSON, and a day older than the copy above, so it comes second in the list.
  testing::writeText(dir / "sauvegardes" / "calepa-2025-12-31-100000-jour.calepa", "{pas du json");
  testing::writeText(dir / "sauvegardes" / "notes.txt", "à garder");
  // A valid document outside the folder: refusing it below cannot be blamed on its content.
  testing::writeText(dir / "secret.calepa", serialiseDocument(testing::documentWith(7)));
  const std::vector<BackupFacts> listed = backups.list();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].operations, 1u);
  EXPECT_EQ(listed[1].operations, std::nullopt);
  EXPECT_THROW(backups.read(listed[1].name), CalepaFileError);
  EXPECT_THROW(backups.read("../secret.calepa"), StorageError);
  EXPECT_THROW(backups.read("calepa-2020-01-01-100000-jour.calepa"), StorageError);
  EXPECT_EQ(backups.read(listed[0].name)->operations.size(), 1u);
}

class RestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = Storage::open(dir / "data", dialogs, testing::testClock());
    ASSERT_TRUE(opened.ok()) << opened.error();
    storage = std::move(opened.value());
  }
  AppStore& app() { return storage->appStore(); }
  std::filesystem::path backupFolder() { return dir / "data" / "sauvegardes"; }

  // Members are destroyed in reverse order, so storage goes before the dialogs and the folder it
  // was opened with.
  TempDir dir;
  testing::ScriptedDialogs dialogs;
  std::unique_ptr<Storage> storage;
};

// A copy taken before a bad change brings the document back, is saved to the
// linked file like any change and undone by undo; the copy stays as it was.
TEST_F(RestoreTest, ACopyTakenBeforeABadChangeBringsTheDocumentBack) {
  const auto file = dir / "Comptes.calepa";
  dialogs.answer(file.string());
  ASSERT_EQ(app().saveFileAs("Comptes.calepa"), FileCommandOutcome::Done);
  app().update([](const AppData&) { return testing::documentWith(3); });
  app().flush();
  ASSERT_EQ(namesIn(backupFolder()).size(), 1u);
  const std::string name = namesIn(backupFolder())[0];
  const std::filesystem::path copy = backupFolder() / name;
  const std::string bytes = testing::readText(copy);
  const auto written = std::filesystem::last_write_time(copy);

  app().update([](const AppData&) { return testing::documentWith(0); });  // the bad change
  // The bad change has not been flushed, so the copy with 0 operations found below comes from the
  // document in memory.
  ASSERT_TRUE(app().restoreBackup(name));
  app().flush();
  EXPECT_EQ(app().data()->operations.size(), 3u);
  EXPECT_EQ(testing::readText(file), bytes);
  EXPECT_EQ(app().history().undoLabel, "restauration de la sauvegarde du " +
                                           backupRow({name, *parseBackupName(name), 0, 0}).date +
                                           " à " + parseBackupName(name)->time.substr(0, 5));
  // The document the restore replaced is kept too.
  std::vector<BackupFacts> listed = storage->appStore().backups()->list();
  ASSERT_EQ(listed.size(), 2u);
  const auto before = std::find_if(listed.begin(), listed.end(), [](const BackupFacts& facts) {
    return facts.stamp.kind == BackupKind::Before;
  });
  ASSERT_NE(before, listed.end());
  EXPECT_EQ(before->operations, 0u);

  ASSERT_TRUE(app().undo());
  app().flush();
  EXPECT_EQ(app().data()->operations.size(), 0u);
  EXPECT_EQ(testing::operationsInFile(file), 0);
  EXPECT_EQ(testing::readText(copy), bytes);
  // The time catches a rewrite with identical text, which comparing the bytes would miss.
  EXPECT_EQ(std::filesystem::last_write_time(copy), written);
}

TEST_F(RestoreTest, AFailedRestoreChangesNothing) {
  const auto revision = app().revision();
  // No copy has been taken yet, so the folder may not exist.
  std::filesystem::create_directories(backupFolder());
  testing::writeText(dir / "data" / "sauvegardes" / "calepa-2025-12-31-100000-jour.calepa", "{");
  EXPECT_THROW(app().restoreBackup("calepa-2025-12-31-100000-jour.calepa"), CalepaFileError);
  // A well-formed name with no file behind it fails differently from a file whose content is not a
  // document.
  EXPECT_THROW(app().restoreBackup("calepa-2025-12-30-100000-jour.calepa"), StorageError);
  EXPECT_EQ(app().revision(), revision);
  EXPECT_FALSE(app().history().undoLabel);
}

TEST_F(RestoreTest, OpeningAnotherFileKeepsACopyOfTheLinkedOne) {
  const auto file = dir / "Comptes.calepa";
  const auto other = dir / "Autre.calepa";
  testing::writeText(other, serialiseDocument(testing::documentWith(1)));
  dialogs.answer(file.string());
  ASSERT_EQ(app().saveFileAs("Comptes.calepa"), FileCommandOutcome::Done);
  app().update([](const AppData&) { return testing::documentWith(4); });
  app().flush();
  dialogs.answer(other.string());
  ASSERT_EQ(app().openFile(), FileCommandOutcome::Done);
  std::vector<long> before;
  for (const BackupFacts& facts : app().backups()->list()) {
    if (facts.stamp.kind == BackupKind::Before)
      before.push_back(static_cast<long>(*facts.operations));
  }
  // Exactly one such copy, with the 4 operations of the file being left rather than the 1 of the
  // file being opened.
  EXPECT_EQ(before, std::vector<long>{4});
}

}  // namespace
}  // namespace calepa
