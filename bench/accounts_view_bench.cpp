// The accounts screen's view model on a large document: every card's balance
// at today and upcoming total, and a search that reads every operation's
// label. The document is the file named by CALEPA_BENCH_DOCUMENT (write it
// with bench/tools/generate_document: about 100 000 operations on 8
// accounts), else 100 000 operations spread over 8 accounts built here.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "features/accounts/account.h"
#include "features/document/document.h"
#include "features/operations/operation.h"
#include "screens/accounts/accounts_view.h"

namespace calepa {
namespace {

constexpr std::string_view kNow = "2026-06-15T10:00:00.000Z";
constexpr std::string_view kToday = "2026-06-15";

const AppData& largeDocument() {
  static const AppData document = [] {
    if (const char* path = std::getenv("CALEPA_BENCH_DOCUMENT")) {
      std::ifstream in(path, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      return parseDocumentFile(text, kNow);
    }
    AppData built = defaultDocument(kNow);
    for (int a = 0; a < 8; ++a) {
      built.accounts.push_back(std::make_shared<const Account>(Account::fromJson(Json(JsonObject{
          {"id", Json("account-" + std::to_string(a))},
          {"name", Json("Compte " + std::to_string(a))},
          {"bankId", Json("lcl")},
          {"accountType", Json(a < 5 ? "checking" : "savings")},
          {"initialBalance", Json(100000)},
      }))));
    }
    for (int i = 0; i < 100000; ++i) {
      const int month = i % 12 + 1;
      built.operations.push_back(
          std::make_shared<const Operation>(Operation::fromJson(Json(JsonObject{
              {"id", Json("operation-" + std::to_string(i))},
              {"accountId", Json("account-" + std::to_string(i % 8))},
              {"date", Json(std::to_string(2017 + i % 10) + (month < 10 ? "-0" : "-") +
                            std::to_string(month) + "-15")},
              {"label", Json("Opération numéro " + std::to_string(i))},
              {"type", Json(i % 5 == 0 ? "income" : "expense")},
              {"amount", Json(1000 + i % 50000)},
          }))));
    }
    return built;
  }();
  return document;
}

void countRecords(benchmark::State& state, const AppData& document) {
  state.counters["accounts"] = static_cast<double>(document.accounts.size());
  state.counters["operations"] = static_cast<double>(document.operations.size());
}

void BM_AccountsView(benchmark::State& state) {
  const AppData& document = largeDocument();
  for (auto _ : state) benchmark::DoNotOptimize(accountsView(document, kToday, ""));
  countRecords(state, document);
}
BENCHMARK(BM_AccountsView)->Unit(benchmark::kMillisecond);

// A query that no account field holds: every operation's label is read.
void BM_AccountsViewSearchingLabels(benchmark::State& state) {
  const AppData& document = largeDocument();
  for (auto _ : state) benchmark::DoNotOptimize(accountsView(document, kToday, "zzz introuvable"));
  countRecords(state, document);
}
BENCHMARK(BM_AccountsViewSearchingLabels)->Unit(benchmark::kMillisecond);

void BM_AccountDialogView(benchmark::State& state) {
  const AppData& document = largeDocument();
  for (auto _ : state) benchmark::DoNotOptimize(accountDialogView(document, ""));
}
BENCHMARK(BM_AccountDialogView)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace calepa
