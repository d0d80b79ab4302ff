/*
 * Checks the routes behind the user's situation: field texts and sums written by the host, then
 * incomes, expenses with details, and the wealth class of accounts. Commands carry typed amounts
 * as text, and the results are read back from the situation view. Values a user can mistype are
 * refused with 200 and a code; bodies of the wrong shape get 400. In both cases the revision must
 * stay where it was, which the tests check once after a whole series of refusals.
 */
#include "host/routes_situation.h"

#include <gtest/gtest.h>

#include <string>

#include "route_test_support.h"

namespace calepa {
namespace {

class SituationRoutesTest : public testing::RouteTest {
 protected:
  Answer command(std::string name, JsonObject body) {
    return RouteTest::command(std::move(name), Json(std::move(body)));
  }
  // Reads a route that answers a single text, with "null" standing for no text so that it differs
  // from an empty one.
  std::string text(const std::string& target) {
    const Answer answer = send("GET", "/api/views/" + target);
    EXPECT_EQ(answer.status, 200) << target;
    const Json* value = answer.body.find("text");
    return value == nullptr || value->isNull() ? "null" : std::string(value->asString());
  }
  // A complete body for a new income, hence the empty id. The role must stay the last member,
  // because a test replaces it through back().
  JsonObject income(std::string label, std::string amount, std::string months) {
    return {{"id", Json("")},
            {"label", Json(std::move(label))},
            {"amount", Json(std::move(amount))},
            {"months", Json(std::move(months))},
            {"role", Json("salary")}};
  }
};

TEST_F(SituationRoutesTest, WholeEuroFieldsAndDetailSumsAreWrittenByTheHost) {
  // Amounts are rounded to whole euros, with a half going up: 1234,5 gives 1 235. In a sum the
  // rounding comes last: 400 + 100,50 = 500,50 gives 501, and the lines "abc" and 0 add nothing.
  // When no line holds an amount above 0, the sum is empty text and not 0, as with -5 and "abc".
  const struct {
    const char* target;
    const char* text;
  } cases[] = {
      {"formatWholeAmountField?text=1234%2C5", "1\u00A0235"},
      {"formatWholeAmountField?text=-12", "-12"},
      {"formatWholeAmountField?text=douze", "null"},
      {"formatWholeAmountField", "null"},
      {"expenseDetailSum?amounts=400%0A100%2C50%0Aabc%0A0", "501"},
      {"expenseDetailSum?amounts=40", "40"},
      {"expenseDetailSum?amounts=%0A%0A", ""},
      {"expenseDetailSum?amounts=-5%0Aabc", ""},
      {"expenseDetailSum", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.target), c.text) << c.target;
}

TEST_F(SituationRoutesTest, IncomesAreCheckedInOrderThenShownAndDeleted) {
  // Each case mends the fault named by the one before, which fixes the order: label, months,
  // amount that reads, amount above 0. The first has all three fields wrong and must name the
  // label; the second has a bad amount too and must name the months.
  const struct {
    const char* label;
    const char* amount;
    const char* months;
    const char* code;
  } refused[] = {
      {"", "x", "0", "labelRequired"},
      {"Salaire", "x", "13", "monthsInvalid"},
      {"Salaire", "x", "12", "invalidAmount"},
      {"Salaire", "0", "12", "amountPositive"},
  };
  const std::uint64_t before = revision();
  for (const auto& c : refused) {
    const Answer answer = command("saveIncome", income(c.label, c.amount, c.months));
    EXPECT_EQ(answer.status, 200) << c.code;
    EXPECT_EQ(answer.body.find("code")->asString(), c.code);
  }
  // The role is a fixed choice and not typed text, so an unknown one is a malformed request, even
  // with the other fields valid.
  JsonObject unknownRole = income("Salaire", "2800", "12");
  unknownRole.back().second = Json("bonus");
  EXPECT_EQ(command("saveIncome", unknownRole).status, 400);
  EXPECT_EQ(command("deleteIncome", {{"id", Json("")}}).status, 400);
  EXPECT_EQ(revision(), before);

  const Answer saved = command("saveIncome", income("Salaire Anne", "2800", "12"));
  ASSERT_TRUE(saved.body.find("ok")->asBool()) << writeJson(saved.body);
  const std::string id(saved.body.find("id")->asString());
  const Json situation = view("situation");
  const auto& rows = situation.find("incomes")->find("rows")->asArray();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].find("id")->asString(), id);
  // 2800 over 12 months a year is shown as it is, 2 800 euros a month.
  EXPECT_EQ(rows[0].find("monthly")->asString(), "2\u00A0800\u00A0€");
  EXPECT_EQ(situation.find("revision")->asNumber(), revision());

  ASSERT_EQ(command("deleteIncome", {{"id", Json(id)}}).status, 200);
  EXPECT_TRUE(view("situation").find("incomes")->find("rows")->asArray().empty());
}

TEST_F(SituationRoutesTest, ExpenseDetailsAndWealthClassesAreCheckedByShape) {
  const std::uint64_t before = revision();
  // Details must be an array, and its entries must be objects: the number 1 fails in both places.
  // The wealth cases spoil the account id and the class in turn, and the deletions cover a missing
  // id and an empty one.
  const struct {
    const char* name;
    JsonObject body;
  } malformed[] = {
      {"saveExpense", {{"label", Json("Maison")}, {"months", Json("12")}, {"details", Json(1)}}},
      {"saveExpense",
       {{"label", Json("Maison")}, {"months", Json("12")}, {"details", Json(JsonArray{Json(1)})}}},
      {"setAccountWealth", {{"accountId", Json("")}, {"wealthClass", Json("cash")}}},
      {"setAccountWealth", {{"accountId", Json("acc")}, {"wealthClass", Json("gold")}}},
      {"deleteExpense", {}},
      {"deleteProperty", {{"id", Json("")}}},
  };
  for (const auto& c : malformed) {
    EXPECT_EQ(command(c.name, c.body).status, 400) << c.name << " " << writeJson(Json(c.body));
  }
  EXPECT_EQ(revision(), before);

  // With details, the monthly amount is their sum.
  const Answer saved = command(
      "saveExpense",
      {{"id", Json("")},
       {"label", Json("Charges maison")},
       {"amount", Json("")},
       {"months", Json("12")},
       {"inDebtRatio", Json(true)},
       {"details",
        Json(JsonArray{
            Json(JsonObject{{"id", Json("")}, {"label", Json("Eau")}, {"amount", Json("40")}}),
            Json(JsonObject{{"id", Json("")}, {"label", Json("Gaz")}, {"amount", Json("111")}}),
        })}});
  ASSERT_TRUE(saved.body.find("ok")->asBool()) << writeJson(saved.body);
  const Json situation = view("situation");
  const auto& rows = situation.find("expenses")->find("rows")->asArray();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].find("monthly")->asString(), "151\u00A0€");
  EXPECT_EQ(rows[0].find("details")->asArray().size(), 2u);
}

}  // namespace
}  // namespace calepa
