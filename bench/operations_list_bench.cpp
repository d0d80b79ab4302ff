// The account screen's views on the large generated document (about 100 000
// operations, 38 000 of them on "Compte joint", the busiest account): the
// operations list after a change of the document, when nothing changed, when
// only more rows are asked for, with a search, the month calendar, the
// account screen's header, and the label suggestions of one keystroke.
//
// A change is played by a series of versions of the document, each one command
// after the other: each call meets a version the cache has not seen, as after
// any command.

#include <benchmark/benchmark.h>

#if __has_include("tools/document_generator.h")

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/ids.h"
#include "core/json.h"
#include "features/accounts/account.h"
#include "features/budgets/operation_changes.h"
#include "features/budgets/reconcile.h"
#include "features/document/change.h"
#include "features/document/document.h"
#include "features/operations/calendar_view.h"
#include "features/operations/operations_list.h"
#include "features/operations/operations_ops.h"
#include "features/operations/suggestions.h"
#include "features/versions/document_version.h"
#include "screens/account/account_screen_view.h"
#include "tools/document_generator.h"

namespace calepa {
namespace {

constexpr std::string_view kNow = "2025-12-15T10:00:00.000Z";
constexpr std::string_view kToday = "2025-12-15";
constexpr std::string_view kMonth = "2025-12";

// Versions of the large document with their budget lines reconciled, each
// from the one before by one command: an operation of the busiest account
// edited in place and one added to it, as upsertOperation leaves them.
struct Documents {
  std::vector<std::shared_ptr<const AppData>> versions;
  // From the first version: one of the latest 200 operations of the busiest
  // account pointed or unpointed, one after the other.
  std::vector<std::shared_ptr<const AppData>> pointed;
  std::string busiest;  // the id of the account with the most operations
};

const Documents& documents() {
  static const Documents built = [] {
    const AppData loaded = parseDocumentFile(bench::generateDocumentText({}), kNow);
    SequentialIdSource ids;
    const ChangeContext context{std::string(kNow), ids};
    Documents documents;
    documents.versions.push_back(
        std::make_shared<const AppData>(reconcileBudgetLines(loaded, context)));
    std::size_t most = 0;
    for (const auto& account : loaded.accounts) {
      std::size_t count = 0;
      for (const auto& operation : loaded.operations) count += operation->accountId == account->id;
      if (count > most) {
        most = count;
        documents.busiest = std::string(account->id);
      }
    }
    for (int i = 0; i < 16; ++i) {
      const AppData& last = *documents.versions.back();
      const Operation* edited = nullptr;
      for (std::size_t k = last.operations.size() / 2 + static_cast<std::size_t>(i) * 997;
           edited == nullptr; ++k) {
        if (last.operations[k]->accountId == documents.busiest) edited = last.operations[k].get();
      }
      OperationPatch patch;
      patch.amount = edited->amount + Cents{1};
      AppData next = upsertOperation(last, patchOperation(*edited, patch, context), context);
      NewOperation added;
      added.accountId = documents.busiest;
      added.date = "2025-12-1" + std::to_string(i % 10);
      added.label = "Boulangerie Paul";
      added.amount = Cents{450};
      next = upsertOperation(next, newOperation(added, context), context);
      documents.versions.push_back(std::make_shared<const AppData>(std::move(next)));
    }
    std::vector<const Operation*> recent;
    for (const auto& operation : documents.versions.front()->operations) {
      if (operation->accountId == documents.busiest && operation->date <= kToday) {
        recent.push_back(operation.get());
      }
    }
    std::sort(recent.begin(), recent.end(),
              [](const Operation* a, const Operation* b) { return a->date > b->date; });
    documents.pointed.push_back(documents.versions.front());
    for (std::size_t i = 0; i < 16 && i * 13 < recent.size(); ++i) {
      OperationPatch patch;
      const std::string id(recent[i * 13]->id);
      const AppData& last = *documents.pointed.back();
      const Operation* current = nullptr;
      for (const auto& operation : last.operations) {
        if (operation->id == id) current = operation.get();
      }
      patch.checked = !current->checked;
      documents.pointed.push_back(std::make_shared<const AppData>(
          upsertOperation(last, patchOperation(*current, patch, context), context)));
    }
    return documents;
  }();
  return built;
}

// The versions as the app store makes them: each one from the one before,
// carrying what that one built.
class Versions {
 public:
  explicit Versions(const Documents& docs, bool pointing = false)
      : series_(pointing ? docs.pointed : docs.versions),
        current_(std::make_unique<DocumentVersion>(series_.front(), 1)) {}
  // The next document of the series, as a new version.
  DocumentVersion& next() {
    index_ = (index_ + 1) % series_.size();
    current_ = std::make_unique<DocumentVersion>(series_[index_], ++revision_, *current_);
    return *current_;
  }
  DocumentVersion& current() { return *current_; }

 private:
  const std::vector<std::shared_ptr<const AppData>>& series_;
  std::unique_ptr<DocumentVersion> current_;
  std::size_t index_ = 0;
  std::uint64_t revision_ = 1;
};

OperationsListQuery listQuery(std::string search = {}) {
  OperationsListQuery query;
  query.accountId = documents().busiest;
  query.month = std::string(kMonth);
  query.filters.search = std::move(search);
  return query;
}

// After each command, as the host asks: the account's sorted operations are
// rebuilt from those of the version before.
void BM_OperationsListAfterChange(benchmark::State& state) {
  Versions versions(documents());
  const OperationsListQuery query = listQuery(state.range(0) == 0 ? "" : "carrefour");
  for (auto _ : state) benchmark::DoNotOptimize(versions.next().operationsList(query, kToday));
}
BENCHMARK(BM_OperationsListAfterChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same with 3 000 and 6 000 rows held, as the page asks once the user
// scrolled back, and the answer's text: what pointing one row costs the host
// besides the command itself, after an edit and an addition (/x/x/0) or
// after pointing one row (/x/x/1). /x/1/x: the page sends the stamp of the
// view it holds, and the answer leaves out the rows it holds unchanged.
void BM_OperationsListManyRowsAfterChange(benchmark::State& state) {
  Versions versions(documents(), state.range(2) == 1);
  OperationsListQuery query = listQuery();
  query.count = static_cast<std::size_t>(state.range(0));
  ListViewMemory memory;
  const bool patched = state.range(1) == 1;
  std::uint64_t since = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::optional<Json> view =
        patched ? versions.next().operationsList(query, kToday, &memory, since)
                : versions.next().operationsList(query, kToday);
    if (patched) since = static_cast<std::uint64_t>(view->find("stamp")->asNumber());
    const std::string text = writeJson(*view);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OperationsListManyRowsAfterChange)
    ->ArgsProduct({{3000, 6000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A document never seen, with no earlier version to build on (the first
// request after start-up or after a file is opened).
void BM_OperationsListFirstTime(benchmark::State& state) {
  const Documents& docs = documents();
  const OperationsListQuery query = listQuery();
  for (auto _ : state) {
    const DocumentVersion version(docs.versions.front(), 1);
    benchmark::DoNotOptimize(version.operationsList(query, kToday));
  }
}
BENCHMARK(BM_OperationsListFirstTime)->Unit(benchmark::kMillisecond);

void BM_OperationsListUnchanged(benchmark::State& state) {
  const DocumentVersion version(documents().versions.front(), 1);
  const OperationsListQuery query = listQuery();
  version.operationsList(query, kToday);
  for (auto _ : state) benchmark::DoNotOptimize(version.operationsList(query, kToday));
}
BENCHMARK(BM_OperationsListUnchanged)->Unit(benchmark::kMicrosecond);

// Scrolling back: 50 more rows each time, on the same document and filters.
void BM_OperationsListMoreRows(benchmark::State& state) {
  const DocumentVersion version(documents().versions.front(), 1);
  OperationsListQuery query = listQuery();
  version.operationsList(query, kToday);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    query.count = flip ? 100 : 50;
    benchmark::DoNotOptimize(version.operationsList(query, kToday));
  }
}
BENCHMARK(BM_OperationsListMoreRows)->Unit(benchmark::kMicrosecond);

void BM_OperationsCalendarAfterChange(benchmark::State& state) {
  const Documents& docs = documents();
  Versions versions(docs);
  const CalendarQuery query{docs.busiest, std::string(kMonth), {}};
  for (auto _ : state) {
    const DocumentVersion& version = versions.next();
    const auto operations = version.accountOperations(query.accountId);
    benchmark::DoNotOptimize(
        operationsCalendarView(version.document(), *operations, query, kToday));
  }
}
BENCHMARK(BM_OperationsCalendarAfterChange)->Unit(benchmark::kMillisecond);

// The header, tabs and choices of the account screen after each command.
void BM_AccountScreenAfterChange(benchmark::State& state) {
  const Documents& docs = documents();
  Versions versions(docs);
  for (auto _ : state) {
    const DocumentVersion& version = versions.next();
    const auto operations = version.accountOperations(docs.busiest);
    benchmark::DoNotOptimize(
        accountScreenView(version.document(), docs.busiest, kToday, operations.get()));
  }
}
BENCHMARK(BM_AccountScreenAfterChange)->Unit(benchmark::kMillisecond);

// One keystroke: the index is built once per document version.
void BM_LabelSuggestionsKeystroke(benchmark::State& state) {
  const SuggestionIndex index(documents().versions.front()->operations);
  const std::string typed[] = {"c", "ca", "car", "carr", "carrefour m"};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(index.labels(typed[i++ % 5]));
}
BENCHMARK(BM_LabelSuggestionsKeystroke)->Unit(benchmark::kMicrosecond);

// The first keystroke after a change also builds the index of the new
// version, from the index of the version before.
void BM_LabelSuggestionsFirstKeystroke(benchmark::State& state) {
  Versions versions(documents());
  versions.current().suggestions();
  for (auto _ : state) benchmark::DoNotOptimize(versions.next().suggestions()->labels("car"));
}
BENCHMARK(BM_LabelSuggestionsFirstKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace calepa

#endif
