/*
 * Checks the budgets tab, its two dialogs and the commands behind them: recurring operations,
 * budgets and adding the plan to a month. SetUp() creates one current account and one savings
 * book, and the tests address them by the ids it keeps. Commands go through the shadowing
 * command() helper, and their effect is then read back through the views. Two kinds of refusal are
 * told apart: a malformed request gives 400, while a value the user could have typed wrongly gives
 * 200 with a code.
 */
#include "host/routes_budgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "route_test_support.h"

namespace calepa {
namespace {

// The budgets tab's routes over a checking account and a savings book, on
// 1 January 2026.
class BudgetRoutesTest : public testing::RouteTest {
 protected:
  // The base SetUp() must run first, as addAccount() goes through the host it prepares.
  void SetUp() override {
    RouteTest::SetUp();
    courant = addAccount("Courant", "checking");
    livret = addAccount("Livret", "savings");
  }
  // Hides the base command() so that a test can pass the body as a braced list of members; the
  // base version takes a finished Json.
  Answer command(std::string name, JsonObject body) {
    return RouteTest::command(std::move(name), Json(std::move(body)));
  }
  // Fixes the fields but the label and the day, the two that the refusal cases vary. The id is not
  // sent, since the command creates the operation and answers its id.
  Answer addRecurring(const std::string& label, const std::string& day) {
    return command("createRecurringOperation", {{"accountId", Json(courant)},
                                                {"label", Json(label)},
                                                {"type", Json("expense")},
                                                {"categoryId", Json("logement-loyers")},
                                                {"destinationAccountId", Json("")},
                                                {"day", Json(day)},
                                                {"amount", Json("800")}});
  }

  // Ids answered for the two accounts. The second one serves as an existing account that is not a
  // current one.
  std::string courant, livret;
};

TEST_F(BudgetRoutesTest, TheTabsMonthsDefaultToTheCurrentOneAndMalformedOnesAreRefused) {
  const Json tab = view("budgetsTab?id=" + courant);
  // With the date at 1 January 2026, the month before falls in the previous year, so 2025-12 also
  // checks the step across the year.
  ASSERT_TRUE(tab.find("found")->asBool()) << writeJson(tab);
  EXPECT_EQ(tab.find("spending")->find("month")->asString(), "2026-01");
  EXPECT_EQ(tab.find("spending")->find("previousMonth")->asString(), "2025-12");
  EXPECT_EQ(tab.find("addToMonth")->find("month")->asString(), "2026-01");

  // The two months are separate parameters: month moves the spending part and addMonth the part
  // that adds the plan, and neither changes the other.
  const Json other = view("budgetsTab?id=" + courant + "&month=2025-12&addMonth=2026-02");
  EXPECT_EQ(other.find("spending")->find("month")->asString(), "2025-12");
  EXPECT_EQ(other.find("addToMonth")->find("month")->asString(), "2026-02");

  // The messages are compared whole, so rewording one in the host breaks these cases. 2025-00 has
  // the right shape but no such month. The savings book is refused even with an empty id, because
  // the account is checked as well as the operation.
  const struct {
    std::string target;
    const char* error;
  } refused[] = {
      {"budgetsTab?id=" + courant + "&month=2025-00", "month must be a month YYYY-MM"},
      {"budgetsTab?id=" + courant + "&addMonth=janvier", "addMonth must be a month YYYY-MM"},
      {"recurringDialog?accountId=" + courant + "&id=nope",
       "no recurring operation of a current account has this id"},
      {"recurringDialog?accountId=" + livret + "&id=",
       "no recurring operation of a current "
       "account has this id"},
      {"budgetDialog?accountId=" + courant + "&id=nope",
       "no budget of a current account has "
       "this id"},
  };
  for (const auto& c : refused) {
    const Answer answer = get(c.target);
    EXPECT_EQ(answer.status, 400) << c.target;
    EXPECT_EQ(answer.body.find("error")->asString(), c.error) << c.target;
  }
  // Another account than a current one, or none, has no tab.
  for (const std::string& id : {livret, std::string("nope")}) {
    // An account without a tab is a normal answer with found false, unlike the dialogs above,
    // which give 400 for it.
    const Answer answer = get("budgetsTab?id=" + id);
    EXPECT_EQ(answer.status, 200) << id;
    EXPECT_FALSE(answer.body.find("found")->asBool()) << id;
  }
}

TEST_F(BudgetRoutesTest, RecurringOperationsAreCheckedInOrderAndEditedThroughTheirDialog) {
  // The first case has both an empty label and an unreadable day, and must name the label: this
  // fixes the order of the checks. 32 and 0 lie just outside the days 1 to 31.
  const struct {
    const char* label;
    const char* day;
    const char* code;
  } refusals[] = {
      {"", "x", "nameRequired"},
      {"Loyer", "32", "dayInvalid"},
      {"Loyer", "0", "dayInvalid"},
  };
  for (const auto& c : refusals) {
    const Answer answer = addRecurring(c.label, c.day);
    EXPECT_EQ(answer.status, 200) << c.label << " " << c.day;
    EXPECT_EQ(answer.body.find("code")->asString(), c.code) << c.label << " " << c.day;
  }
  const Answer added = addRecurring("Loyer", "5");
  ASSERT_TRUE(added.body.find("ok")->asBool()) << writeJson(added.body);
  const std::string id(added.body.find("id")->asString());

  // An id that matches opens the dialog for editing. The day comes back as text, and the amount
  // typed as 800 comes back in the field's own form, 800,00.
  const Json dialog = view("recurringDialog?accountId=" + courant + "&id=" + id);
  EXPECT_EQ(dialog.find("mode")->asString(), "edit");
  EXPECT_EQ(dialog.find("values")->find("day")->asString(), "5");
  EXPECT_EQ(dialog.find("values")->find("amount")->asString(), "800,00");

  const std::uint64_t before = revision();
  // The flag must be present and a real boolean: a missing one and the number 1 are both refused,
  // as is an empty id for the deletion.
  EXPECT_EQ(command("setRecurringOperationActive", {{"id", Json(id)}}).status, 400);
  EXPECT_EQ(command("setRecurringOperationActive", {{"id", Json(id)}, {"active", Json(1)}}).status,
            400);
  EXPECT_EQ(command("deleteRecurringOperation", {{"id", Json("")}}).status, 400);
  EXPECT_EQ(revision(), before);
  // A new operation starts active, so setting it active again succeeds without being a change, and
  // the revision stays.
  const Answer same =
      command("setRecurringOperationActive", {{"id", Json(id)}, {"active", Json(true)}});
  EXPECT_FALSE(same.body.find("changed")->asBool());
  EXPECT_EQ(revision(), before);

  ASSERT_EQ(
      command("setRecurringOperationActive", {{"id", Json(id)}, {"active", Json(false)}}).status,
      200);
  // Switching an operation off keeps it in the tab's list with active false; the deletion below is
  // what takes it out.
  const Json tab = view("budgetsTab?id=" + courant);
  ASSERT_EQ(tab.find("recurring")->asArray().size(), 1u);
  EXPECT_FALSE(tab.find("recurring")->asArray()[0].find("active")->asBool());
  ASSERT_EQ(command("deleteRecurringOperation", {{"id", Json(id)}}).status, 200);
  EXPECT_TRUE(view("budgetsTab?id=" + courant).find("recurring")->asArray().empty());
}

TEST_F(BudgetRoutesTest, BudgetsAreUniquePerCategoryAndThePlanIsAddedToAMonth) {
  // An empty id asks for a new budget, and the answer carries the id it was given.
  const Answer saved = command("saveBudget", {{"id", Json("")},
                                              {"accountId", Json(courant)},
                                              {"categoryId", Json("hyper-supermarches")},
                                              {"amount", Json("300")}});
  ASSERT_TRUE(saved.body.find("ok")->asBool()) << writeJson(saved.body);
  // Same account and category, again with an empty id: the second budget is refused and does not
  // replace the 300 with 100.
  const Answer twice = command("saveBudget", {{"id", Json("")},
                                              {"accountId", Json(courant)},
                                              {"categoryId", Json("hyper-supermarches")},
                                              {"amount", Json("100")}});
  EXPECT_EQ(twice.body.find("code")->asString(), "duplicateBudget");
  const Json dialog = view("budgetDialog?accountId=" + courant +
                           "&id=" + std::string(saved.body.find("id")->asString()));
  EXPECT_EQ(dialog.find("mode")->asString(), "edit");

  ASSERT_TRUE(addRecurring("Loyer", "5").body.find("ok")->asBool());
  const std::uint64_t before = revision();
  // 2026-1 is refused for its missing zero, although the month could be guessed. Nothing may be
  // added to a month by then, or the total of 2 below would be wrong.
  const Answer malformed =
      command("addPlanToMonth", {{"accountId", Json(courant)}, {"month", Json("2026-1")}});
  EXPECT_EQ(malformed.status, 400);
  EXPECT_EQ(revision(), before);

  // Without a month, the current one.
  const Answer added = command("addPlanToMonth", {{"accountId", Json(courant)}});
  ASSERT_EQ(added.status, 200) << writeJson(added.body);
  EXPECT_TRUE(added.body.find("warning")->isNull());
  // Reads the operations back through another route, to see that the plan became lines of the
  // account in January and not just a note in the tab.
  const Json list = view("operationsList?id=" + courant + "&monthFilter=2026-01");
  EXPECT_EQ(list.find("total")->asNumber(), 2);  // the rent and the budget line
  const Json tab = view("budgetsTab?id=" + courant);
  // The tab reports that the month has received its plan, once addPlanToMonth has run for it.
  EXPECT_FALSE(tab.find("addToMonth")->find("addedOn")->isNull());
}

}  // namespace
}  // namespace calepa
