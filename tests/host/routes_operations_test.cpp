#include "host/routes_operations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/dates.h"
#include "features/document/document.h"
#include "host/page_dialogs.h"
#include "storage/app_store.h"
#include "storage/storage.h"

namespace calepa {
namespace {

namespace fs = std::filesystem;

// The host's route table over a real store in a fresh folder, with a
// checking account "Courant" and a savings book.
class OperationRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("calepa-operation-routes-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto opened = Storage::open(folder / "data", dialogs, clock);
    ASSERT_TRUE(opened) << opened.error();
    storage = std::move(opened.value());
    router = std::make_unique<Router>(
        hostRoutes(), RouteContext{storage->appStore(), storage->localStore(), clock}, nullptr,
        std::span<const EmbeddedAsset>{}, RouterOptions{});
    courant = addAccount("Courant", "checking");
    livret = addAccount("Livret", "savings");
  }
  void TearDown() override {
    router.reset();
    storage.reset();
    fs::remove_all(folder);
  }

  struct Answer {
    int status;
    Json body;
  };
  Answer send(std::string method, std::string target, const Json& body = Json()) {
    HttpRequest request;
    request.method = std::move(method);
    const std::size_t question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string::npos) request.query = target.substr(question + 1);
    if (!body.isNull()) request.body = writeJson(body);
    const HttpResponse response = router->handle(request);
    return {response.status, parseJson(response.body)};
  }
  Answer command(std::string name, JsonObject body) {
    return send("POST", "/api/commands/" + name, Json(std::move(body)));
  }
  Answer view(std::string target) { return send("GET", "/api/views/" + target); }

  std::string addAccount(std::string name, std::string type) {
    const Answer answer = command("saveAccount", {{"name", Json(name)},
                                                  {"bankId", Json("lcl")},
                                                  {"accountType", Json(type)},
                                                  {"initialBalance", Json("100")}});
    EXPECT_EQ(answer.status, 200) << writeJson(answer.body);
    return answer.body.find("id")->asString();
  }
  std::string addOperation(JsonObject body) {
    body.emplace_back("accountId", Json(courant));
    if (std::none_of(body.begin(), body.end(), [](auto& m) { return m.first == "date"; })) {
      body.emplace_back("date", Json(todayDate(clock)));
    }
    const Answer answer = command("addOperation", std::move(body));
    EXPECT_EQ(answer.status, 200) << writeJson(answer.body);
    return answer.body.find("id") ? answer.body.find("id")->asString() : std::string();
  }
  std::vector<const Json*> rows(const Json& list) {
    std::vector<const Json*> found;
    for (const Json& item : list.find("items")->asArray()) {
      if (item.find("kind")->asString() == "row") found.push_back(item.find("row"));
    }
    return found;
  }

  fs::path folder;
  FixedClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(1767268800))};
  PageDialogs dialogs{[] { return std::string("dialog"); }, std::chrono::seconds(1)};
  std::unique_ptr<Storage> storage;
  std::unique_ptr<Router> router;
  std::string courant, livret;
};

TEST_F(OperationRoutesTest, MalformedInputsAreBadRequests) {
  const std::string id = "id=" + courant;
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
      "operationsCalendar?id=nope",
      "operationsCalendar?" + id + "&month=2026",
      "operationsCalendar?" + id + "&type=Expense",
      "operationsCalendar?" + id + "&checked=true",
      "suggestCategory?label=x&type=transfer",
  };
  for (const std::string& target : targets) {
    const Answer answer = view(target);
    EXPECT_EQ(answer.status, 400) << target;
    EXPECT_FALSE(answer.body.find("ok")->asBool()) << target;
  }
  const Answer unknown = view("accountScreen?id=nope");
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
  addOperation({{"date", Json("2026-01-01")},
                {"label", Json("Inconnue")},
                {"categoryId", Json("pas-dans-le-catalogue")},
                {"amount", Json(100)}});

  const Answer list = view("operationsList?id=" + courant + "&month=2026-01");
  ASSERT_EQ(list.status, 200) << writeJson(list.body);
  const std::vector<const Json*> shown = rows(list.body);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]->find("id")->asString(), wrong);
  EXPECT_EQ(shown[0]->find("categoryId")->asString(), "");
  EXPECT_EQ(shown[1]->find("categoryId")->asString(), "hyper-supermarches");
  EXPECT_EQ(shown[2]->find("categoryId")->asString(), "");
  EXPECT_EQ(shown[2]->find("balance")->find("text")->asString(), "59,00\u00A0€");
  EXPECT_EQ(list.body.find("revision")->asNumber(), storage->appStore().revision());

  // The same inputs after a change see the change.
  ASSERT_EQ(command("deleteOperations", {{"ids", Json(JsonArray{Json(kept)})}}).status, 200);
  const Json after = view("operationsList?id=" + courant + "&n=0").body;
  EXPECT_EQ(after.find("total")->asNumber(), 2);
  EXPECT_EQ(rows(after).back()->find("balance")->find("text")->asString(), "74,00\u00A0€");

  const Json calendar =
      view("operationsCalendar?id=" + courant + "&month=2025-12&checked=unchecked").body;
  std::vector<std::string> pills;
  for (const Json& cell : calendar.find("cells")->asArray()) {
    if (cell.isNull()) continue;
    for (const Json& pill : cell.find("pills")->asArray())
      pills.push_back(pill.find("id")->asString());
  }
  EXPECT_EQ(pills, std::vector<std::string>{wrong});

  EXPECT_EQ(view("labelSuggestions?q=car").body.find("suggestions")->asArray(),
            (JsonArray{Json("Carrefour")}));
  addOperation({{"label", Json("Carrefour City")},
                {"categoryId", Json("hyper-supermarches")},
                {"amount", Json(100)}});
  EXPECT_EQ(view("labelSuggestions?q=car").body.find("suggestions")->asArray().size(), 2u);
  EXPECT_EQ(*view("suggestCategory?label=carrefour%20city&type=expense").body.find("categoryId"),
            Json("hyper-supermarches"));
  EXPECT_TRUE(
      view("suggestCategory?label=carrefour%20city&type=income").body.find("categoryId")->isNull());

  const Json screen = view("accountScreen?id=" + courant).body;
  EXPECT_TRUE(screen.find("found")->asBool());
  EXPECT_EQ(screen.find("moveTargets")->asArray().size(), 1u);
}

}  // namespace
}  // namespace calepa
