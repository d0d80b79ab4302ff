#pragma once

// What a budget line shows in the operations list: its phrase and how much of
// its budget the month's real expenses have consumed.

#include <cstdint>
#include <string>

#include "core/money.h"
#include "features/budgets/budget.h"
#include "features/categories/catalogue.h"
#include "features/document/document.h"
#include "features/operations/operations_list.h"

namespace calepa {

// The spent amount as a whole percentage of the budget amount, halves rounded
// upwards; 0 when the budget amount is 0 or less. May exceed 100.
std::int64_t consumedPercent(Cents spent, Cents amount);

// "Budget · Alimentation · 300 €": the category's name ("—" when the category
// is missing or its name is empty) and formatWholeAmount of the budget's
// amount, whose spaces are no-break spaces.
std::string budgetLinePhrase(const Budget& budget, const RecordList<Category>& categories);

// The budget lines of the operations list. The search looks into the phrase
// of a line's budget. A line's row shows, when its budget exists (the first
// budget record with its id), the phrase, the percentage consumed by the real
// expenses of the budget's category on the line's account in the line's month
// and the overrun; when it does not, the line's shown label and its own
// category.
const BudgetLineView& budgetLineView();

}  // namespace calepa
