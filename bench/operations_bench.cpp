// Benchmarks of the operations of an account on the large generated document:
// label and category suggestions while typing, the budget-line reconciliation
// that follows one change, and the balances of the busiest account.

#include <benchmark/benchmark.h>

#if __has_include("tools/document_generator.h")

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ids.h"
#include "features/budgets/budget.h"
#include "features/budgets/operation_changes.h"
#include "features/budgets/reconcile.h"
#include "features/document/change.h"
#include "features/document/document.h"
#include "features/operations/balances.h"
#include "features/operations/operations_ops.h"
#include "features/operations/suggestions.h"
#include "tools/document_generator.h"

namespace calepa {
namespace {

constexpr std::string_view kNow = "2026-06-15T10:00:00.000Z";

// The large document, with its budget lines already reconciled, built once.
const AppData& largeDocument() {
  static const AppData document = [] {
    AppData loaded = parseDocumentFile(bench::generateDocumentText({}), kNow);
    SequentialIdSource ids;
    return reconcileBudgetLines(loaded, ChangeContext{std::string(kNow), ids});
  }();
  return document;
}

// The large document with its everyday spending spread evenly over the
// current accounts, as the generator made it before one account was made the
// busiest: the reconciliation figures stay comparable from one version to
// the next.
const AppData& evenDocument() {
  static const AppData document = [] {
    AppData loaded = parseDocumentFile(bench::generateDocumentText({.busiestShare = 0.0}), kNow);
    SequentialIdSource ids;
    return reconcileBudgetLines(loaded, ChangeContext{std::string(kNow), ids});
  }();
  return document;
}

// The same document where almost every label is distinct ("Carrefour Market
// 12345"), the worst case for a prefix that matches many labels.
const AppData& distinctLabelsDocument() {
  static const AppData document = [] {
    AppData copy = largeDocument();
    for (std::size_t i = 0; i < copy.operations.size(); ++i) {
      const Operation& operation = *copy.operations[i];
      copy.operations[i] =
          std::make_shared<const Operation>(Operation::fromJson(operation.json.with(
              "label", Json(std::string(operation.label) + " " + std::to_string(i)))));
    }
    return copy;
  }();
  return document;
}

const Account& busiestAccount(const AppData& document) {
  std::map<std::string_view, std::size_t> counts;
  for (const auto& operation : document.operations) ++counts[operation->accountId];
  const Account* busiest = document.accounts.front().get();
  for (const auto& account : document.accounts) {
    if (counts[account->id] > counts[busiest->id]) busiest = account.get();
  }
  return *busiest;
}

// The operations of the large document, shared as the host shares them with
// its index.
std::shared_ptr<const RecordList<Operation>> largeOperations() {
  static const auto operations =
      std::make_shared<const RecordList<Operation>>(largeDocument().operations);
  return operations;
}

void BM_SuggestionIndexBuild(benchmark::State& state) {
  const auto operations = largeOperations();
  for (auto _ : state) {
    SuggestionIndex index(operations);
    benchmark::DoNotOptimize(index);
  }
  state.counters["operations"] = static_cast<double>(operations->size());
}
BENCHMARK(BM_SuggestionIndexBuild)->Unit(benchmark::kMillisecond);

// The index of the next version of the document, advanced from the index of
// the large document: what the first keystroke after a change waits for.
void advanceIndex(benchmark::State& state, const RecordList<Operation>& next) {
  const SuggestionIndex previous(largeOperations());
  const auto operations = std::make_shared<const RecordList<Operation>>(next);
  std::size_t read = 0;
  for (auto _ : state) {
    SuggestionIndex index(previous, operations);
    read = index.recordsRead();
    benchmark::DoNotOptimize(index);
  }
  state.counters["read"] = static_cast<double>(read);
}

// One expense appended, as entering an operation does.
void BM_SuggestionIndexAdvanceOneAdded(benchmark::State& state) {
  RecordList<Operation> next = largeDocument().operations;
  SequentialIdSource ids;
  next.push_back(std::make_shared<const Operation>(
      newOperation({.accountId = std::string(next.back()->accountId),
                    .date = "2026-06-15",
                    .label = "Boulangerie du Marché",
                    .type = OperationType::Expense,
                    .amount = Cents{250}},
                   ChangeContext{std::string(kNow), ids})));
  advanceIndex(state, next);
}
BENCHMARK(BM_SuggestionIndexAdvanceOneAdded)->Unit(benchmark::kMillisecond);

// One operation deleted in the middle of the list.
void BM_SuggestionIndexAdvanceOneDeleted(benchmark::State& state) {
  RecordList<Operation> next = largeDocument().operations;
  next.erase(next.begin() + static_cast<std::ptrdiff_t>(next.size() / 2));
  advanceIndex(state, next);
}
BENCHMARK(BM_SuggestionIndexAdvanceOneDeleted)->Unit(benchmark::kMillisecond);

// One keystroke after another while "Carrefour" is typed.
void labelsWhileTyping(benchmark::State& state, const AppData& document) {
  const SuggestionIndex index(document.operations);
  const std::string word = "Carrefour";
  std::size_t length = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.labels(std::string_view(word).substr(0, length)));
    length = length % word.size() + 1;
  }
}
void BM_LabelSuggestionsIndexed(benchmark::State& state) {
  labelsWhileTyping(state, largeDocument());
}
BENCHMARK(BM_LabelSuggestionsIndexed)->Unit(benchmark::kMicrosecond);
void BM_LabelSuggestionsIndexedDistinctLabels(benchmark::State& state) {
  labelsWhileTyping(state, distinctLabelsDocument());
}
BENCHMARK(BM_LabelSuggestionsIndexedDistinctLabels)->Unit(benchmark::kMicrosecond);

void BM_SuggestCategoryIndexed(benchmark::State& state) {
  const AppData& document = largeDocument();
  const SuggestionIndex index(document.operations);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        index.category(document.categories, "carrefour market", OperationType::Expense));
  }
}
BENCHMARK(BM_SuggestCategoryIndexed)->Unit(benchmark::kMicrosecond);

// The scanning forms, for comparison: what one keystroke would cost without
// the index.
void BM_LabelSuggestionsScan(benchmark::State& state) {
  const AppData& document = largeDocument();
  for (auto _ : state) benchmark::DoNotOptimize(labelSuggestions(document.operations, "carr"));
}
BENCHMARK(BM_LabelSuggestionsScan)->Unit(benchmark::kMillisecond);

// One expense entered in a budgeted category of the month of a budget line:
// upsertOperation appends it and reconciles every line.
void BM_UpsertOperationWithReconcile(benchmark::State& state) {
  const AppData& document = evenDocument();
  const Operation* line = nullptr;
  for (auto it = document.operations.rbegin(); it != document.operations.rend() && !line; ++it) {
    if ((*it)->budgetId) line = it->get();
  }
  SequentialIdSource ids;
  const ChangeContext context{std::string(kNow), ids};
  const Operation expense = newOperation({.accountId = std::string(line->accountId),
                                          .date = std::string(line->date),
                                          .label = "Marché",
                                          .categoryId = std::string(*line->categoryId),
                                          .type = OperationType::Expense,
                                          .amount = Cents{1234}},
                                         context);
  for (auto _ : state) benchmark::DoNotOptimize(upsertOperation(document, expense, context));
}
BENCHMARK(BM_UpsertOperationWithReconcile)->Unit(benchmark::kMillisecond);

// The large document with one more expense in the category and month of a
// budget line, not yet reconciled, and that expense.
struct OneChange {
  AppData before;
  AppData after;
};
const OneChange& oneExpenseAdded() {
  static const OneChange change = [] {
    const AppData& document = evenDocument();
    const Operation* line = nullptr;
    for (auto it = document.operations.rbegin(); it != document.operations.rend() && !line; ++it) {
      if ((*it)->budgetId) line = it->get();
    }
    SequentialIdSource ids;
    const ChangeContext context{std::string(kNow), ids};
    AppData after = document;
    after.operations.push_back(std::make_shared<const Operation>(
        newOperation({.accountId = std::string(line->accountId),
                      .date = std::string(line->date),
                      .label = "Marché",
                      .categoryId = std::string(*line->categoryId),
                      .type = OperationType::Expense,
                      .amount = Cents{1234}},
                     context)));
    return OneChange{document, std::move(after)};
  }();
  return change;
}

// Reconciling the document after that change, the document being handed over
// as the commands hand theirs. Only the call is timed: copying the document
// before it and freeing the result after it are not.
template <typename Reconcile, typename After>
void reconcileOneChange(benchmark::State& state, Reconcile reconcile, After after) {
  const OneChange& change = oneExpenseAdded();
  for (auto _ : state) {
    AppData input = change.after;
    const auto start = std::chrono::steady_clock::now();
    AppData result = reconcile(std::move(input));
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    benchmark::DoNotOptimize(result);
    after();
  }
}

void BM_ReconcileOneChangeScanning(benchmark::State& state) {
  SequentialIdSource ids;
  const ChangeContext context{std::string(kNow), ids};
  reconcileOneChange(
      state, [&](AppData document) { return reconcileBudgetLines(std::move(document), context); },
      [] {});
}
BENCHMARK(BM_ReconcileOneChangeScanning)->Unit(benchmark::kMillisecond)->UseManualTime();

// Through the index of the document before the change, brought back to it
// after every round.
void BM_ReconcileOneChangeIndexed(benchmark::State& state) {
  SequentialIdSource ids;
  const ChangeContext context{std::string(kNow), ids};
  const OneChange& change = oneExpenseAdded();
  BudgetLineIndex index(change.before);
  reconcileOneChange(
      state, [&](AppData document) { return index.reconcile(std::move(document), context); },
      [&] { index.advance(change.before); });
  index.advance(change.after);
  state.counters["read"] = static_cast<double>(index.lastRead());
}
BENCHMARK(BM_ReconcileOneChangeIndexed)->Unit(benchmark::kMillisecond)->UseManualTime();

// The whole command, as the app store runs it with the index of its document.
void BM_UpsertOperationIndexed(benchmark::State& state) {
  const OneChange& change = oneExpenseAdded();
  SequentialIdSource ids;
  const ChangeContext context{std::string(kNow), ids};
  const Operation& expense = *change.after.operations.back();
  BudgetLineIndex index(change.before);
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.reconcile(*withOperation(change.before, expense), context));
    state.PauseTiming();
    index.advance(change.before);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UpsertOperationIndexed)->Unit(benchmark::kMillisecond);

void BM_ReconcileUnchanged(benchmark::State& state) {
  const AppData& document = evenDocument();
  SequentialIdSource ids;
  const ChangeContext context{std::string(kNow), ids};
  for (auto _ : state) benchmark::DoNotOptimize(reconcileBudgetLines(document, context));
  state.counters["budgets"] = static_cast<double>(document.budgets.size());
}
BENCHMARK(BM_ReconcileUnchanged)->Unit(benchmark::kMillisecond);

void BM_BalanceAtBusiestAccount(benchmark::State& state) {
  const AppData& document = largeDocument();
  const Account& account = busiestAccount(document);
  for (auto _ : state)
    benchmark::DoNotOptimize(balanceAt(account, document.operations, "2026-06-15"));
  state.counters["accountOperations"] = static_cast<double>(
      std::count_if(document.operations.begin(), document.operations.end(),
                    [&](const auto& operation) { return operation->accountId == account.id; }));
}
BENCHMARK(BM_BalanceAtBusiestAccount)->Unit(benchmark::kMicrosecond);

void BM_FinalBalanceAndUpcomingBusiestAccount(benchmark::State& state) {
  const AppData& document = largeDocument();
  const Account& account = busiestAccount(document);
  for (auto _ : state) {
    benchmark::DoNotOptimize(finalBalance(account, document.operations));
    benchmark::DoNotOptimize(upcomingTotal(document.operations, account.id, "2026-06-15"));
  }
}
BENCHMARK(BM_FinalBalanceAndUpcomingBusiestAccount)->Unit(benchmark::kMicrosecond);

// The operations list of the busiest account: its operations sorted with their
// running balances.
void BM_RunningBalancesBusiestAccount(benchmark::State& state) {
  const AppData& document = largeDocument();
  const Account& account = busiestAccount(document);
  RecordList<Operation> own;
  for (const auto& operation : document.operations) {
    if (operation->accountId == account.id) own.push_back(operation);
  }
  for (auto _ : state) benchmark::DoNotOptimize(runningBalances(account.initialBalance, own));
}
BENCHMARK(BM_RunningBalancesBusiestAccount)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace calepa

#endif
