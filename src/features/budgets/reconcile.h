#pragma once

// Budget lines: the expense operation that stands for what is left of a
// budget in one month. Its amount is kept equal to the budget's amount less
// the real expenses of the category on the line's account in that month.

#include <cstddef>
#include <memory>
#include <string_view>

#include "core/money.h"
#include "features/document/change.h"
#include "features/document/document.h"

namespace calepa {

// The expenses of the account and category dated in the month (YYYY-MM),
// budget lines left out; receipts do not reduce it.
Cents spentInMonth(const RecordList<Operation>& operations, std::string_view accountId,
                   std::string_view categoryId, std::string_view month);

struct BudgetRemainder {
  Cents counted = Cents{0};  // what is left of the budget, never below 0
  Cents overrun = Cents{0};  // how much the spending exceeds it, 0 when it does not
  friend bool operator==(const BudgetRemainder&, const BudgetRemainder&) = default;
};
BudgetRemainder budgetRemainder(Cents amount, Cents spent);

// Brings every budget line whose budget exists to its budget's remainder, type
// expense, category and category name (the line's own label when the category
// is missing); a line rewritten gets updatedAt now. Lines of a deleted budget
// and ordinary operations are left alone. The same document when nothing
// changes. One pass over the operations to find the lines and one over the
// operations of budgeted categories to sum their spending: this full scan is
// the reference that BudgetLineIndex::reconcile is held to.
AppData reconcileBudgetLines(const AppData& document, const ChangeContext& context);
// The same, reusing the document's lists for the result.
AppData reconcileBudgetLines(AppData&& document, const ChangeContext& context);

// What reconciliation needs to know of one version of the document, kept so
// that the next version is reconciled from the operations that differ: the
// operations themselves (shared with the document, so that an operation at the
// same place with the same address is the same record), the spending of every
// account, category and month, and which operations are budget lines. It is
// moved, not copied (a moved-from index may only be destroyed or assigned).
class BudgetLineIndex {
 public:
  // Reads every operation of the document.
  explicit BudgetLineIndex(const AppData& document);
  BudgetLineIndex(BudgetLineIndex&&) noexcept;
  BudgetLineIndex& operator=(BudgetLineIndex&&) noexcept;
  ~BudgetLineIndex();

  // Makes the index describe `document`: reads the operations that are not at
  // their place in the index's own list (the whole list again when most of it
  // changed).
  void advance(const AppData& document);
  // The document reconciled, as reconcileBudgetLines gives it; the index then
  // describes the result. Only the lines that a change since the index's last
  // reconciliation can have moved are read again.
  AppData reconcile(AppData document, const ChangeContext& context);

  // How many operations it read in its last advance (all of them when built).
  std::size_t lastRead() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace calepa
