/*
 * Answers queries about one fixed document and avoids rebuilding what an earlier version had
 * worked out. A new version takes over its predecessor's ledgers, suggestion index and filtered
 * rows, each paired with the document it was built on. When one is asked for and that document is
 * not the current one, it is advanced using the difference between the two, then stored again.
 * This carried state is used under the mutex, while slow filtering runs outside it. The budget
 * line index follows a separate scheme: one owner at a time, with a flag telling whether it must
 * be advanced before use.
 */
#include "features/versions/document_version.h"

#include <algorithm>
#include <utility>

#include "features/budgets/budget_line.h"

namespace calepa {

std::optional<Json> operationsListView(const AppData& document, const OperationsListQuery& query,
                                       std::string_view today) {
  return operationsListView(document, query, today, budgetLineView());
}

// What was built for this version or carried from an earlier one; each entry
// keeps the document it was built on alive, to be advanced from.
struct DocumentVersion::Carried {
  struct Ledger {
    std::shared_ptr<const AppData> document;
    std::shared_ptr<const AccountOperations> operations;
  };
  std::vector<Ledger> ledgers;  // one per account id asked about

  // Null until suggestions() first runs in this version or one it carries from. The document and
  // the index are set together.
  std::shared_ptr<const AppData> suggestionsDocument;
  std::shared_ptr<const SuggestionIndex> suggestions;

  struct Rows {
    std::shared_ptr<const AppData> document;
    OperationsListQuery query;  // without count and shown month
    std::shared_ptr<const ListRows> rows;
  };
  std::optional<Rows> rows;

  // The latest difference found, and the earlier document it was found from.
  std::shared_ptr<const AppData> differenceFrom;
  ListDifference difference;
};

DocumentVersion::DocumentVersion(std::shared_ptr<const AppData> document, std::uint64_t revision)
    : document_(std::move(document)), revision_(revision), carried_(std::make_unique<Carried>()) {}

// Copies shared pointers, not the data behind them, so this is cheap and the previous version can
// go on answering. Nothing is advanced until it is asked for.
DocumentVersion::DocumentVersion(std::shared_ptr<const AppData> document, std::uint64_t revision,
                                 DocumentVersion& previous)
    : DocumentVersion(std::move(document), revision) {
  {
    std::lock_guard lock(previous.mutex_);
    carried_->ledgers = previous.carried_->ledgers;
    carried_->suggestionsDocument = previous.carried_->suggestionsDocument;
    carried_->suggestions = previous.carried_->suggestions;
    carried_->rows = previous.carried_->rows;
  }
  // Moved, not copied: the previous version is left without an index and would build a new one if
  // asked.
  budgetLines_ = std::move(previous.budgetLines_);
  budgetLinesBehind_ = true;
}

// Defaulted here because Carried is complete only in this file, and deleting it needs the full
// type.
DocumentVersion::~DocumentVersion() = default;

// Keeps one difference, so ledgers and suggestions advanced from the same document share the work.
// It takes no lock: both callers already hold the mutex. The reference is overwritten by the next
// call with another document, so it must not be kept.
const ListDifference& DocumentVersion::differenceFrom(
    const std::shared_ptr<const AppData>& earlier) const {
  Carried& carried = *carried_;
  // Compares pointers, not contents. Keeping the earlier document alive means its address cannot
  // be reused by another one.
  if (carried.differenceFrom != earlier) {
    carried.difference = listDifference(earlier->operations, document_->operations);
    carried.differenceFrom = earlier;
  }
  return carried.difference;
}

std::shared_ptr<const AccountOperations> DocumentVersion::accountOperations(
    std::string_view accountId) const {
  // Scans: a household has few accounts, and this runs at every view of an
  // account, where a scan costs less than look-ups through the index of ids.
  std::shared_ptr<const Account> account;
  for (const auto& candidate : document_->accounts) {
    if (candidate->isRecord() && candidate->id == accountId) {
      account = candidate;
      break;
    }
  }
  std::lock_guard lock(mutex_);
  std::vector<Carried::Ledger>& ledgers = carried_->ledgers;
  // Accounts the document no longer holds let go of the versions they keep alive.
  std::erase_if(ledgers, [&](const Carried::Ledger& ledger) {
    const std::string_view id = ledger.operations->account().id;
    return std::none_of(document_->accounts.begin(), document_->accounts.end(),
                        [&](const auto& candidate) { return candidate->id == id; });
  });
  // Checked after the clean-up, so asking for an account that is gone still releases its ledger.
  if (account == nullptr) return nullptr;
  for (Carried::Ledger& ledger : ledgers) {
    if (ledger.operations->account().id != accountId) continue;
    if (ledger.document != document_) {
      // Builds a new object and leaves the old one untouched, since other callers may still hold
      // it.
      ledger.operations = std::make_shared<const AccountOperations>(
          *document_, account, ledger.document, *ledger.operations,
          differenceFrom(ledger.document));
      // Must come last: the call above needs the old document to compute the difference from.
      ledger.document = document_;
    }
    return ledger.operations;
  }
  ledgers.push_back({document_, std::make_shared<const AccountOperations>(*document_, account)});
  return ledgers.back().operations;
}

std::shared_ptr<const SuggestionIndex> DocumentVersion::suggestions() const {
  std::lock_guard lock(mutex_);
  Carried& carried = *carried_;
  if (carried.suggestionsDocument == document_) return carried.suggestions;
  // Shares ownership of the whole document while pointing at its operations, so the index can keep
  // the list alive without copying it.
  std::shared_ptr<const RecordList<Operation>> operations(document_, &document_->operations);
  carried.suggestions =
      carried.suggestions == nullptr
          ? std::make_shared<const SuggestionIndex>(std::move(operations))
          : std::make_shared<const SuggestionIndex>(*carried.suggestions, std::move(operations),
                                                    differenceFrom(carried.suggestionsDocument));
  carried.suggestionsDocument = document_;
  return carried.suggestions;
}

std::optional<Json> DocumentVersion::operationsList(const OperationsListQuery& query,
                                                    std::string_view today, ListViewMemory* memory,
                                                    std::uint64_t since) const {
  // Called before any lock is taken here, since it locks the mutex itself.
  const std::shared_ptr<const AccountOperations> operations = accountOperations(query.accountId);
  if (operations == nullptr) return std::nullopt;
  // The key for reusing rows. Two queries that differ only in count or shown month share the same
  // rows.
  OperationsListQuery filterOnly = query;
  filterOnly.count = 0;
  filterOnly.month.clear();  // the shown month only titles the list
  std::shared_ptr<const ListRows> rows;
  std::optional<Carried::Rows> earlier;
  {
    std::lock_guard lock(mutex_);
    const std::optional<Carried::Rows>& kept = carried_->rows;
    if (kept && kept->query == filterOnly) {
      if (kept->document == document_) {
        rows = kept->rows;
      } else {
        // Copied so that the old document and rows stay alive once the lock is released, even if
        // another thread replaces the kept entry.
        earlier = kept;
      }
    }
  }
  const AppData& document = *document_;
  if (rows == nullptr) {
    // Runs without the lock, so two threads may filter at once; the last to finish is the one
    // kept. Only one filter is remembered, and a different one replaces it.
    rows = std::make_shared<const ListRows>(
        earlier ? filterListRows(document, *operations, query, budgetLineView(),
                                 EarlierRows{*earlier->document, *earlier->rows})
                : filterListRows(document, *operations, query, budgetLineView()));
    std::lock_guard lock(mutex_);
    carried_->rows = Carried::Rows{document_, filterOnly, rows};
  }
  if (memory != nullptr) {
    return memory->view(document_, *operations, *rows, query, today, budgetLineView(), since);
  }
  return operationsListView(document, *operations, *rows, query, today, budgetLineView());
}

// A missing index is built whole from the document; one that is behind is advanced. Either way the
// flag is cleared, so later calls return it as it is.
BudgetLineIndex& DocumentVersion::budgetLines() {
  if (budgetLines_ == nullptr) {
    budgetLines_ = std::make_unique<BudgetLineIndex>(*document_);
  } else if (budgetLinesBehind_) {
    budgetLines_->advance(*document_);
  }
  budgetLinesBehind_ = false;
  return *budgetLines_;
}

// Passes ownership to the caller with the index up to date for this document. Until
// keepBudgetLines gives one back, this version holds none, and a further request builds another.
std::unique_ptr<BudgetLineIndex> DocumentVersion::lendBudgetLines() const {
  std::unique_ptr<BudgetLineIndex> index = std::move(budgetLines_);
  const bool behind = std::exchange(budgetLinesBehind_, false);
  if (index == nullptr) return std::make_unique<BudgetLineIndex>(*document_);
  // Behind: made for the version before, or for a draft a command dropped.
  if (behind) index->advance(*document_);
  return index;
}

void DocumentVersion::keepBudgetLines(std::unique_ptr<BudgetLineIndex> index) {
  budgetLines_ = std::move(index);
  // The returned index may match another document than this one, so it is marked to be advanced
  // before its next use.
  budgetLinesBehind_ = true;
}

}  // namespace calepa
