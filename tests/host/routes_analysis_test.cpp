/*
 * Checks the month analysis, its detail by category and the category commands through the route
 * table, over a small set of dated expenses. SetUp creates the account and the expenses before
 * each test, 40 € in December 2025 and 5 € in January 2026, and the expected totals and row counts
 * follow from them. The last test changes a category by commands and reads the result back from
 * the categories card. The default months rely on the test clock standing at 1 January 2026.
 */
#include "host/routes_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "route_test_support.h"

namespace calepa {
namespace {

// The analysis and category routes over a checking account with two expenses
// in December 2025 and one in January 2026 (today is 1 January 2026).
class AnalysisRoutesTest : public testing::RouteTest {
 protected:
  // The override replaces the base SetUp, so that one is called by hand before the first command.
  // A failed ASSERT here makes GoogleTest skip the test's body, which could not work without the
  // account.
  void SetUp() override {
    RouteTest::SetUp();
    const Answer saved = command(
        "saveAccount",
        {{"name", Json("Courant")}, {"bankId", Json("lcl")}, {"initialBalance", Json("0")}});
    ASSERT_EQ(saved.status, 200) << writeJson(saved.body);
    account = std::string(saved.body.find("id")->asString());
    // Amounts are in cents. No "type" is sent, and the operations count as expenses: the tests
    // find them under that direction.
    for (const auto& [date, amount] : std::vector<std::pair<const char*, int>>{
             {"2025-12-05", 3000}, {"2025-12-20", 1000}, {"2026-01-01", 500}}) {
      ASSERT_EQ(command("addOperation", {{"accountId", Json(account)},
                                         {"date", Json(date)},
                                         {"label", Json("Carrefour")},
                                         {"categoryId", Json("hyper-supermarches")},
                                         {"amount", Json(amount)}})
                    .status,
                200);
    }
  }
  // Lets the tests pass a braced list of members as the body. It hides the base class's command(),
  // hence the qualified call.
  Answer command(std::string name, JsonObject body) {
    return RouteTest::command(std::move(name), Json(std::move(body)));
  }
  // The total of the analysis' block of that direction.
  static std::string total(const Json& analysis, std::string_view direction) {
    for (const Json& block : analysis.find("directions")->asArray()) {
      if (block.find("direction")->asString() == direction) {
        return std::string(block.find("total")->find("text")->asString());
      }
    }
    // With no block of that direction, the empty text differs from the expected totals, and the
    // comparison fails with a readable message.
    return "";
  }

  std::string account;
};

TEST_F(AnalysisRoutesTest, BadParametersAreRefusedByName) {
  const std::string id = "id=" + account;
  // A missing id answers like an unknown one, and a missing direction like a wrong one. "2025-13"
  // has the right shape but no such month, and "expenses" shows that the direction must match
  // exactly.
  const struct {
    std::string target;
    const char* error;
  } cases[] = {
      {"analysis?id=nope", "no account has this id"},
      {"analysis", "no account has this id"},
      {"analysis?" + id + "&month=2025-13", "month must be a month YYYY-MM"},
      {"analysisDetail?id=nope&direction=expense", "no account has this id"},
      {"analysisDetail?" + id + "&month=12-2025&direction=expense",
       "month must be a month YYYY-MM"},
      {"analysisDetail?" + id, "direction must be \"income\" or \"expense\""},
      {"analysisDetail?" + id + "&direction=expenses",
       "direction must be \"income\" or \"expense\""},
      {"analysisDetail?" + id + "&direction=expense&listed=2025", "listed must be a month YYYY-MM"},
  };
  for (const auto& c : cases) {
    const Answer answer = get(c.target);
    EXPECT_EQ(answer.status, 400) << c.target;
    EXPECT_EQ(answer.body.find("error")->asString(), c.error) << c.target;
  }
}

TEST_F(AnalysisRoutesTest, TheMonthDefaultsToTheCurrentOneAndTheNavigatorGoesAround) {
  // January and December are chosen so that the neighbours cross the year: 2025-12 comes before
  // the first, 2026-01 after the second.
  const Json current = view("analysis?id=" + account);
  EXPECT_EQ(current.find("month")->asString(), "2026-01");
  EXPECT_TRUE(current.find("isCurrentMonth")->asBool());
  EXPECT_EQ(current.find("previousMonth")->asString(), "2025-12");
  EXPECT_EQ(current.find("nextMonth")->asString(), "2026-02");
  EXPECT_EQ(total(current, "expense"), "\u22125,00\u00A0€");

  const Json december = view("analysis?id=" + account + "&month=2025-12");
  EXPECT_FALSE(december.find("isCurrentMonth")->asBool());
  EXPECT_EQ(december.find("previousMonth")->asString(), "2025-11");
  EXPECT_EQ(december.find("nextMonth")->asString(), "2026-01");
  EXPECT_EQ(total(december, "expense"), "\u221240,00\u00A0€");
  EXPECT_EQ(december.find("revision")->asNumber(), revision());
}

TEST_F(AnalysisRoutesTest, TheDetailListsItsMonthUnlessAnotherIsNamed) {
  const std::string base =
      "analysisDetail?id=" + account + "&direction=expense&category=hyper-supermarches";
  const Json detail = view(base);
  EXPECT_EQ(detail.find("listedMonth")->asString(), "2026-01");
  // Twelve months that end with the analysed one, so 2026-01 is at index 11 and 2025-12 at index
  // 10.
  const auto& bars = detail.find("bars")->asArray();
  ASSERT_EQ(bars.size(), 12u);
  EXPECT_EQ(bars.back().find("month")->asString(), "2026-01");
  EXPECT_TRUE(bars.back().find("pressed")->asBool());
  EXPECT_EQ(detail.find("rows")->asArray().size(), 1u);

  // "month" places the bars and "listed" picks the rows: the bars still end in January while the
  // two December expenses are listed.
  const Json listed = view(base + "&month=2026-01&listed=2025-12");
  EXPECT_EQ(listed.find("listedMonth")->asString(), "2025-12");
  EXPECT_EQ(listed.find("rows")->asArray().size(), 2u);
  EXPECT_TRUE(listed.find("bars")->asArray()[10].find("pressed")->asBool());
}

TEST_F(AnalysisRoutesTest, CategoriesAreAddedRenamedDeactivatedAndDeletedThroughTheCard) {
  // Asks for the card at each call, so it sees the effect of the latest command. The row is
  // returned as a copy because the card ends with the call; nullopt means that no group holds the
  // id.
  auto rowOf = [&](const std::string& id) -> std::optional<Json> {
    const Json card = view("categoriesCard");
    for (const Json& group : card.find("groups")->asArray()) {
      for (const Json& row : group.find("rows")->asArray()) {
        if (row.find("id")->asString() == id) return row;
      }
    }
    return std::nullopt;
  };
  const Answer added =
      command("newCategory", {{"name", Json("Cantine")}, {"headerId", Json("alimentation")}});
  ASSERT_EQ(added.status, 200) << writeJson(added.body);
  const std::string id(added.body.find("id")->asString());
  ASSERT_TRUE(rowOf(id));
  EXPECT_EQ(rowOf(id)->find("name")->asString(), "Cantine");

  // An empty name is a form error with its own code, unlike the malformed requests further down,
  // which answer 400.
  const Answer unnamed =
      command("newCategory", {{"name", Json("")}, {"headerId", Json("alimentation")}});
  EXPECT_EQ(unnamed.body.find("code")->asString(), "nameRequired");

  // Sent with the existing id, so the category is renamed and keeps its row.
  ASSERT_EQ(command("upsertCategory", {{"id", Json(id)},
                                       {"name", Json("Cantine scolaire")},
                                       {"headerId", Json("alimentation")}})
                .status,
            200);
  EXPECT_EQ(rowOf(id)->find("name")->asString(), "Cantine scolaire");

  // Malformed requests change nothing.
  const std::uint64_t before = revision();
  EXPECT_EQ(command("setCategoryActive", {{"id", Json(id)}}).status, 400);
  // The text "false" is not taken for the boolean: "active" must be a JSON true or false.
  EXPECT_EQ(command("setCategoryActive", {{"id", Json(id)}, {"active", Json("false")}}).status,
            400);
  EXPECT_EQ(command("upsertCategory", {{"id", Json("")}, {"name", Json("x")}}).status, 400);
  EXPECT_EQ(command("deleteCategory", {}).status, 400);
  EXPECT_EQ(revision(), before);

  ASSERT_EQ(command("setCategoryActive", {{"id", Json(id)}, {"active", Json(false)}}).status, 200);
  // A deactivated category keeps its row, marked inactive; only the deletion below takes it off
  // the card.
  EXPECT_FALSE(rowOf(id)->find("active")->asBool());
  ASSERT_EQ(command("deleteCategory", {{"id", Json(id)}}).status, 200);
  EXPECT_FALSE(rowOf(id));
}

}  // namespace
}  // namespace calepa
