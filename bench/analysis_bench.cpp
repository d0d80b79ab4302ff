// The Analyse tab and the category commands on the large generated document
// (about 100 000 operations, 38 000 of them on the busiest account): the
// month's two blocks and a category's twelve-month detail, which keep nothing
// between requests and so cost the same after any change, and the deletion of
// the most used category through the app store as the route runs it.

#include <benchmark/benchmark.h>

#if __has_include("tools/document_generator.h")

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/ids.h"
#include "features/analysis/analysis.h"
#include "features/budgets/reconcile.h"
#include "features/commands/command.h"
#include "features/document/category_deletion.h"
#include "features/document/change.h"
#include "features/document/document.h"
#include "features/operations/operation.h"
#include "features/versions/document_version.h"
#include "storage/storage.h"
#include "tools/document_generator.h"

namespace calepa {
namespace {

constexpr std::string_view kNow = "2025-12-15T10:00:00.000Z";
constexpr std::string_view kMonth = "2025-12";

struct Large {
  std::shared_ptr<const AppData> document;
  // Versions of the document, each from the one before by one edited
  // operation of the busiest account, as after any command.
  std::vector<std::shared_ptr<const AppData>> versions;
  std::string busiest;         // the account with the most operations
  std::string topCategory;     // the category with the most operations
  std::size_t topCount = 0;    // how many operations use it
  std::string busiestExpense;  // the busiest account's most used expense category
  // The document with 10 000 expenses more filed under the top category (the
  // generator spreads its operations over many categories).
  std::shared_ptr<const AppData> crowded;
};

const Large& large() {
  static const Large built = [] {
    const AppData loaded = parseDocumentFile(bench::generateDocumentText({}), kNow);
    SequentialIdSource ids;
    const ChangeContext context{std::string(kNow), ids};
    Large large;
    large.document = std::make_shared<const AppData>(reconcileBudgetLines(loaded, context));
    std::map<std::string, std::size_t> perAccount, perCategory;
    for (const auto& operation : loaded.operations) {
      ++perAccount[std::string(operation->accountId)];
      if (operation->categoryId) ++perCategory[std::string(*operation->categoryId)];
    }
    for (const auto& [id, count] : perAccount) {
      if (large.busiest.empty() || count > perAccount[large.busiest]) large.busiest = id;
    }
    for (const auto& [id, count] : perCategory) {
      if (count > large.topCount) {
        large.topCount = count;
        large.topCategory = id;
      }
    }
    std::map<std::string, std::size_t> busiestExpenses;
    for (const auto& operation : loaded.operations) {
      if (operation->accountId == large.busiest && operation->type == OperationType::Expense &&
          operation->categoryId) {
        ++busiestExpenses[std::string(*operation->categoryId)];
      }
    }
    std::size_t most = 0;
    for (const auto& [id, count] : busiestExpenses) {
      if (count > most) {
        most = count;
        large.busiestExpense = id;
      }
    }
    AppData crowded = *large.document;
    std::size_t moved = 0;
    for (auto& operation : crowded.operations) {
      if (moved == 10000) break;
      if (operation->budgetId || operation->type != OperationType::Expense ||
          operation->categoryId == large.topCategory) {
        continue;
      }
      operation = std::make_shared<const Operation>(
          Operation::fromJson(operation->json.with("categoryId", Json(large.topCategory))));
      ++moved;
    }
    large.topCount += moved;
    large.crowded =
        std::make_shared<const AppData>(reconcileBudgetLines(std::move(crowded), context));
    large.versions.push_back(large.document);
    for (int i = 0; i < 16; ++i) {
      const AppData& last = *large.versions.back();
      AppData next = last;
      for (std::size_t k = last.operations.size() / 2 + static_cast<std::size_t>(i) * 997;; ++k) {
        const Operation& operation = *last.operations[k];
        if (operation.accountId != large.busiest) continue;
        next.operations[k] = std::make_shared<const Operation>(
            Operation::fromJson(operation.json.with("amount", Json(operation.amount + Cents{1}))));
        break;
      }
      large.versions.push_back(std::make_shared<const AppData>(std::move(next)));
    }
    return large;
  }();
  return built;
}

// The two blocks of the busiest account's month after each change, as the
// host answers: the account's sorted operations rebuilt from the version before.
void BM_AnalysisViewAfterChange(benchmark::State& state) {
  const Large& doc = large();
  auto current = std::make_unique<DocumentVersion>(doc.versions.front(), 1);
  std::size_t version = 0;
  for (auto _ : state) {
    version = (version + 1) % doc.versions.size();
    current = std::make_unique<DocumentVersion>(doc.versions[version], version + 2, *current);
    const auto operations = current->accountOperations(doc.busiest);
    benchmark::DoNotOptimize(analysisView(current->document(), *operations, kMonth, kMonth));
  }
}
BENCHMARK(BM_AnalysisViewAfterChange)->Unit(benchmark::kMillisecond);

// The same without the sorted operations: one pass over every operation.
void BM_AnalysisViewPlain(benchmark::State& state) {
  const Large& doc = large();
  for (auto _ : state) {
    benchmark::DoNotOptimize(analysisView(*doc.document, doc.busiest, kMonth, kMonth));
  }
}
BENCHMARK(BM_AnalysisViewPlain)->Unit(benchmark::kMillisecond);

// The detail of the busiest account's most used expense category after each
// change: twelve month totals and the listed month's operations.
void BM_CategoryDetailTwelveMonthsAfterChange(benchmark::State& state) {
  const Large& doc = large();
  const CategoryDetailQuery query{doc.busiest, std::string(kMonth), OperationType::Expense,
                                  doc.busiestExpense, std::string(kMonth)};
  auto current = std::make_unique<DocumentVersion>(doc.versions.front(), 1);
  std::size_t version = 0;
  for (auto _ : state) {
    version = (version + 1) % doc.versions.size();
    current = std::make_unique<DocumentVersion>(doc.versions[version], version + 2, *current);
    const auto operations = current->accountOperations(doc.busiest);
    benchmark::DoNotOptimize(categoryDetailView(current->document(), *operations, query, kMonth));
  }
}
BENCHMARK(BM_CategoryDetailTwelveMonthsAfterChange)->Unit(benchmark::kMillisecond);

// Where the store's time goes: the cascade alone, then the command with the
// budget lines settled by the plain reconciliation (no index).
void BM_DeleteCategoryCascade(benchmark::State& state) {
  const Large& doc = large();
  SequentialIdSource ids;
  const ChangeContext context{std::string(kNow), ids};
  for (auto _ : state) {
    benchmark::DoNotOptimize(deleteCategory(*doc.crowded, doc.topCategory, context));
  }
}
BENCHMARK(BM_DeleteCategoryCascade)->Unit(benchmark::kMillisecond);

void BM_DeleteCategoryCommand(benchmark::State& state) {
  const Large& doc = large();
  SequentialIdSource ids;
  const ChangeContext context{std::string(kNow), ids};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        applyCommand(*doc.crowded, DeleteCategoryCommand{doc.topCategory}, context));
  }
}
BENCHMARK(BM_DeleteCategoryCommand)->Unit(benchmark::kMillisecond);

class NoDialogs final : public FileDialogs {
 public:
  std::optional<std::string> open(const std::string&, const std::string&,
                                  const std::vector<std::string>&) override {
    return std::nullopt;
  }
  std::optional<std::string> save(const std::string&, const std::string&, const std::string&,
                                  const std::vector<std::string>&) override {
    return std::nullopt;
  }
};

// deleteCategory of the most used category, as the store runs it: applied,
// settled, made current with its undo step, queued for saving. Undoing it
// between two runs is not counted.
void BM_DeleteCategoryThroughStore(benchmark::State& state) {
  const Large& doc = large();
  char pattern[] = "/tmp/calepa-bench-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  NoDialogs dialogs;
  SystemClock clock;
  auto storage = std::move(Storage::open(dir / "data", dialogs, clock).value());
  AppStore& app = storage->appStore();
  app.update([&](const AppData&) { return *doc.crowded; });
  app.flush();
  SequentialIdSource ids;
  const ChangeContext context{std::string(kNow), ids};
  for (auto _ : state) {
    const CommandResult result = app.execute(DeleteCategoryCommand{doc.topCategory}, context);
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    app.undo();
    app.flush();
    state.ResumeTiming();
  }
  state.counters["operations"] = static_cast<double>(doc.topCount);
  storage.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DeleteCategoryThroughStore)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
}  // namespace calepa

#endif
