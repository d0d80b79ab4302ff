// Every view of the host's route table, drawn from one small document at a
// fixed instant and compared with its golden file (tests/golden/views/): the
// inputs the view was asked with and the model it answered, as the page
// receives it. The page's build type-checks the same files against its view
// types, so a change of either side shows here or there.
//
// With CALEPA_UPDATE_GOLDEN=1 in the environment the files are written
// instead (scripts/update-golden); review their diff before committing it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "core/json.h"
#include "route_test_support.h"
#include "storage/backups.h"

namespace calepa {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenFolder = CALEPA_GOLDEN_DIR;

// The golden file's name (views/<name>.json), the view and its query text.
// Several files may show one view with other inputs; the page's type check
// reads the view's name from each file.
struct GoldenView {
  std::string_view name;
  std::string_view view;
  std::string_view query;
};

constexpr GoldenView kGoldenViews[] = {
    {"settings", "settings", ""},
    {"history", "history", ""},
    {"accounts", "accounts", "q="},
    {"accounts-search", "accounts", "q=carrefour"},
    {"accounts-no-match", "accounts", "q=introuvable"},
    {"accountDialog-add", "accountDialog", "id="},
    {"accountDialog-edit", "accountDialog", "id=acc-livret"},
    {"formatAmountField", "formatAmountField", "text=1234%2C5"},
    {"formatAmountField-not-an-amount", "formatAmountField", "text=douze"},
    {"amountValue", "amountValue", "text=-12%2C50"},
    {"amountValue-not-an-amount", "amountValue", "text=1%2C234"},
    {"accountScreen", "accountScreen", "id=acc-courant"},
    {"accountScreen-savings", "accountScreen", "id=acc-livret"},
    {"accountScreen-credit", "accountScreen", "id=acc-pret"},
    {"accountScreen-unknown", "accountScreen", "id=inconnu"},
    {"operationsList", "operationsList",
     "id=acc-courant&month=2026-03&monthFilter=&q=&category=&type=&checked=&n=50"},
    {"operationsList-filtered", "operationsList",
     "id=acc-courant&month=2026-02&monthFilter=&q=carrefour&category=hyper-supermarches&type="
     "expense&checked=&n=1"},
    {"operationsList-month", "operationsList",
     "id=acc-courant&month=2026-02&monthFilter=2026-02&q=&category=&type=&checked=checked&n=50"},
    {"operationsList-empty", "operationsList",
     "id=acc-livret&month=2025-12&monthFilter=2025-12&q=&category=&type=&checked=&n=50"},
    {"operationsCalendar", "operationsCalendar",
     "id=acc-courant&month=2026-03&q=&category=&type=&checked="},
    {"operationsCalendar-filtered", "operationsCalendar",
     "id=acc-courant&month=2026-02&q=&category=&type=expense&checked=unchecked"},
    {"labelSuggestions", "labelSuggestions", "q=car"},
    {"labelSuggestions-typed", "labelSuggestions", "q=%20BOULANGERIE%C2%A0du%20march%C3%A9"},
    {"labelSuggestions-blank", "labelSuggestions", "q=%20%C2%A0"},
    {"suggestCategory", "suggestCategory", "label=carrefour&type=expense"},
    {"suggestCategory-none", "suggestCategory", "label=carrefour&type=income"},
    {"creditScreen", "creditScreen", "id=acc-pret"},
    {"creditScreen-unknown", "creditScreen", "id=inconnu"},
    {"creditCalendar", "creditCalendar", ""},
    {"creditInstallment", "creditInstallment",
     "amount=10%20000&annualRate=3%2C5&installments=12&insurance=5"},
    {"creditInstallment-hidden", "creditInstallment",
     "amount=0&annualRate=3%2C5&installments=12&insurance=5"},
    {"formatRateField", "formatRateField", "text=3%2C5"},
    {"formatRateField-not-a-rate", "formatRateField", "text=3%2C5555"},
    {"analysis", "analysis", "id=acc-courant&month=2026-03"},
    {"analysis-empty", "analysis", "id=acc-courant&month=2025-06"},
    {"analysisDetail", "analysisDetail",
     "id=acc-courant&month=2026-03&direction=expense&category=hyper-supermarches&listed=2026-02"},
    {"analysisDetail-uncategorised", "analysisDetail",
     "id=acc-courant&month=2026-03&direction=income&category="},
    {"categoriesCard", "categoriesCard", ""},
    {"savingsCeilings", "savingsCeilings", ""},
    {"backups", "backups", ""},
    {"budgetsTab", "budgetsTab", "id=acc-courant&month=2026-03&addMonth=2026-03"},
    {"budgetsTab-next-month", "budgetsTab", "id=acc-courant&month=2026-02&addMonth=2027-01"},
    {"budgetsTab-savings", "budgetsTab", "id=acc-livret"},
    {"recurringDialog-add", "recurringDialog", "accountId=acc-courant&id="},
    {"recurringDialog-edit", "recurringDialog", "accountId=acc-courant&id=rec-epargne"},
    {"budgetDialog-add", "budgetDialog", "accountId=acc-courant&id="},
    {"budgetDialog-edit", "budgetDialog", "accountId=acc-courant&id=bud-courses"},
    {"situation", "situation", ""},
    {"formatWholeAmountField", "formatWholeAmountField", "text=1234%2C5"},
    {"formatWholeAmountField-not-an-amount", "formatWholeAmountField", "text=douze"},
    {"expenseDetailSum", "expenseDetailSum", "amounts=400%0A100%2C50%0Aabc%0A0"},
};

fs::path goldenFile(std::string_view name) {
  return kGoldenFolder / "views" / (std::string(name) + ".json");
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool updating() {
  const char* update = std::getenv("CALEPA_UPDATE_GOLDEN");
  return update != nullptr && std::string_view(update) == "1";
}

// The host's routes over the fixture document, opened as the user opens a
// file, on 15 March 2026 at noon in UTC: today is read in local time, which
// the test pins so that the files do not depend on the machine's zone.
class GoldenViewsTest : public testing::RouteTest {
 protected:
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) savedZone = zone;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    RouteTest::SetUp();
    clock.set(std::chrono::system_clock::time_point(std::chrono::seconds(1773576000)));
    const fs::path file = folder / "Foyer.calepa";
    fs::copy_file(kGoldenFolder / "fixture.calepa", file);
    const Answer answer = openThroughDialog(file);
    ASSERT_EQ(answer.status, 200);
    ASSERT_EQ(answer.body.find("outcome")->asString(), "done") << writeJson(answer.body);
    // The writer rewrites the opened file (the fixture is not in canonical
    // form) and keeps its backups before the views are asked.
    storage->appStore().flush();
    documentFolder = Backups::documentFolder(file.string());
  }

  void TearDown() override {
    RouteTest::TearDown();
    if (savedZone) {
      ::setenv("TZ", savedZone->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

  // The golden text of a view: its name, its inputs and its model.
  std::string goldenText(const GoldenView& golden) {
    std::string target(golden.view);
    if (!golden.query.empty()) target += "?" + std::string(golden.query);
    const Answer answer = send("GET", "/api/views/" + target);
    EXPECT_EQ(answer.status, 200) << target << ": " << writeJson(answer.body);
    std::string text =
        writeJson(Json(JsonObject{
            {"view", Json(golden.view)}, {"query", Json(golden.query)}, {"model", answer.body}})) +
        "\n";
    // The folder of the file's backups is named after its path, which is
    // this run's own.
    for (std::size_t at = text.find(documentFolder); at != std::string::npos;
         at = text.find(documentFolder, at)) {
      text.replace(at, documentFolder.size(), "Foyer-DOSSIER");
    }
    return text;
  }

  std::optional<std::string> savedZone;
  std::string documentFolder;
};

TEST_F(GoldenViewsTest, EveryViewAnswersItsGoldenModel) {
  for (const GoldenView& golden : kGoldenViews) {
    const std::string text = goldenText(golden);
    const fs::path file = goldenFile(golden.name);
    if (updating()) {
      std::ofstream(file, std::ios::binary) << text;
      continue;
    }
    ASSERT_TRUE(fs::exists(file)) << file << " is missing: run scripts/update-golden";
    EXPECT_EQ(text, readText(file)) << golden.name
                                    << " differs from its golden file: if the change is meant, "
                                       "run scripts/update-golden and review the diff";
  }
}

// The names of the route table's views and commands (routes.json, which the
// page checks against its own maps), a golden file for every view, and a
// case for every golden file.
TEST_F(GoldenViewsTest, TheRouteTableAndTheGoldenFilesMatch) {
  const RouteTable routes = hostRoutes();
  JsonArray views;
  JsonArray commands;
  for (const auto& route : routes.views) views.emplace_back(route.first);
  for (const auto& route : routes.commands) commands.emplace_back(route.first);
  const std::string text =
      writeJson(Json(JsonObject{{"views", Json(views)}, {"commands", Json(commands)}})) + "\n";
  const fs::path routesFile = kGoldenFolder / "routes.json";
  if (updating()) {
    std::ofstream(routesFile, std::ios::binary) << text;
  } else {
    EXPECT_EQ(text, readText(routesFile)) << "run scripts/update-golden";
  }

  std::set<std::string, std::less<>> shown;
  std::set<std::string, std::less<>> names;
  for (const GoldenView& golden : kGoldenViews) {
    shown.emplace(golden.view);
    names.emplace(golden.name);
  }
  for (const auto& route : routes.views) {
    EXPECT_TRUE(shown.contains(route.first)) << route.first << " has no golden file";
  }
  for (const auto& entry : fs::directory_iterator(kGoldenFolder / "views")) {
    if (names.contains(entry.path().stem().string())) continue;
    if (updating()) {
      fs::remove(entry.path());
    } else {
      ADD_FAILURE() << entry.path() << " belongs to no case: run scripts/update-golden";
    }
  }
}

}  // namespace
}  // namespace calepa
