#pragma once

// Deleting a category, with what it takes along: the category reaches into
// operations, recurring operations and budgets, so its deletion composes
// those features here, above them all.

#include <string_view>

#include "features/document/change.h"
#include "features/document/document.h"

namespace calepa {

// The document without the categories of that id and without the budgets of
// that category. Operations of the category lose their `categoryId`, and the
// budget lines of the removed budgets their `budgetId`: they become ordinary
// operations with their last amount and label. Recurring operations of the
// category lose their `categoryId`. Every record touched gets updatedAt now
// (one instant for all); month additions, headers and every other record stay.
AppData deleteCategory(const AppData& document, std::string_view categoryId,
                       const ChangeContext& context);

}  // namespace calepa
