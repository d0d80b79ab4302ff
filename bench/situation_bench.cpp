// The situation screen's view model on the large generated document (about
// 100 000 operations on 8 accounts, whose balances at today are summed),
// with 20 loans whose schedules are built and 50 household income and expense
// lines, a third of the expenses split into detail lines.

#include <benchmark/benchmark.h>

#if __has_include("tools/document_generator.h")

#include <memory>
#include <string>

#include "features/accounts/account.h"
#include "features/document/document.h"
#include "features/situation/household.h"
#include "screens/situation/situation_view.h"
#include "tools/document_generator.h"

namespace calepa {
namespace {

constexpr std::string_view kNow = "2026-06-15T10:00:00.000Z";
constexpr std::string_view kToday = "2026-06-15";

const AppData& situationDocument() {
  static const AppData document = [] {
    AppData loaded = parseDocumentFile(bench::generateDocumentText({}), kNow);
    // The generated document has one loan: 19 more, with different terms.
    for (int i = 1; i < 20; ++i) {
      loaded.accounts.push_back(std::make_shared<const Account>(Account::fromJson(Json(JsonObject{
          {"id", Json("loan-" + std::to_string(i))},
          {"name", Json("Prêt " + std::to_string(i))},
          {"bankId", Json("lcl")},
          {"accountType", Json("credit")},
          {"initialBalance", Json(0)},
          {"credit", Json(JsonObject{{"principal", Json(1000000 + 250000 * i)},
                                     {"annualRate", Json(1000 + 150 * i)},
                                     {"installments", Json(60 + 12 * i)},
                                     {"startDate", Json(std::to_string(2012 + i % 12) + "-04-10")},
                                     {"insurance", Json(900 + 100 * i)}})},
      }))));
    }
    // 50 household lines: 20 incomes of the three roles, 30 expenses.
    loaded.householdIncomes = {};
    loaded.householdExpenses = {};
    static constexpr const char* kRoles[] = {"salary", "rent", "other"};
    for (int i = 0; i < 20; ++i) {
      loaded.householdIncomes.push_back(
          std::make_shared<const HouseholdIncome>(HouseholdIncome::fromJson(Json(JsonObject{
              {"id", Json("income-" + std::to_string(i))},
              {"label", Json("Revenu " + std::to_string(i))},
              {"monthlyAmount", Json(50000 + 7919 * i)},
              {"monthsInYear", Json(12 - i % 3)},
              {"role", Json(kRoles[i % 3])},
              {"rentCushion", Json(i % 2 == 0)},
              {"createdAt", Json(std::string(kNow))},
              {"updatedAt", Json(std::string(kNow))},
          }))));
    }
    for (int i = 0; i < 30; ++i) {
      JsonArray details;
      if (i % 3 == 0) {
        for (int d = 0; d < 4; ++d) {
          details.emplace_back(JsonObject{{"id", Json("detail-" + std::to_string(i * 10 + d))},
                                          {"label", Json("Détail " + std::to_string(d))},
                                          {"monthlyAmount", Json(1500 + 311 * d)}});
        }
      }
      loaded.householdExpenses.push_back(
          std::make_shared<const HouseholdExpense>(HouseholdExpense::fromJson(Json(JsonObject{
              {"id", Json("expense-" + std::to_string(i))},
              {"label", Json("Dépense " + std::to_string(i))},
              {"monthlyAmount", Json(4000 + 1237 * i)},
              {"monthsInYear", Json(12 - i % 4)},
              {"inDebtRatio", Json(i % 2 == 1)},
              {"details", Json(std::move(details))},
              {"createdAt", Json(std::string(kNow))},
              {"updatedAt", Json(std::string(kNow))},
          }))));
    }
    return loaded;
  }();
  return document;
}

void BM_SituationView(benchmark::State& state) {
  const AppData& document = situationDocument();
  for (auto _ : state) benchmark::DoNotOptimize(situationView(document, kToday));
  state.counters["accounts"] = static_cast<double>(document.accounts.size());
  state.counters["operations"] = static_cast<double>(document.operations.size());
  state.counters["lines"] =
      static_cast<double>(document.householdIncomes.size() + document.householdExpenses.size());
}
BENCHMARK(BM_SituationView)->Unit(benchmark::kMillisecond);

// The same document without its operations: what the situation adds to the
// one pass over the operations that gives every account's balance at today.
void BM_SituationViewWithoutOperations(benchmark::State& state) {
  static const AppData document = [] {
    AppData copy = situationDocument();
    copy.operations = {};
    return copy;
  }();
  for (auto _ : state) benchmark::DoNotOptimize(situationView(document, kToday));
}
BENCHMARK(BM_SituationViewWithoutOperations)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace calepa

#endif
