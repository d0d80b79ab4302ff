// The month plan on the large generated document: adding the plan of the
// busiest current account (30 recurring operations, 20 budgets) to a month as
// the store runs it (applied, reconciled, made current with its undo step,
// queued for saving), and the Budgets tab's view model of that account.

#include <benchmark/benchmark.h>

#if __has_include("tools/document_generator.h")

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/ids.h"
#include "features/accounts/account.h"
#include "features/budgets/budget.h"
#include "features/budgets/reconcile.h"
#include "features/categories/catalogue.h"
#include "features/commands/command.h"
#include "features/document/document.h"
#include "features/operations/operation.h"
#include "features/recurring/recurring.h"
#include "features/versions/document_version.h"
#include "screens/account/budgets_tab_view.h"
#include "storage/files.h"
#include "storage/storage.h"
#include "tools/document_generator.h"

namespace calepa {
namespace {

// Times the command that adds a month's planned operations, through a store on disk and as a bare
// function call, then the view that shows the same account's budgets. All four benchmarks start
// from one shared document, built on first use, and find its planned account by the same search.
// The store benchmark lets its document grow and the last one edits an operation per round, while
// the other two leave their input unchanged.
constexpr std::string_view kNow = "2026-06-15T10:00:00.000Z";

// Takes the first match in document order and returns a copy of its id, or an empty string when no
// account matches. isRecord is tested first, so accountTypeOf is called only on accounts that pass
// it.
std::string firstCurrentAccount(const AppData& document) {
  for (const auto& account : document.accounts) {
    if (account->isRecord() && accountTypeOf(*account) == AccountType::Checking) {
      return std::string(account->id);
    }
  }
  return {};
}

// The generated document, whose first current account is given a plan of 30
// recurring operations (a few of them standing transfers) and 20 budgets.
const AppData& plannedDocument() {
  static const AppData document = [] {
    AppData loaded = parseDocumentFile(bench::generateDocumentText({}), kNow);
    const std::string accountId = firstCurrentAccount(loaded);
    // Stays empty when there is no savings account, and then no item below becomes a transfer.
    std::string savingsId;
    for (const auto& account : loaded.accounts) {
      if (account->isRecord() && accountTypeOf(*account) == AccountType::Savings) {
        savingsId = std::string(account->id);
        break;
      }
    }
    // The account's own recurring items and budgets go first, so that its plan holds just the ones
    // added below.
    erase_if(loaded.recurringOperations,
             [&](const auto& item) { return item->accountId == accountId; });
    erase_if(loaded.budgets, [&](const auto& item) { return item->accountId == accountId; });
    for (int i = 0; i < 30; ++i) {
      JsonObject item{{"id", Json("plan-recurring-" + std::to_string(i))},
                      {"accountId", Json(accountId)},
                      {"label", Json("Échéance " + std::to_string(i))}};
      if (i % 10 == 0 && !savingsId.empty()) {
        item.emplace_back("categoryId", Json(kInternalTransferCategoryId));
        item.emplace_back("destinationAccountId", Json(savingsId));
      }
      // Items 0, 6, 12, 18 and 24 are income, the other 25 expenses. Amounts run from 1000 to 4973
      // and days from 1 to 30, so every day exists in July, the month the benchmarks fill.
      item.emplace_back("type", Json(i % 6 == 0 ? "income" : "expense"));
      item.emplace_back("amount", Json(1000 + 137 * i));
      item.emplace_back("dayOfMonth", Json(1 + i));
      item.emplace_back("active", Json(true));
      loaded.recurringOperations.push_back(std::make_shared<const RecurringOperation>(
          RecurringOperation::fromJson(Json(std::move(item)))));
    }
    int budgets = 0;
    // Gives one budget to each of the first 20 expense categories, or fewer if the document has
    // fewer. The counter moves only when a budget is added, so ids run without gaps from
    // plan-budget-0.
    for (const auto& category : loaded.categories) {
      if (budgets == 20) break;
      if (category->type != "expense") continue;
      loaded.budgets.push_back(std::make_shared<const Budget>(
          Budget::fromJson(Json(JsonObject{{"id", Json("plan-budget-" + std::to_string(budgets++))},
                                           {"accountId", Json(accountId)},
                                           {"categoryId", Json(category->id)},
                                           {"amount", Json(30000)},
                                           {"active", Json(true)}}))));
    }
    SequentialIdSource ids;
    // Settles the budget lines once, here, so the benchmarks do not start from a plan that still
    // needs it.
    return reconcileBudgetLines(loaded, ChangeContext{std::string(kNow), ids});
  }();
  return document;
}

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

// Each press adds a full set of about 50 operations; the document grows by
// that much per iteration, as it would if the user kept pressing.
void BM_AddPlanToMonthThroughStore(benchmark::State& state) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/calepa-bench-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  NoDialogs dialogs;
  SystemClock clock;
  auto storage = std::move(Storage::open(dir / "data", dialogs, clock).value());
  AppStore& app = storage->appStore();
  const AppData& planned = plannedDocument();
  // Replaces the new store's document with the planned one, then flushes so that this first large
  // save is not left pending when timing starts.
  app.update([&](const AppData&) { return planned; });
  app.flush();
  const std::string accountId = firstCurrentAccount(planned);
  SequentialIdSource ids;
  const ChangeContext context{std::string(kNow), ids};
  for (auto _ : state) {
    benchmark::DoNotOptimize(app.execute(AddPlanToMonthCommand{accountId, "2026-07"}, context));
  }
  app.flush();
  state.counters["operations"] = static_cast<double>(planned.operations.size());
  // Ends the storage before its directory is deleted; app refers into it and must not be used past
  // this point.
  storage.reset();
  std::filesystem::remove_all(dir);
}
// The count is fixed because each press makes the document larger: a count chosen by the library
// would change the average size, and so the time measured.
BENCHMARK(BM_AddPlanToMonthThroughStore)->Unit(benchmark::kMillisecond)->Iterations(100);

// The command alone, without the store's carried index: reconciliation reads
// every operation.
void BM_AddPlanToMonthCommand(benchmark::State& state) {
  const AppData& planned = plannedDocument();
  const std::string accountId = firstCurrentAccount(planned);
  SequentialIdSource ids;
  const ChangeContext context{std::string(kNow), ids};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        applyCommand(planned, AddPlanToMonthCommand{accountId, "2026-07"}, context));
  }
}
BENCHMARK(BM_AddPlanToMonthCommand)->Unit(benchmark::kMillisecond);

void BM_BudgetsTabView(benchmark::State& state) {
  const AppData& planned = plannedDocument();
  const std::string accountId = firstCurrentAccount(planned);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        budgetsTabView(planned, accountId, "2026-06-15", "2026-06", "2026-07"));
  }
  state.counters["operations"] = static_cast<double>(planned.operations.size());
}
BENCHMARK(BM_BudgetsTabView)->Unit(benchmark::kMillisecond);

// The tab of the version after each change (one operation of another account
// changed), reading the account's ledger, advanced from the version before.
void BM_BudgetsTabViewOfVersionAfterChange(benchmark::State& state) {
  const AppData& planned = plannedDocument();
  const std::string accountId = firstCurrentAccount(planned);
  // Position of the first operation outside the planned account. Each round replaces that
  // operation in place, so the position holds throughout.
  std::size_t other = 0;
  while (planned.operations[other]->accountId == accountId) ++other;
  auto version = std::make_unique<DocumentVersion>(std::make_shared<const AppData>(planned), 1);
  // Called for its effect: the first version's ledger exists before timing, so the first round can
  // advance it like the later ones.
  version->accountOperations(accountId);
  std::uint64_t revision = 1;
  for (auto _ : state) {
    AppData next = version->document();
    const Operation& changed = *next.operations[other];
    // The amount rises by one cent a round, so no version equals the one before.
    next.operations.set(other, std::make_shared<const Operation>(Operation::fromJson(
                                   changed.json.with("amount", Json(changed.amount + Cents{1})))));
    // The old version is read while the new one is built, and released only by the assignment.
    version = std::make_unique<DocumentVersion>(std::make_shared<const AppData>(std::move(next)),
                                                ++revision, *version);
    benchmark::DoNotOptimize(
        budgetsTabView(*version, accountId, "2026-06-15", "2026-06", "2026-07"));
  }
}
BENCHMARK(BM_BudgetsTabViewOfVersionAfterChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace calepa

#endif
