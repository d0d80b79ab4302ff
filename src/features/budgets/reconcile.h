#pragma once

// Budget lines: the expense operation that stands for what is left of a
// budget in one month. Its amount is kept equal to the budget's amount less
// the real expenses of the category on the line's account in that month.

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
  Cents counted = 0;  // what is left of the budget, never below 0
  Cents overrun = 0;  // how much the spending exceeds it, 0 when it does not
  friend bool operator==(const BudgetRemainder&, const BudgetRemainder&) = default;
};
BudgetRemainder budgetRemainder(Cents amount, Cents spent);

// Brings every budget line whose budget exists to its budget's remainder, type
// expense, category and category name (the line's own label when the category
// is missing); a line rewritten gets updatedAt now. Lines of a deleted budget
// and ordinary operations are left alone. The same document when nothing
// changes. One pass over the operations to find the lines and one over the
// operations of budgeted categories to sum their spending.
AppData reconcileBudgetLines(const AppData& document, const ChangeContext& context);

}  // namespace calepa
