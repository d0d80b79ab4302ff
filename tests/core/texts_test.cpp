/*
 * Checks how a dotted key finds its text in a nested JSON catalogue, how placeholders in braces
 * are filled, and that the program's own catalogue keeps its shape. Lookup is tried on a small
 * catalogue built in the test, then through translate on the real one. A key that leads to no text
 * comes back unchanged, so a failed lookup shows up in the result instead of raising an error. The
 * later tests walk the real catalogue with forEachLeaf and compare exact totals, so adding or
 * removing a text means updating those numbers, and the placeholder list too if the text holds
 * braces.
 */
#include "core/texts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace calepa {
namespace {

// Calls visit(key, entry) for every leaf below the group.
template <typename Visit>
void forEachLeaf(const Json& group, const std::string& prefix, Visit&& visit) {
  // Goes depth first in the order the object gives its members. A group without members leads to
  // no visit at all.
  for (const auto& [name, entry] : group.asObject()) {
    // The top level has no prefix, and joining one anyway would give ".title", a key that lookup
    // does not find.
    const std::string key = prefix.empty() ? std::string(name) : prefix + "." + std::string(name);
    if (entry.isObject()) {
      // The visitor is passed on as it is, not forwarded, so one object with its captured counters
      // serves every depth and is not moved from halfway.
      forEachLeaf(entry, key, visit);
    } else {
      // Anything but an object counts as a leaf, numbers included, so a visitor that needs a text
      // has to check for one.
      visit(key, entry);
    }
  }
}

TEST(Texts, LookupFollowsTheDottedPath) {
  // Holds one of each thing a path can meet: a text at the top, a group, a group inside it and a
  // leaf that is a number.
  const Json catalogue(JsonObject{
      {"title", "Titre"},
      {"group",
       Json(JsonObject{
           {"text", "Texte"}, {"inner", Json(JsonObject{{"deep", "Profond"}})}, {"count", 3}})},
  });
  struct Case {
    std::string key;
    std::string expected;
  };
  // A failed lookup returns the whole key, not the part that failed: "group.text.more.again"
  // already breaks at "more". Empty segments are not skipped either, so "group..text" does not
  // reach "group.text".
  const std::vector<Case> cases = {
      {"title", "Titre"},
      {"group.text", "Texte"},
      {"group.inner.deep", "Profond"},
      {"missing", "missing"},              // absent at the top
      {"group.missing", "group.missing"},  // absent inside a group
      {"group", "group"},                  // stops at a group
      {"group.inner", "group.inner"},      // stops at a nested group
      {"title.more", "title.more"},        // continues below a text
      {"group.text.more.again", "group.text.more.again"},
      {"group.count", "group.count"},  // a leaf that is not a text
      {"", ""},                        // the empty key
      {"group..text", "group..text"},  // an empty segment
      {"group.text.", "group.text."},  // a trailing full stop
      {".title", ".title"},
      {"Title", "Title"},  // names are case-sensitive
  };
  for (const auto& c : cases) {
    // The quotes in the message keep an empty key or a trailing full stop visible.
    EXPECT_EQ(lookupText(catalogue, c.key), c.expected) << "key: \"" << c.key << "\"";
  }
}

TEST(Texts, TranslateUsesTheProgramCatalogue) {
  struct Case {
    std::string key;
    std::string expected;
  };
  // The rows whose two columns match name a group, continue below a text or do not exist;
  // translate must return them as lookupText does.
  const std::vector<Case> cases = {
      {"appName", "Calepa"},
      {"nav.settings", "Paramètres"},
      {"accounts.types.checking", "Compte courant"},
      {"accounts.groups.credits", "Crédits"},
      {"accounts.savings.contracts.livretA", "Livret A"},
      {"situation.wealth.classes.lifeInsurance", "Assurance vie"},
      {"situation.roles.rent", "Loyer"},
      {"accounts.types", "accounts.types"},
      {"situation.wealth", "situation.wealth"},
      {"appName.more", "appName.more"},
      {"accounts.unknown", "accounts.unknown"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(translate(c.key), c.expected) << "key: " << c.key;
}

TEST(Texts, PlaceholdersAreFilledByTheCaller) {
  // Unfilled, the braces stay in the text.
  EXPECT_EQ(translate("operations.dayOperations"), "Opérations du {date}");
  // Parameters are named without their braces.
  EXPECT_EQ(translate("operations.dayOperations", {{"date", "12/03/2026"}}),
            "Opérations du 12/03/2026");
  EXPECT_EQ(translate("accounts.credit.calendarRepaid", {{"year", "2027"}}),
            "Total des échéances remboursées 2027 : ");
  EXPECT_EQ(translate("accounts.credit.calendarRemaining", {{"year", "2027"}}),
            "Capital restant dû au 31/12/2027 : ");
  // The caller joins the names and picks the plural key; translate only inserts the finished
  // string.
  EXPECT_EQ(translate("budgets.monthSkipMany", {{"labels", "Loyer et Épargne"}}),
            "Loyer et Épargne n\u2019ont pas été ajoutés : choisissez un compte de destination.");
  // A parameter the text does not hold changes nothing.
  EXPECT_EQ(translate("budgets.budgetLabel", {{"label", "x"}}), "Budget {name}");
  // A missing key still comes back as the key.
  EXPECT_EQ(translate("budgets.nope", {{"name", "x"}}), "budgets.nope");
}

TEST(Texts, FillPlaceholdersReplacesOnlyTheFirstOccurrence) {
  struct Case {
    std::string text;
    TextParams params;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"{a} et {a}", {{"a", "x"}}, "x et {a}"},
      {"{a}-{b}", {{"b", "2"}, {"a", "1"}}, "1-2"},
      // An inserted value is not searched for the next placeholder.
      {"{a} {b}", {{"a", "{b}"}, {"b", "2"}}, "{b} 2"},
      {"{a}", {{"a", ""}}, ""},
      {"{a", {{"a", "x"}}, "{a"},
      {"sans", {{"a", "x"}}, "sans"},
      {"{a}", {}, "{a}"},
  };
  // Filling one parameter after the other over the whole text would break the "{a} {b}" row: after
  // the first step it reads "{b} {b}", and the second would give "2 {b}" instead of "{b} 2".
  for (const auto& c : cases) EXPECT_EQ(fillPlaceholders(c.text, c.params), c.expected) << c.text;
}

TEST(Texts, CatalogueHasTheFixedGroupsAndCounts) {
  // Rows follow the order of the groups in the catalogue, since the loop pairs the two by index.
  // The counts include texts in nested groups.
  const std::vector<std::pair<std::string, int>> expected = {
      {"appName", 1},     {"nav", 4},         {"dashboard", 14}, {"accounts", 69},
      {"operations", 58}, {"categories", 17}, {"budgets", 57},   {"analysis", 16},
      {"situation", 115}, {"settings", 55},   {"backups", 19},   {"statements", 61},
      {"common", 12},     {"history", 47},    {"errors", 10},
  };
  const JsonObject& groups = textCatalogue().asObject();
  // Must stop the test when the sizes differ, because the loop indexes groups up to the number of
  // expected rows.
  ASSERT_EQ(groups.size(), expected.size());
  int total = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& [name, entry] = groups[i];
    EXPECT_EQ(name, expected[i].first);
    // A group can itself be a text, as appName is. It is counted here, and the walk below must
    // then add nothing, or its expected count of 1 would be exceeded.
    int count = entry.isString() ? 1 : 0;
    forEachLeaf(entry, std::string(name), [&](const std::string&, const Json&) { ++count; });
    EXPECT_EQ(count, expected[i].second) << name.view();
    total += count;
  }
  // Sum of the column above: 1 + 4 + 14 + 69 and so on up to the last 10. A changed group count
  // has to be carried over here and to the total of the next test.
  EXPECT_EQ(total, 555);
}

TEST(Texts, EveryLeafIsANonEmptyTextWithTypographicApostrophes) {
  int texts = 0;
  forEachLeaf(textCatalogue(), "", [&](const std::string& key, const Json& entry) {
    // A failed ASSERT leaves only this lambda, so the walk goes on with the next leaf. The failed
    // one is not counted, and the total at the end is then wrong as well.
    ASSERT_TRUE(entry.isString()) << key;
    const std::string text(entry.asString());
    EXPECT_FALSE(text.empty()) << key;
    // Looks for the straight ASCII apostrophe; the texts use U+2019 instead.
    EXPECT_EQ(text.find('\''), std::string::npos) << key << ": " << text;
    // Ties the two directions together: the key built during the walk must lead back to the same
    // leaf. A member name containing a full stop would fail here, as lookup would split it into
    // two steps.
    EXPECT_EQ(translate(key), text) << key;
    ++texts;
  });
  // Same total as the sum over the groups, but reached by one walk from the root, where appName is
  // met as an ordinary leaf.
  EXPECT_EQ(texts, 555);
}

TEST(Texts, QuotedTextsKeepTheirTypography) {
  // The apostrophes and the dash are written as escapes because they are easily confused with
  // their ASCII look-alikes. The text ending in "bouton " keeps its last space, so nothing may
  // trim it.
  const std::map<std::string, std::string> cases = {
      {"errors.invalidAmount", "Le montant n\u2019est pas valide."},
      {"errors.invalidInstallments",
       "Le nombre de mensualités doit être un entier compris entre 1 et 1 200."},
      {"operations.todayGroup", "Aujourd\u2019hui"},
      {"budgets.today", "Aujourd\u2019hui"},
      {"accounts.upcoming", "d\u2019opérations prévues prochainement."},
      {"operations.none", "\u2014"},
      {"operations.upcoming", "À venir"},
      {"operations.allChecked", "Pointage : tous"},
      {"situation.indicators.rentsShare", "90 % des loyers annuels"},
      {"situation.wealth.outsideLead",
       "Ces comptes restent listés à part. Ils n\u2019entrent ni dans l\u2019actif brut ni dans "
       "l\u2019actif net."},
      {"budgets.addToMonthHelp",
       "Pour ajouter les opérations récurrentes et les budgets de ce compte, cliquez sur le "
       "bouton "},
      {"common.optional", "facultatif"},
  };
  for (const auto& [key, text] : cases) EXPECT_EQ(translate(key), text) << key;
}

TEST(Texts, EachPlaceholderAppearsOnceInItsText) {
  // One row for each text with braces, naming one of its placeholders; any further placeholder in
  // that text is not checked. A second row for the same key would make the list longer than the
  // number of texts counted at the end.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"operations.dayOperations", "{date}"},
      {"accounts.credit.calendarRepaid", "{year}"},
      {"accounts.credit.calendarRemaining", "{year}"},
      {"budgets.amountMonth", "{month}"},
      {"budgets.monthSkipOne", "{label}"},
      {"budgets.monthSkipMany", "{labels}"},
      {"budgets.addedOn", "{when}"},
      {"budgets.budgetLabel", "{name}"},
      {"situation.wealth.classOf", "{name}"},
      {"situation.wealth.holderOf", "{name}"},
      {"situation.wealth.editPropertyOf", "{name}"},
      {"situation.wealth.deletePropertyOf", "{name}"},
      {"settings.noticeFileNotFound", "{path}"},
      {"settings.noticeGivenFileNotOpened", "{path}"},
      {"settings.noticeReadOnly", "{path}"},
      {"settings.noticeRescueCopy", "{path}"},
      {"settings.noticeLocalStoreFullNowhere", "{path}"},
      {"backups.operations", "{count}"},
      {"backups.operationsOne", "{count}"},
      {"statements.currency", "{currency}"},
      {"statements.unreadable", "{file}"},
      {"statements.reasonCurrency", "{currency}"},
      {"statements.cheque", "{number}"},
      {"statements.historyImport", "{file}"},
      {"statements.period", "{from}"},
      {"statements.counts", "{new}"},
      {"statements.closingBalance", "{date}"},
      {"statements.accountBalance", "{amount}"},
      {"statements.apply", "{count}"},
      {"statements.ignored", "{number}"},
      {"statements.exportDone", "{file}"},
      {"statements.exportFailed", "{reason}"},
      {"statements.countNewOne", "{count}"},
      {"statements.countNewMany", "{count}"},
      {"statements.countPresentOne", "{count}"},
      {"statements.countPresentMany", "{count}"},
      {"statements.countMatchedOne", "{count}"},
      {"statements.countMatchedMany", "{count}"},
      // The labels of the session's history.
      {"history.undoWith", "{action}"},
      {"history.redoWith", "{action}"},
      {"history.addAccount", "{name}"},
      {"history.editAccount", "{name}"},
      {"history.deleteAccount", "{name}"},
      {"history.initialBalance", "{name}"},
      {"history.addOperation", "{label}"},
      {"history.editOperation", "{label}"},
      {"history.deleteOperation", "{label}"},
      {"history.deleteOperations", "{count}"},
      {"history.pointOperation", "{label}"},
      {"history.pointOperations", "{count}"},
      {"history.moveOperation", "{label}"},
      {"history.moveOperations", "{count}"},
      {"history.addTransfer", "{label}"},
      {"history.addCategory", "{name}"},
      {"history.editCategory", "{name}"},
      {"history.activateCategory", "{name}"},
      {"history.deactivateCategory", "{name}"},
      {"history.deleteCategory", "{name}"},
      {"history.addRecurring", "{label}"},
      {"history.editRecurring", "{label}"},
      {"history.deleteRecurring", "{label}"},
      {"history.activateRecurring", "{label}"},
      {"history.deactivateRecurring", "{label}"},
      {"history.addBudget", "{name}"},
      {"history.editBudget", "{name}"},
      {"history.deleteBudget", "{name}"},
      {"history.activateBudget", "{name}"},
      {"history.deactivateBudget", "{name}"},
      {"history.addPlan", "{ofMonth}"},
      {"history.setCeiling", "{product}"},
      {"history.addIncome", "{label}"},
      {"history.editIncome", "{label}"},
      {"history.deleteIncome", "{label}"},
      {"history.addExpense", "{label}"},
      {"history.editExpense", "{label}"},
      {"history.deleteExpense", "{label}"},
      {"history.accountWealth", "{name}"},
      {"history.addProperty", "{name}"},
      {"history.editProperty", "{name}"},
      {"history.deleteProperty", "{name}"},
      // The texts with two placeholders, counted once below.
      {"settings.noticeFileChanged", "{copy}"},
      {"settings.noticeNewerCopy", "{copy}"},
      {"settings.noticeLocalStoreFull", "{copy}"},
      {"backups.restoreAria", "{time}"},
      {"backups.ofFile", "{name}"},
      {"settings.replaceMessage", "{name}"},
      {"backups.confirm", "{time}"},
      {"backups.restoreLabel", "{time}"},
  };
  // fillPlaceholders replaces the first occurrence only, so a placeholder used twice would leave
  // its second pair of braces on the screen.
  for (const auto& [key, placeholder] : cases) {
    const std::string text = translate(key);
    const std::size_t first = text.find(placeholder);
    // Stops the test if nothing was found: npos + 1 wraps to 0, so the next search would start
    // again from the beginning, find nothing and pass.
    ASSERT_NE(first, std::string::npos) << key;
    EXPECT_EQ(text.find(placeholder, first + 1), std::string::npos) << key;
  }
  // No other text holds a placeholder.
  int withBraces = 0;
  forEachLeaf(textCatalogue(), "", [&](const std::string&, const Json& entry) {
    // Counts texts, not braces, so a text with two placeholders adds one, just as it has one row
    // in the table.
    if (entry.asString().find('{') != std::string::npos) ++withBraces;
  });
  // Each row has been shown to hold braces, so with distinct keys, equal numbers mean that no text
  // with a placeholder is absent from the list.
  EXPECT_EQ(withBraces, static_cast<int>(cases.size()));
}

}  // namespace
}  // namespace calepa
