/*
 * Exercises the operations of a current account through the host: the list, the calendar, the
 * suggestions and the account screen, then the views that a command sends back with its own
 * answer. Operations are added with addOperation() and read again through the views, so balances
 * and categories are checked as a page would receive them. The long test is one sequence: its
 * deletion and its later addition change what the following reads must give. The clock is the
 * fixture's, so dates and months are fixed.
 */
#include "host/routes_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/dates.h"
#include "route_test_support.h"

namespace calepa {
namespace {

// The host's routes with a checking account "Courant" and a savings book.
class OperationRoutesTest : public testing::RouteTest {
 protected:
  // Both accounts start with 100 euros, the base of the balances worked out further down.
  void SetUp() override {
    RouteTest::SetUp();
    courant = addAccount("Courant", "checking", "100");
    livret = addAccount("Livret", "savings", "100");
  }
  // Takes the members directly, so bodies can be written as braced lists; it hides the base
  // version that expects a Json.
  Answer command(std::string name, JsonObject body) {
    return RouteTest::command(std::move(name), Json(std::move(body)));
  }

  // Adds an operation to the current account and returns its id, or an empty string if the answer
  // has none. The account is appended without a check, so a body must not name one itself.
  std::string addOperation(JsonObject body) {
    body.emplace_back("accountId", Json(courant));
    // The date is filled in only when the body has none, with today's date on the test clock.
    if (std::none_of(body.begin(), body.end(), [](auto& m) { return m.first == "date"; })) {
      body.emplace_back("date", Json(todayDate(clock)));
    }
    const Answer answer = command("addOperation", std::move(body));
    EXPECT_EQ(answer.status, 200) << writeJson(answer.body);
    return std::string(answer.body.find("id") ? answer.body.find("id")->asString() : "");
  }
  // Keeps the items of kind "row" and skips the others that the list mixes in. The pointers lead
  // into the list passed in, so it must outlive the result: store the view in a variable before
  // calling this.
  std::vector<const Json*> rows(const Json& list) {
    std::vector<const Json*> found;
    for (const Json& item : list.find("items")->asArray()) {
      if (item.find("kind")->asString() == "row") found.emplace_back(item.find("row"));
    }
    return found;
  }

  std::string courant, livret;
};

TEST_F(OperationRoutesTest, MalformedInputsAreBadRequests) {
  const std::string id = "id=" + courant;
  // Each target has a single fault, so a 400 can only come from that one. A month needs the exact
  // form YYYY-MM with a real month: 2026-13, 2026-1 and 2026-01-05 all fail. Types are matched by
  // case, and transfer is not among them.
  const std::vector<std::string> targets = {
      "operationsList?id=nope",
      "operationsList",
      "operationsList?" + id + "&month=2026-13",
      "operationsList?" + id + "&month=2026-1",
      "operationsList?" + id + "&month=2026-01-05",
      "operationsList?" + id + "&monthFilter=janvier",
      "operationsList?" + id + "&type=transfer",
      "operationsList?" + id + "&checked=yes",
      "operationsList?" + id + "&n=ten",
      "operationsList?" + id + "&since=-3",
      "operationsCalendar?id=nope",
      "operationsCalendar?" + id + "&month=2026",
      "operationsCalendar?" + id + "&type=Expense",
      "operationsCalendar?" + id + "&checked=true",
      "suggestCategory?label=x&type=transfer",
  };
  for (const std::string& target : targets) {
    const Answer answer = get(target);
    EXPECT_EQ(answer.status, 400) << target;
    EXPECT_FALSE(answer.body.find("ok")->asBool()) << target;
  }
  // Unlike the list and the calendar, the account screen treats an unknown id as a normal answer
  // with found false.
  const Answer unknown = get("accountScreen?id=nope");
  EXPECT_EQ(unknown.status, 200);
  EXPECT_FALSE(unknown.body.find("found")->asBool());
}

TEST_F(OperationRoutesTest, ComposedOperationsReachTheListCalendarAndSuggestions) {
  // A category of the other direction is not kept; a fitting one is.
  const std::string wrong = addOperation({{"date", Json("2025-12-30")},
                                          {"label", Json("Carrefour")},
                                          {"categoryId", Json("salaires")},
                                          {"type", Json("expense")},
                                          {"amount", Json(2500)}});
  const std::string kept = addOperation({{"date", Json("2025-12-31")},
                                         {"label", Json("Carrefour Market")},
                                         {"categoryId", Json("hyper-supermarches")},
                                         {"type", Json("expense")},
                                         {"amount", Json(1500)}});
  // Sent without a type and with a category that the catalogue lacks. It is still accepted, is
  // counted as an expense and loses its category.
  addOperation({{"date", Json("2026-01-01")},
                {"label", Json("Inconnue")},
                {"categoryId", Json("pas-dans-le-catalogue")},
                {"amount", Json(100)}});

  // The month given here does not filter: the two December operations are listed too, oldest
  // first.
  const Answer list = get("operationsList?id=" + courant + "&month=2026-01");
  ASSERT_EQ(list.status, 200) << writeJson(list.body);
  const std::vector<const Json*> shown = rows(list.body);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]->find("id")->asString(), wrong);
  EXPECT_EQ(shown[0]->find("categoryId")->asString(), "");
  EXPECT_EQ(shown[1]->find("categoryId")->asString(), "hyper-supermarches");
  EXPECT_EQ(shown[2]->find("categoryId")->asString(), "");
  // The running balance after the last row: 100 - 25 - 15 - 1 = 59 euros.
  EXPECT_EQ(shown[2]->find("balance")->find("text")->asString(), "59,00\u00A0€");
  EXPECT_EQ(list.body.find("revision")->asNumber(), storage->appStore().revision());

  // The same inputs after a change see the change.
  ASSERT_EQ(command("deleteOperations", {{"ids", Json(JsonArray{Json(kept)})}}).status, 200);
  const Json after = view("operationsList?id=" + courant + "&n=0");
  EXPECT_EQ(after.find("total")->asNumber(), 2);
  // Without the deleted 15 euros, the last balance is 100 - 25 - 1 = 74 euros.
  EXPECT_EQ(rows(after).back()->find("balance")->find("text")->asString(), "74,00\u00A0€");

  const Json calendar =
      view("operationsCalendar?id=" + courant + "&month=2025-12&checked=unchecked");
  // Gathers the operations shown in the calendar's cells; a null cell holds no day to read. The
  // deleted operation is gone and the third one is in January, which leaves one for December.
  std::vector<std::string> pills;
  for (const Json& cell : calendar.find("cells")->asArray()) {
    if (cell.isNull()) continue;
    for (const Json& pill : cell.find("pills")->asArray())
      pills.emplace_back(pill.find("id")->asString());
  }
  EXPECT_EQ(pills, std::vector<std::string>{wrong});

  // Carrefour Market went with its deleted operation, so a single label still matches. The search
  // ignores case: "car" finds "Carrefour".
  EXPECT_EQ(view("labelSuggestions?q=car").find("suggestions")->asArray(),
            (JsonArray{Json("Carrefour")}));
  addOperation({{"label", Json("Carrefour City")},
                {"categoryId", Json("hyper-supermarches")},
                {"amount", Json(100)}});
  EXPECT_EQ(view("labelSuggestions?q=car").find("suggestions")->asArray().size(), 2u);
  // The category is learned from the operation just added. It is an expense category, so the same
  // label asked for as an income gets none.
  EXPECT_EQ(*view("suggestCategory?label=carrefour%20city&type=expense").find("categoryId"),
            Json("hyper-supermarches"));
  EXPECT_TRUE(
      view("suggestCategory?label=carrefour%20city&type=income").find("categoryId")->isNull());

  const Json screen = view("accountScreen?id=" + courant);
  EXPECT_TRUE(screen.find("found")->asBool());
  // Of the two accounts, the one on screen is not offered as a place to move its own operations
  // to.
  EXPECT_EQ(screen.find("moveTargets")->asArray().size(), 1u);
}

TEST_F(OperationRoutesTest, ACommandAnswersTheShownViewsOfItsRevision) {
  // Builds the request by hand and gives it to the router, because the views on display are named
  // in a header. Their targets are separated by spaces, and come back as the member names under
  // "views".
  const auto commandShowing = [&](const std::string& views, JsonObject body) {
    HttpRequest request;
    request.method = "POST";
    request.path = "/api/commands/addOperation";
    request.headers = {{"x-calepa-views", views}};
    request.body = writeJson(Json(std::move(body)));
    return parseJson(router->handle(request).body);
  };
  const std::string list = "operationsList?id=" + courant + "&month=2026-01";
  // Mixes two readable views with a route that does not exist and an account that does not, to see
  // that a bad entry does not cost the others their answer.
  const std::string shown = "history " + list + " nothing?x=1 accountScreen?id=unknown";
  const Json answer = commandShowing(shown, {{"accountId", Json(courant)},
                                             {"date", Json("2026-01-05")},
                                             {"label", Json("Boulangerie")},
                                             {"amount", Json(450)}});
  ASSERT_TRUE(answer.find("ok")->asBool()) << writeJson(answer);
  const Json* views = answer.find("views");
  ASSERT_NE(views, nullptr) << writeJson(answer);
  // What the page would read after the change, for the views the host knows.
  EXPECT_EQ(*views->find("history"), view("history"));
  EXPECT_EQ(*views->find(list), view(list));
  EXPECT_EQ(rows(*views->find(list)).size(), 1u);
  EXPECT_EQ(views->find(list)->find("revision")->asNumber(), revision());
  EXPECT_EQ(views->find("nothing?x=1"), nullptr);
  // Ties the two paths together without fixing the outcome: the view is sent with the command
  // exactly when a plain GET of it gives 200.
  EXPECT_EQ(views->find("accountScreen?id=unknown") != nullptr,
            get("accountScreen?id=unknown").status == 200);

  // A command that changes nothing answers no views: the page keeps its own.
  const Json refused = commandShowing(shown, {{"accountId", Json("nowhere")},
                                              {"date", Json("2026-01-05")},
                                              {"label", Json("X")},
                                              {"amount", Json(1)}});
  EXPECT_EQ(refused.find("views"), nullptr) << writeJson(refused);
}

}  // namespace
}  // namespace calepa
