#include "storage/backups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "features/accounts/account.h"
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
  const struct {
    const char* name;
    const char* document;
    const char* time;
    BackupKind kind;
    std::uint64_t sequence;
  } cases[] = {
      {"Comptes-2026-03-05-140709-jour-000012.calepa", "Comptes", "14:07:09", BackupKind::Daily,
       12},
      {"Mes comptes-2026-03-05-140709-avant-1234567.calepa", "Mes comptes", "14:07:09",
       BackupKind::Before, 1234567},
      {"calepa-2026-03-05-140709-jour.calepa", "calepa", "14:07:09", BackupKind::Daily, 0},
      {"calepa-2026-03-05-140709-avant-2.calepa", "calepa", "14:07:09", BackupKind::Before, 0},
  };
  for (const auto& c : cases) {
    const std::optional<BackupStamp> stamp = parseBackupName(c.name);
    ASSERT_TRUE(stamp) << c.name;
    EXPECT_EQ(stamp->document, c.document);
    EXPECT_EQ(stamp->day, "2026-03-05");
    EXPECT_EQ(stamp->time, c.time);
    EXPECT_EQ(stamp->kind, c.kind);
    EXPECT_EQ(stamp->sequence, c.sequence);
  }
  for (const char* name :
       {"calepa-2026-03-05-140709-jour.json", "calepa-2026-02-30-140709-jour.calepa",
        "calepa-2026-03-05-250709-jour.calepa", "calepa-2026-03-05-140709-autre.calepa",
        "calepa-2026-03-05-140709-jour-02.calepa", "../calepa-2026-03-05-140709-jour.calepa",
        ".calepa-2026-03-05-140709-jour.calepa.Ab12Cd", "Comptes-2026-03-05-140709-jour.calepa",
        "Comptes-2026-03-05-140709-jour-2.calepa", "-2026-03-05-140709-jour-000001.calepa",
        "Comptes-2026-03-05-140709-jour-000000.calepa",
        "a/b-2026-03-05-140709-jour-000001.calepa"}) {
    EXPECT_FALSE(parseBackupName(name)) << name;
  }
}

constexpr std::string_view kComptes = "/home/u/Comptes.calepa";

// The day's copy of the file read at start is written on a thread of its
// own: whatever comes next (a listing, another copy, the end of the run)
// finds it written, once, and the bytes are let go once it is.
TEST(Backups, TheCopyAtStartIsWrittenInTheBackgroundAndSeenByWhatComesNext) {
  TempDir dir;
  FixedClock clock(at("2026-01-01T12:00:00.000Z"));
  const std::filesystem::path folder = dir / "sauvegardes" / Backups::documentFolder(kComptes);
  const std::string text = serialiseDocument(testing::documentWith(2));
  for (const std::string_view next : {"list", "daily", "before", "end"}) {
    std::filesystem::remove_all(dir / "sauvegardes");
    struct Held {
      std::string text;
      std::string_view view;
    };
    auto held = std::make_shared<Held>();
    held->text = text;
    held->view = held->text;
    std::shared_ptr<const std::string_view> bytes(held, &held->view);
    held.reset();
    std::weak_ptr<const std::string_view> watched = bytes;
    {
      Backups backups(dir / "sauvegardes", clock);
      backups.takeDailyInBackground(std::string(kComptes), std::move(bytes));
      if (next == "list") {
        EXPECT_EQ(backups.list(kComptes).size(), 1u);
      }
      if (next == "daily") backups.takeDaily(kComptes, testing::documentWith(3));
      if (next == "before") backups.takeBefore(kComptes, testing::documentWith(3));
      if (next != "end") {
        EXPECT_TRUE(watched.expired()) << next;
      }
    }
    EXPECT_TRUE(watched.expired()) << next;
    std::vector<std::string> daily;
    for (const std::string& name : namesIn(folder)) {
      if (parseBackupName(name)->kind == BackupKind::Daily) daily.push_back(name);
    }
    ASSERT_EQ(daily.size(), 1u) << next;
    EXPECT_EQ(testing::readText(folder / daily[0]), text) << next;
  }
}

TEST(Backups, ADailyCopyIsWrittenOnceADayForItsOwnerOnlyAndRotated) {
  TempDir dir;
  FixedClock clock(at("2026-01-01T12:00:00.000Z"));
  Backups backups(dir / "sauvegardes", clock);
  const std::filesystem::path folder = dir / "sauvegardes" / Backups::documentFolder(kComptes);
  const AppData first = testing::documentWith(2);
  backups.takeDaily(kComptes, first);
  backups.takeDaily(kComptes, testing::documentWith(3));  // the same day: no second copy
  std::vector<std::string> names = namesIn(folder);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(parseBackupName(names[0])->document, "Comptes");
  EXPECT_EQ(modeOf(dir / "sauvegardes"), 0700u);
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(folder / names[0]), 0600u);
  EXPECT_EQ(testing::readText(folder / names[0]), serialiseDocument(first));

  // Sixty days of saves leave the copies of the last 7 days and 5 weeks.
  for (int day = 1; day < 60; ++day) {
    clock.set(at("2026-01-01T12:00:00.000Z") + std::chrono::hours(24 * day));
    backups.takeDaily(kComptes, testing::documentWith(static_cast<std::size_t>(day)));
  }
  names = namesIn(folder);
  EXPECT_GE(names.size(), 10u);
  EXPECT_LE(names.size(), 11u);
  const std::vector<BackupFacts> listed = backups.list(kComptes);
  ASSERT_EQ(listed.size(), names.size());
  EXPECT_EQ(listed.front().operations, 59u);  // newest first
  EXPECT_EQ(listed.front().size, serialiseDocument(testing::documentWith(59)).size());
}

// Each document has its own copies and its own day's copy; two files of the
// same name in two folders are two documents.
TEST(Backups, EachDocumentHasItsOwnCopies) {
  TempDir dir;
  FixedClock clock(at("2026-01-01T12:00:00.000Z"));
  Backups backups(dir / "sauvegardes", clock);
  const std::string other = "/home/u/ailleurs/Comptes.calepa";
  backups.takeDaily(kComptes, testing::documentWith(1));
  backups.takeDaily(other, testing::documentWith(2));
  backups.takeBefore("", testing::documentWith(3));
  EXPECT_NE(Backups::documentFolder(kComptes), Backups::documentFolder(other));
  EXPECT_EQ(Backups::documentFolder(""), "navigateur");
  const auto operationsOf = [&](std::string_view document) {
    std::vector<std::size_t> counts;
    for (const BackupFacts& facts : backups.list(document)) counts.push_back(*facts.operations);
    return counts;
  };
  EXPECT_EQ(operationsOf(kComptes), std::vector<std::size_t>{1});
  EXPECT_EQ(operationsOf(other), std::vector<std::size_t>{2});
  EXPECT_EQ(operationsOf(""), std::vector<std::size_t>{3});
  const std::string name = backups.list(other).front().name;
  EXPECT_THROW(backups.read(kComptes, name), StorageError);
  EXPECT_EQ(backups.read(other, name)->operations.size(), 2u);
}

// Copies taken in the same second are ordered by their numbers, and every copy
// before a replacement stays.
TEST(Backups, CopiesOfOneSecondKeepTheirOrderAndAllStay) {
  TempDir dir;
  FixedClock clock(at("2026-01-01T12:00:00.000Z"));
  Backups backups(dir / "sauvegardes", clock);
  for (std::size_t i = 1; i <= 12; ++i) backups.takeBefore(kComptes, testing::documentWith(i));
  std::vector<std::size_t> counts;
  for (const BackupFacts& facts : backups.list(kComptes)) counts.push_back(*facts.operations);
  EXPECT_EQ(counts, (std::vector<std::size_t>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(Backups, AnUnreadableCopyIsListedButNotRestoredAndOtherFilesAreIgnored) {
  TempDir dir;
  FixedClock clock(at("2026-01-01T12:00:00.000Z"));
  Backups backups(dir / "sauvegardes", clock);
  backups.takeBefore(kComptes, testing::documentWith(1));
  // A copy of the older form, at the top of the folder, is listed with every document's.
  testing::writeText(dir / "sauvegardes" / "calepa-2025-12-31-100000-jour.calepa", "{pas du json");
  testing::writeText(dir / "sauvegardes" / "notes.txt", "à garder");
  testing::writeText(dir / "secret.calepa", serialiseDocument(testing::documentWith(7)));
  const std::vector<BackupFacts> listed = backups.list(kComptes);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].operations, 1u);
  EXPECT_EQ(listed[1].operations, std::nullopt);
  EXPECT_THROW(backups.read(kComptes, listed[1].name), CalepaFileError);
  EXPECT_THROW(backups.read(kComptes, "../secret.calepa"), StorageError);
  EXPECT_THROW(backups.read(kComptes, "calepa-2020-01-01-100000-jour.calepa"), StorageError);
  EXPECT_EQ(backups.read(kComptes, listed[0].name)->operations.size(), 1u);
}

// A copy killed while it was written leaves its temporary file: the next
// start removes it, in a document's folder and at the top alike.
TEST(Backups, TheDebrisOfKilledCopiesIsRemovedAtStart) {
  TempDir dir;
  FixedClock clock(at("2026-01-01T12:00:00.000Z"));
  const auto root = dir / "sauvegardes";
  { Backups(root, clock).takeBefore(kComptes, testing::documentWith(1)); }
  const auto folder = root / Backups::documentFolder(kComptes);
  const std::vector<std::filesystem::path> debris{
      folder / ".Comptes-2026-01-01-120000-jour-000002.calepa.Ab12Cd",
      root / ".calepa-2026-01-01-120000-jour.calepa.Xy34Zw"};
  const std::vector<std::filesystem::path> others{folder / ".notes.txt.Ab12Cd", root / "notes.txt"};
  for (const auto& file : debris) testing::writeText(file, "half a copy");
  for (const auto& file : others) testing::writeText(file, "à garder");
  const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& file : debris) std::filesystem::last_write_time(file, hourAgo);
  for (const auto& file : others) std::filesystem::last_write_time(file, hourAgo);
  Backups backups(root, clock);
  for (const auto& file : debris) EXPECT_FALSE(std::filesystem::exists(file)) << file;
  for (const auto& file : others) EXPECT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_EQ(backups.list(kComptes).size(), 1u);
}

class RestoreTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void start() {
    storage.reset();
    auto opened = Storage::open(dir / "data", dialogs, testing::testClock());
    ASSERT_TRUE(opened.ok()) << opened.error();
    storage = std::move(opened.value());
  }
  AppStore& app() { return storage->appStore(); }
  std::filesystem::path backupFolder() { return dir / "data" / "sauvegardes"; }
  std::vector<BackupFacts> listed() { return app().listBackups().backups; }
  // The operation counts of the current document's copies of a kind, newest first.
  std::vector<long> copies(BackupKind kind) {
    std::vector<long> counts;
    for (const BackupFacts& facts : listed()) {
      if (facts.stamp.kind == kind) counts.push_back(static_cast<long>(*facts.operations));
    }
    return counts;
  }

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
  ASSERT_EQ(listed().size(), 1u);
  const std::string name = listed()[0].name;
  const std::filesystem::path copy = backupFolder() / name;
  const std::string bytes = testing::readText(copy);
  const auto written = std::filesystem::last_write_time(copy);
  const BackupStamp stamp = listed()[0].stamp;

  app().update([](const AppData&) { return testing::documentWith(0); });  // the bad change
  ASSERT_TRUE(app().restoreBackup(name));
  app().flush();
  EXPECT_EQ(app().data()->operations.size(), 3u);
  EXPECT_EQ(testing::readText(file), bytes);
  EXPECT_EQ(app().history().undoLabel, "restauration de la sauvegarde du " +
                                           backupRow({name, stamp, 0, 0}).date + " à " +
                                           stamp.time.substr(0, 5));
  // The document the restore replaced is kept too.
  EXPECT_EQ(copies(BackupKind::Before), std::vector<long>{0});
  EXPECT_EQ(app().listBackups().fileName, "Comptes.calepa");

  ASSERT_TRUE(app().undo());
  app().flush();
  EXPECT_EQ(app().data()->operations.size(), 0u);
  EXPECT_EQ(testing::operationsInFile(file), 0);
  EXPECT_EQ(testing::readText(copy), bytes);
  EXPECT_EQ(std::filesystem::last_write_time(copy), written);
}

// Without a linked file too, a restore keeps what it replaces, and a later
// start still has it; restores one after the other keep every copy.
TEST_F(RestoreTest, ARestoreWithoutALinkedFileKeepsWhatItReplaces) {
  std::filesystem::create_directories(backupFolder());
  testing::writeText(backupFolder() / "calepa-2026-03-01-100000-jour.calepa",
                     serialiseDocument(testing::documentWith(1)));
  for (std::size_t count : {5u, 6u, 7u, 8u}) {
    app().update([count](const AppData&) { return testing::documentWith(count); });
    ASSERT_TRUE(app().restoreBackup("calepa-2026-03-01-100000-jour.calepa"));
  }
  app().flush();
  EXPECT_EQ(app().listBackups().fileName, std::nullopt);
  start();
  EXPECT_EQ(app().data()->operations.size(), 1u);
  EXPECT_EQ(copies(BackupKind::Before), (std::vector<long>{8, 7, 6, 5}));
}

TEST_F(RestoreTest, AFailedRestoreChangesNothing) {
  const auto revision = app().revision();
  std::filesystem::create_directories(backupFolder());
  testing::writeText(dir / "data" / "sauvegardes" / "calepa-2025-12-31-100000-jour.calepa", "{");
  EXPECT_THROW(app().restoreBackup("calepa-2025-12-31-100000-jour.calepa"), CalepaFileError);
  EXPECT_THROW(app().restoreBackup("calepa-2025-12-30-100000-jour.calepa"), StorageError);
  EXPECT_EQ(app().revision(), revision);
  EXPECT_FALSE(app().history().undoLabel);
  EXPECT_TRUE(copies(BackupKind::Before).empty());
}

// Opening another file keeps a copy of the linked one in its own backups; the
// opened file gets its day's copy, and its backups are the ones listed.
TEST_F(RestoreTest, OpeningAnotherFileKeepsACopyOfTheLinkedOne) {
  const auto file = dir / "Comptes.calepa";
  const auto other = dir / "Autre.calepa";
  testing::writeText(other, serialiseDocument(testing::documentWith(1)));
  dialogs.answer(file.string());
  ASSERT_EQ(app().saveFileAs("Comptes.calepa"), FileCommandOutcome::Done);
  app().update([](const AppData&) { return testing::documentWith(4); });
  app().flush();
  const std::string comptesDaily = listed().front().name;
  dialogs.answer(other.string());
  ASSERT_EQ(app().openFile(), FileCommandOutcome::Done);
  app().flush();
  EXPECT_EQ(app().listBackups().fileName, "Autre.calepa");
  EXPECT_EQ(copies(BackupKind::Daily), std::vector<long>{1});
  EXPECT_TRUE(copies(BackupKind::Before).empty());
  // A copy of the other document is not offered, and is not restored here.
  EXPECT_THROW(app().restoreBackup(comptesDaily), StorageError);
  std::vector<long> before;
  for (const BackupFacts& facts : app().backups()->list(file.string())) {
    if (facts.stamp.kind == BackupKind::Before) before.push_back(long(*facts.operations));
  }
  EXPECT_EQ(before, std::vector<long>{4});
}

// Opening a file over the document kept by the program alone keeps that
// document, unless it holds nothing of the user's.
TEST_F(RestoreTest, OpeningAFileKeepsTheDocumentWithoutAFile) {
  const auto file = dir / "Comptes.calepa";
  testing::writeText(file, serialiseDocument(testing::documentWith(1)));
  const auto beforeCopies = [&] {
    std::vector<long> counts;
    for (const BackupFacts& facts : app().backups()->list("")) {
      if (facts.stamp.kind == BackupKind::Before) counts.push_back(long(*facts.operations));
    }
    return counts;
  };
  dialogs.answer(file.string());
  ASSERT_EQ(app().openFile(), FileCommandOutcome::Done);
  EXPECT_TRUE(beforeCopies().empty());
  ASSERT_EQ(app().keepInBrowser(), FileCommandOutcome::Done);
  AppData withAccount = testing::documentWith(2);
  withAccount.accounts.push_back(std::make_shared<const Account>(
      Account::fromJson(parseJson(R"({"id": "a1", "name": "Compte joint"})"))));
  app().update([&](const AppData&) { return withAccount; });
  dialogs.answer(file.string());
  ASSERT_EQ(app().openFile(), FileCommandOutcome::Done);
  EXPECT_EQ(beforeCopies(), std::vector<long>{2});
}

// Opening a file does not rewrite it when its text is already the program's;
// one that normalisation changes is rewritten by the writer, and the file as
// it was read is kept first.
TEST_F(RestoreTest, OpeningAFileKeepsItAsItWasReadBeforeItIsRewritten) {
  const auto canonical = dir / "Comptes.calepa";
  const auto older = dir / "Ancien.calepa";
  testing::writeText(canonical, serialiseDocument(testing::documentWith(2)));
  std::string text = serialiseDocument(testing::documentWith(3));
  text.insert(text.find('{') + 1, "\n  \"notesDuFoyer\": \"à garder\",");
  testing::writeText(older, text);
  const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(canonical, hourAgo);

  dialogs.answer(canonical.string());
  ASSERT_EQ(app().openFile(), FileCommandOutcome::Done);
  app().flush();
  EXPECT_EQ(std::filesystem::last_write_time(canonical), hourAgo);
  EXPECT_TRUE(copies(BackupKind::Before).empty());

  dialogs.answer(older.string());
  ASSERT_EQ(app().openFile(), FileCommandOutcome::Done);
  app().flush();
  EXPECT_EQ(testing::readText(older), serialiseDocument(*app().data()));
  std::vector<std::string> kept;
  for (const BackupFacts& facts : listed())
    kept.push_back(testing::readText(backupFolder() / facts.name));
  EXPECT_NE(std::find(kept.begin(), kept.end(), text), kept.end());
  EXPECT_TRUE(app().linkedToFile());
}

}  // namespace
}  // namespace calepa
