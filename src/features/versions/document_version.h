#pragma once

// A version of the document as the running program holds it: the document,
// the revision at which it became current, and what is derived from it — the
// ledger of each account (its operations in list order with the balance after
// each), the label suggestions, the rows of the latest list query, and the
// budget-line index of the command path (spending per account, category and
// month, and the budget lines). Records are found by id through the index of
// ids each list of the document carries from version to version.
//
// Each is built at first use. A version made from an earlier one carries what
// that one (or the versions before it) built, and advances it at first use,
// reading only the records that differ between the two documents: the
// difference (listDifference) is found once per earlier document and shared
// by every index advanced from it. The pure functions (balanceAt,
// reconcileBudgetLines, a fresh SuggestionIndex…) stay the reference each
// index is tested against.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "features/accounts/account.h"
#include "features/budgets/reconcile.h"
#include "features/document/document.h"
#include "features/document/record_pairing.h"
#include "features/operations/operation.h"
#include "features/operations/operations_list.h"
#include "features/operations/suggestions.h"

namespace calepa {

// The list's view model with the budget lines of the document, without any
// index carried between versions; nothing when no account has the id.
std::optional<Json> operationsListView(const AppData& document, const OperationsListQuery& query,
                                       std::string_view today);

class DocumentVersion {
 public:
  // The first version of a document (loaded or opened): nothing to build on.
  DocumentVersion(std::shared_ptr<const AppData> document, std::uint64_t revision);
  // A later version: what `previous` carries is taken over, to be advanced
  // at first use; the budget-line index moves here from `previous`.
  DocumentVersion(std::shared_ptr<const AppData> document, std::uint64_t revision,
                  DocumentVersion& previous);
  DocumentVersion(const DocumentVersion&) = delete;
  DocumentVersion& operator=(const DocumentVersion&) = delete;
  ~DocumentVersion();

  const AppData& document() const { return *document_; }
  const std::shared_ptr<const AppData>& shared() const { return document_; }
  std::uint64_t revision() const { return revision_; }

  // The first record with the id in one of the document's lists (as
  // `find(&AppData::budgets, id)`), the account or the operation; nullptr
  // when none has it. Each list's index of ids is made at its first look-up
  // and carried by the lists of later versions, changed as they are.
  template <typename T>
  const T* find(RecordList<T> AppData::*list, std::string_view id) const {
    return ((*document_).*list).findRecord(id);
  }
  std::shared_ptr<const Account> account(std::string_view id) const {
    return document_->accounts.findShared(id);
  }
  const Operation* operation(std::string_view id) const {
    return document_->operations.findRecord(id);
  }

  // The ledger of the first account with the id; nullptr when none has it.
  std::shared_ptr<const AccountOperations> accountOperations(std::string_view accountId) const;
  // The label suggestions of every operation.
  std::shared_ptr<const SuggestionIndex> suggestions() const;
  // The list's view model, as operationsListView gives it; the filtered rows
  // of the latest query are kept and carried to the next version.
  // With a memory, the rows the page holds unchanged since the answer of
  // stamp `since` are left out (ListViewMemory::view).
  std::optional<Json> operationsList(const OperationsListQuery& query, std::string_view today,
                                     ListViewMemory* memory = nullptr,
                                     std::uint64_t since = 0) const;

  // The budget-line index, describing this version's document when it is
  // handed out. For the command path only, one command at a time: a command
  // reconciles through it (it then describes the command's result).
  BudgetLineIndex& budgetLines();
  // After a command whose result was dropped (refused, or changing nothing):
  // the index is brought back to this document at its next use.
  void rewindBudgetLines() { budgetLinesBehind_ = true; }
  // Forgets the index (after a command that failed half way through it).
  void dropBudgetLines() { budgetLines_.reset(); }
  // The budget-line index lent to one command (applyCommand), describing this
  // version's document; the version holds none until it is given back. The
  // version's document is not touched: the index is what the version derives.
  std::unique_ptr<BudgetLineIndex> lendBudgetLines() const;
  // The index back from the command, describing the command's result or the
  // draft it dropped: it is advanced to this document at its next use, or
  // taken over by the next version.
  void keepBudgetLines(std::unique_ptr<BudgetLineIndex> index);

 private:
  struct Carried;
  // The difference between `earlier`'s operations and this document's, found
  // once per earlier document. Under mutex_.
  const ListDifference& differenceFrom(const std::shared_ptr<const AppData>& earlier) const;

  std::shared_ptr<const AppData> document_;
  std::uint64_t revision_ = 0;
  mutable std::mutex mutex_;
  std::unique_ptr<Carried> carried_;  // guarded by mutex_
  // The command path's alone, one command at a time (lent while it runs).
  mutable std::unique_ptr<BudgetLineIndex> budgetLines_;
  mutable bool budgetLinesBehind_ = false;  // made for another document: advance first
};

}  // namespace calepa
