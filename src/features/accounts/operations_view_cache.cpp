/*
 * Serves an account's operations list from two caches behind one mutex: sorted operations per
 * account, and the rows of the last filter. A list request gets the sorted operations first, then
 * reuses, updates or builds the rows, and lays out the view last. Document versions are told apart
 * by pointer, so a changed document must arrive as a new object.
 */
#include "features/accounts/operations_view_cache.h"

#include <algorithm>

#include "features/budgets/budget_line.h"

namespace calepa {

std::optional<Json> operationsListView(const AppData& document, const OperationsListQuery& query,
                                       std::string_view today) {
  return operationsListView(document, query, today, budgetLineView());
}

std::shared_ptr<const AccountOperations> OperationsViewCache::accountOperations(
    const std::shared_ptr<const AppData>& document, std::string_view accountId) {
  std::shared_ptr<const Account> account;
  for (const auto& candidate : document->accounts) {
    if (candidate->isRecord() && candidate->id == accountId) {
      account = candidate;
      break;
    }
  }
  std::lock_guard lock(mutex_);
  // Accounts the document no longer holds let go of the versions they keep alive.
  std::erase_if(accounts_, [&](const Built& built) {
    const std::string_view id = built.operations->account().id;
    return std::none_of(document->accounts.begin(), document->accounts.end(),
                        [&](const auto& candidate) { return candidate->id == id; });
  });
  if (account == nullptr) return nullptr;
  for (Built& built : accounts_) {
    if (built.operations->account().id != accountId) continue;
    if (built.document != document) {
      // The new build starts from the previous document and operations, so both are replaced only
      // after it has read them.
      built.operations = std::make_shared<const AccountOperations>(
          *document, account, built.document, *built.operations);
      built.document = document;
    }
    return built.operations;
  }
  accounts_.push_back({document, std::make_shared<const AccountOperations>(*document, account)});
  return accounts_.back().operations;
}

std::optional<Json> OperationsViewCache::list(const std::shared_ptr<const AppData>& document,
                                              const OperationsListQuery& query,
                                              std::string_view today) {
  // This must run before the lock below is taken, because it locks the same non-recursive mutex.
  const std::shared_ptr<const AccountOperations> operations =
      accountOperations(document, query.accountId);
  if (operations == nullptr) return std::nullopt;
  OperationsListQuery filterOnly = query;
  filterOnly.count = 0;
  filterOnly.month.clear();  // the shown month only titles the list
  std::shared_ptr<const ListRows> rows;
  std::optional<Rows> earlier;
  {
    std::lock_guard lock(mutex_);
    if (rows_ && rows_->query == filterOnly) {
      if (rows_->document == document) {
        rows = rows_->rows;
      } else {
        // The copy shares ownership, so the earlier document and rows stay alive once the lock is
        // released.
        earlier = rows_;
      }
    }
  }
  // Filtering runs without the lock. Two threads may therefore build the same rows, and the last
  // to finish leaves its result in the cache.
  if (rows == nullptr) {
    rows = std::make_shared<const ListRows>(
        earlier ? filterListRows(*document, *operations, query, budgetLineView(),
                                 EarlierRows{*earlier->document, *earlier->rows})
                : filterListRows(*document, *operations, query, budgetLineView()));
    std::lock_guard lock(mutex_);
    rows_ = Rows{document, operations, filterOnly, rows};
  }
  return operationsListView(*document, *operations, *rows, query, today, budgetLineView());
}

}  // namespace calepa
