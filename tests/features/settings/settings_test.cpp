/*
 * Checks when a document counts as having content, the wording of the storage notices, and the
 * JSON view built from SettingsFacts. The last two are linked: settingsView gives each notice its
 * kind together with the text noticeText returns for it, so a change of wording reaches the view
 * without a second copy of the sentences.
 */
#include "features/settings/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json.h"
#include "features/accounts/account.h"
#include "features/budgets/budget.h"
#include "features/document/document.h"
#include "features/operations/operation.h"
#include "features/recurring/recurring.h"

namespace calepa {
namespace {

TEST(DocumentHasContent, CountsAccountsOperationsRecurringOperationsAndBudgets) {
  // An id is enough, because the answer depends on whether a list has elements and not on what
  // they hold.
  const Json record(JsonObject{{"id", Json("x")}});
  const AppData empty = defaultDocument("2026-03-05T10:00:00.000Z");
  struct Case {
    const char* name;
    // A std::function, because most of these lambdas capture record and so cannot become plain
    // function pointers. They capture it by reference, so record must outlive the cases.
    std::function<void(AppData&)> fill;
    bool expected;
  };
  const std::vector<Case> cases{
      {"default document", [](AppData&) {}, false},
      {"an account",
       [&](AppData& d) {
         d.accounts.push_back(std::make_shared<const Account>(Account::fromJson(record)));
       },
       true},
      {"an operation",
       [&](AppData& d) {
         d.operations.push_back(std::make_shared<const Operation>(Operation::fromJson(record)));
       },
       true},
      {"a stored element that is not a record",
       [&](AppData& d) {
         // A bare number cannot be read as an operation, but it still counts: it is something the
         // stored document contained.
         d.operations.push_back(std::make_shared<const Operation>(Operation::fromJson(Json(3))));
       },
       true},
      {"a recurring operation",
       [&](AppData& d) {
         d.recurringOperations.push_back(
             std::make_shared<const RecurringOperation>(RecurringOperation::fromJson(record)));
       },
       true},
      {"a budget",
       [&](AppData& d) {
         d.budgets.push_back(std::make_shared<const Budget>(Budget::fromJson(record)));
       },
       true},
      {"only categories and month additions",
       [&](AppData& d) {
         d.monthAdditions.push_back(
             std::make_shared<const MonthAddition>(MonthAddition::fromJson(record)));
       },
       false},
  };
  // Without this the "default document" case would prove nothing about categories: it gives false
  // only because the categories it already holds are not counted.
  ASSERT_FALSE(empty.categories.empty());
  for (const Case& c : cases) {
    // Each case fills a fresh copy, otherwise the element of one case would make the later ones
    // true.
    AppData document = empty;
    c.fill(document);
    EXPECT_EQ(documentHasContent(document), c.expected) << c.name;
  }
}

// Each notice names the files it is about in full, and only the local store's
// full disk without a copy says that the changes are kept nowhere.
TEST(NoticeText, EveryNoticeOfTheStorageCardNamesItsFiles) {
  const struct {
    const char* kind;
    bool namesPath;
    bool namesCopy;
  } cases[] = {
      {"unsavedChangesLost", false, false},
      {"fileNotFound", true, false},
      {"fileChangedElsewhere", true, true},
      {"newerCopyShown", true, true},
      {"readOnly", true, false},
      {"localStoreFull", true, true},
      {"rescueCopyFound", true, false},
      {"givenFileNotOpened", true, false},
  };
  // Neither name contains the other, so each search below can find only its own file.
  const std::string path = "/home/anne/Foyer.calepa";
  const std::string copy = "/home/anne/Foyer (copie Calepa du 2026-03-05 à 10h00).calepa";
  for (const auto& c : cases) {
    // Every kind receives both names, so a false in the table checks that the text leaves that
    // name out.
    const std::string text = noticeText({c.kind, path, copy});
    EXPECT_FALSE(text.empty()) << c.kind;
    // Neither path contains a brace, so one found here would be a placeholder that was not filled
    // in.
    EXPECT_EQ(text.find('{'), std::string::npos) << c.kind << ": " << text;
    EXPECT_EQ(text.find(path) != std::string::npos, c.namesPath) << c.kind;
    EXPECT_EQ(text.find(copy) != std::string::npos, c.namesCopy) << c.kind;
  }
  const std::string nowhere = noticeText({"localStoreFull", path, ""});
  EXPECT_NE(nowhere.find(path), std::string::npos);
  EXPECT_NE(nowhere, noticeText({"localStoreFull", path, copy}));
  // An unknown kind gives an empty text, not an error.
  EXPECT_EQ(noticeText({"noSuchNotice", path, copy}), "");
}

TEST(SettingsView, WithoutAFileTheNameFieldStartsFromTheDefaultName) {
  SettingsFacts facts;
  facts.themeMode = "dark";
  const Json fresh = settingsView(facts);
  // The member must exist and hold null: find gives nullptr for an absent one, and this line
  // dereferences the result.
  EXPECT_TRUE(fresh.find("fileName")->isNull());
  EXPECT_EQ(fresh.find("fileNameStem")->asString(), kDefaultFileNameStem);
  EXPECT_TRUE(fresh.find("fileError")->isNull());
  EXPECT_EQ(fresh.find("themeMode")->asString(), "dark");

  facts.fileName = "Comptes 2026.calepa";
  facts.fileError = "inUse";
  facts.notices.push_back({"fileNotFound", "/tmp/Comptes 2026.calepa", ""});
  const Json linked = settingsView(facts);
  // The stem is the file name without its ".calepa" ending.
  EXPECT_EQ(linked.find("fileNameStem")->asString(), "Comptes 2026");
  EXPECT_EQ(linked.find("fileError")->asString(), "inUse");
  const auto& notices = linked.find("notices")->asArray();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].find("kind")->asString(), "fileNotFound");
  EXPECT_EQ(notices[0].find("text")->asString(), noticeText(facts.notices[0]));
}

}  // namespace
}  // namespace calepa
