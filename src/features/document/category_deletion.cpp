#include "features/document/category_deletion.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "features/budgets/budget.h"
#include "features/categories/catalogue.h"
#include "features/operations/operation.h"
#include "features/recurring/recurring.h"

namespace calepa {

AppData deleteCategory(const AppData& document, std::string_view categoryId,
                       const ChangeContext& context) {
  AppData next = document;
  std::erase_if(next.categories, [&](const auto& category) { return category->id == categoryId; });

  std::set<std::string, std::less<>> removedBudgets;
  std::erase_if(next.budgets, [&](const auto& budget) {
    if (!budget->isRecord() || budget->categoryId != categoryId) return false;
    removedBudgets.emplace(budget->id);
    return true;
  });

  for (auto& operation : next.operations) {
    if (!operation->isRecord()) continue;
    const bool ofCategory = operation->categoryId == categoryId;
    const bool lineOfRemoved =
        operation->budgetId && removedBudgets.find(*operation->budgetId) != removedBudgets.end();
    if (!ofCategory && !lineOfRemoved) continue;
    Json json = operation->json;
    if (ofCategory) json = json.without("categoryId");
    if (lineOfRemoved) json = json.without("budgetId");
    operation = std::make_shared<const Operation>(
        Operation::fromJson(json.with("updatedAt", Json(context.now))));
  }

  for (auto& recurring : next.recurringOperations) {
    if (!recurring->isRecord() || recurring->categoryId != categoryId) continue;
    recurring = std::make_shared<const RecurringOperation>(RecurringOperation::fromJson(
        recurring->json.without("categoryId").with("updatedAt", Json(context.now))));
  }
  return next;
}

}  // namespace calepa
