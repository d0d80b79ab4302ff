/*
 * Drives the backups list and the restoreBackup command, first with no file linked and then with a
 * copy of the fixture opened. The store's revision number tells a refusal from a change: a refusal
 * must leave it as it was, and a restore must raise it by one. The second test depends on
 * openFixture() running first, since opening the file is what gives the list its first row. It
 * then adds an account, restores the listed copy and undoes the restore, and follows the number of
 * accounts at each step.
 */
#include "host/routes_backups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "route_test_support.h"

namespace calepa {
namespace {

namespace fs = std::filesystem;

// The backups' routes over the golden fixture opened as the user opens a
// file: the opened file is kept as it was read, and the day's copy is taken.
class BackupRoutesTest : public testing::RouteTest {
 protected:
  // Opens a copy in the test's folder, so the golden file itself is not the one linked. An ASSERT
  // here leaves this function and not the test, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE.
  void openFixture() {
    const fs::path file = folder / "Foyer.calepa";
    fs::copy_file(fs::path(CALEPA_GOLDEN_DIR) / "fixture.calepa", file);
    const Answer answer = openThroughDialog(file);
    ASSERT_EQ(answer.body.find("outcome")->asString(), "done") << writeJson(answer.body);
    storage->appStore().flush();
  }
  Answer restore(const Json& name) {
    return command("restoreBackup", Json(JsonObject{{"name", name}}));
  }
};

TEST_F(BackupRoutesTest, TheDocumentKeptByTheProgramHasNoBackupsAndRefusesUnknownOnes) {
  const Json listed = view("backups");
  EXPECT_TRUE(listed.find("document")->isNull());
  EXPECT_TRUE(listed.find("backups")->asArray().empty());
  EXPECT_EQ(listed.find("revision")->asNumber(), revision());

  // A name that is empty, not a string or absent is a malformed request and gives 400. A string
  // that matches no backup of the document is well formed, so it gets 200 with a refusal code. The
  // revision read here covers the six requests together.
  const std::uint64_t before = revision();
  EXPECT_EQ(restore(Json("")).status, 400);
  EXPECT_EQ(restore(Json(3)).status, 400);
  EXPECT_EQ(command("restoreBackup", Json(JsonObject{})).status, 400);
  for (const char* name :
       {"Foyer-2026-01-01-120000-jour-000001.calepa", "../data/calepa.db", "/etc/passwd"}) {
    const Answer answer = restore(Json(name));
    EXPECT_EQ(answer.status, 200) << name;
    EXPECT_EQ(answer.body.find("code")->asString(), "restoreFailed") << name;
  }
  EXPECT_EQ(revision(), before);
}

TEST_F(BackupRoutesTest, ABackupOfTheLinkedFileIsRestoredAsAChangeThatUndoes) {
  ASSERT_NO_FATAL_FAILURE(openFixture());
  const Json listed = view("backups");
  EXPECT_EQ(listed.find("document")->asString(), "Foyer.calepa");
  const auto& rows = listed.find("backups")->asArray();
  ASSERT_GE(rows.size(), 1u);
  EXPECT_TRUE(rows[0].find("readable")->asBool());
  const std::string name(rows[0].find("name")->asString());

  // A change after the copy, which the restore gives back.
  const std::size_t accounts = storage->appStore().data()->accounts.size();
  // Makes the present differ from the copy by one account, so the restore and its undo can both be
  // seen in the count.
  ASSERT_TRUE(command("saveAccount", Json(JsonObject{{"name", Json("Nouveau")},
                                                     {"bankId", Json("lcl")},
                                                     {"initialBalance", Json("0")}}))
                  .body.find("ok")
                  ->asBool());
  ASSERT_EQ(storage->appStore().data()->accounts.size(), accounts + 1);

  const std::uint64_t before = revision();
  const Answer restored = restore(Json(name));
  ASSERT_EQ(restored.status, 200) << writeJson(restored.body);
  EXPECT_TRUE(restored.body.find("ok")->asBool()) << writeJson(restored.body);
  // The restore counts as one new change on top of the others; the revision does not go back to an
  // earlier number.
  EXPECT_EQ(revision(), before + 1);
  EXPECT_EQ(storage->appStore().data()->accounts.size(), accounts);
  const Json history = view("history");
  EXPECT_TRUE(history.find("canUndo")->asBool());
  EXPECT_NE(history.find("undoTitle")->asString().find("restauration de la sauvegarde"),
            std::string_view::npos)
      << writeJson(history);

  // Undo returns to the state just before the restore, so the account added after the copy is
  // there again.
  ASSERT_EQ(command("undo", Json(JsonObject{})).status, 200);
  EXPECT_EQ(storage->appStore().data()->accounts.size(), accounts + 1);
}

}  // namespace
}  // namespace calepa
