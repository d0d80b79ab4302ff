// The answers of the host's action routes (undo, redo, the theme, the storage
// card's notices, restoring a backup): their status and members, exactly, for
// an action that acts and for one that finds nothing to do.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/json.h"
#include "features/document/document.h"
#include "route_test_support.h"
#include "storage/storage.h"

namespace calepa {
namespace {

class ActionRoutes : public testing::RouteTest {
 protected:
  void addAccount() {
    const Answer added = command("saveAccount", parseJson(R"({"name": "Courant", "bankId": "lcl",
        "accountType": "checking", "initialBalance": "0"})"));
    ASSERT_EQ(added.status, 200) << writeJson(added.body);
  }
  // The expected answer, with {r} standing for the revision the store is at,
  // as the page reads it (members in order).
  std::string expected(std::string answer) {
    const std::size_t at = answer.find("{r}");
    if (at != std::string::npos) answer.replace(at, 3, std::to_string(revision()));
    return writeJson(parseJson(answer));
  }
};

TEST_F(ActionRoutes, AnswerWhatTheyDidOrThatNothingChanged) {
  struct Case {
    const char* name;
    bool withChange;  // a change was made before, and undone before a redo
    const char* route;
    const char* body;
    int status;
    std::string answer;
    bool moves;  // the revision moved
  };
  const Case cases[] = {
      {"nothing to undo", false, "undo", "{}", 200, R"({"ok":true,"revision":{r},"changed":false})",
       false},
      {"nothing to redo", false, "redo", "{}", 200, R"({"ok":true,"revision":{r},"changed":false})",
       false},
      {"undo", true, "undo", "{}", 200, R"({"ok":true,"revision":{r}})", true},
      {"redo", true, "redo", "{}", 200, R"({"ok":true,"revision":{r}})", true},
      {"a notice not shown", false, "dismissNotice", R"({"kind":"fileNotFound"})", 200,
       R"({"ok":true,"revision":{r},"changed":false})", false},
      {"a notice of no kind", false, "dismissNotice", R"({"kind":"other"})", 400,
       R"({"ok":false,"code":"bad-request","error":"kind must name a notice of the storage card"})",
       false},
      {"the theme", false, "setTheme", R"({"mode":"dark"})", 200,
       R"({"themeMode":"dark","ok":true,"revision":{r}})", false},
      {"an unknown backup", false, "restoreBackup",
       R"({"name":"calepa-2020-01-01-100000-jour.calepa"})", 200,
       "{\"ok\":false,\"code\":\"restoreFailed\",\"error\":\"Cette sauvegarde n\u2019a pas pu "
       "\u00eatre restaur\u00e9e.\",\"revision\":{r}}",
       false},
      {"a backup not named", false, "restoreBackup", R"({"name":""})", 400,
       R"({"ok":false,"code":"bad-request","error":"name must name a backup"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.withChange) {
      addAccount();
      if (std::string(c.route) == "redo") {
        ASSERT_EQ(command("undo", parseJson("{}")).status, 200);
      }
    }
    const std::uint64_t before = revision();
    const Answer answer = command(c.route, parseJson(c.body));
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(writeJson(answer.body), expected(c.answer));
    EXPECT_EQ(revision() != before, c.moves);
  }
}

TEST_F(ActionRoutes, ABackupRestoredIsAChangeThatUndoTakesBack) {
  const std::filesystem::path backups = folder / "data" / "sauvegardes";
  std::filesystem::create_directories(backups);
  std::ofstream(backups / "calepa-2026-03-01-100000-jour.calepa")
      << serialiseDocument(*storage->appStore().data());
  addAccount();
  const Answer restored =
      command("restoreBackup", parseJson(R"({"name":"calepa-2026-03-01-100000-jour.calepa"})"));
  EXPECT_EQ(writeJson(restored.body), expected(R"({"ok":true,"revision":{r}})"));
  EXPECT_TRUE(storage->appStore().data()->accounts.empty());
  EXPECT_NE(view("history").find("undoTitle")->asString().find("restauration"), std::string::npos);
  ASSERT_EQ(command("undo", parseJson("{}")).status, 200);
  EXPECT_EQ(storage->appStore().data()->accounts.size(), 1u);
}

}  // namespace
}  // namespace calepa
