// The host's own views: settings and history.

#include <gtest/gtest.h>

#include <string>

#include "features/settings/settings.h"
#include "route_test_support.h"
#include "storage/data_store.h"

namespace calepa {
namespace {

using HostRoutesTest = testing::RouteTest;

TEST_F(HostRoutesTest, TheSettingsOfAFreshStoreHaveNoFileAndTheDefaultName) {
  const Json settings = view("settings");
  // No file is linked, so fileName is null, while the stem still has a default to offer as a name.
  EXPECT_TRUE(settings.find("fileName")->isNull());
  EXPECT_EQ(settings.find("fileNameStem")->asString(), "Calepa");
  EXPECT_FALSE(settings.find("linkedToFile")->asBool());
  EXPECT_TRUE(settings.find("notices")->asArray().empty());
  EXPECT_FALSE(settings.find("documentHasContent")->asBool());
  EXPECT_EQ(settings.find("themeMode")->asString(), "system");
  EXPECT_EQ(settings.find("revision")->asNumber(), revision());
}

// The settings view passes the store's notices by name: every kind the store
// has is one the settings feature writes a text for.
TEST_F(HostRoutesTest, EveryNoticeTheStoreKeepsHasItsText) {
  // The list is written out by hand: a kind added to the store is checked here only once it is
  // added to this list too.
  for (const auto kind :
       {StorageNoticeKind::UnsavedChangesLost, StorageNoticeKind::FileNotFound,
        StorageNoticeKind::FileChangedElsewhere, StorageNoticeKind::NewerCopyShown,
        StorageNoticeKind::ReadOnly, StorageNoticeKind::LocalStoreFull,
        StorageNoticeKind::RescueCopyFound, StorageNoticeKind::GivenFileNotOpened}) {
    // The name must lead back to the same kind, since the view passes names and not enum values.
    // The two paths are there for texts that mention a file or its copy.
    const std::string name(storageNoticeName(kind));
    EXPECT_EQ(storageNoticeKind(name), kind) << name;
    EXPECT_FALSE(noticeText({name, "/p/Foyer.calepa", "/p/copie.calepa"}).empty()) << name;
  }
}

TEST_F(HostRoutesTest, TheHistoryNamesTheChangeUndoAndRedoWouldMake) {
  const Json empty = view("history");
  EXPECT_FALSE(empty.find("canUndo")->asBool());
  EXPECT_FALSE(empty.find("canRedo")->asBool());
  EXPECT_EQ(empty.find("undoTitle")->asString(), "Rien à annuler");

  // The only change of this test, so a single undo brings canUndo back to false and turns canRedo
  // on.
  ASSERT_EQ(command("saveAccount", Json(JsonObject{{"name", Json("Courant")},
                                                   {"bankId", Json("lcl")},
                                                   {"initialBalance", Json("0")}}))
                .status,
            200);
  const Json changed = view("history");
  EXPECT_TRUE(changed.find("canUndo")->asBool());
  EXPECT_NE(changed.find("undoTitle")->asString(), "Rien à annuler");
  EXPECT_EQ(changed.find("revision")->asNumber(), revision());

  ASSERT_EQ(command("undo", Json(JsonObject{})).status, 200);
  const Json undone = view("history");
  EXPECT_FALSE(undone.find("canUndo")->asBool());
  EXPECT_TRUE(undone.find("canRedo")->asBool());
  // The change undone is the one redo names.
  const std::string_view undoTitle = changed.find("undoTitle")->asString();
  // Keeps what follows the colon, since the words before it differ between undo and redo. Without
  // a colon, npos + 1 wraps to 0 and the whole title is compared.
  const std::string_view label = undoTitle.substr(undoTitle.find(':') + 1);
  EXPECT_NE(undone.find("redoTitle")->asString().find(label), std::string_view::npos)
      << writeJson(undone);
}

}  // namespace
}  // namespace calepa
