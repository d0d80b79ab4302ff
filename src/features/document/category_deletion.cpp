/*
 * Removes a category from a copy of the document and clears the references to it. Budgets go
 * before operations are visited, because the ids of the removed budgets decide which operations
 * lose their budget link. A touched operation or recurring operation is rebuilt from its edited
 * JSON as a new shared object, so the record held by the input document is not modified. Entries
 * for which isRecord() is false are left as they are.
 */
#include "features/document/category_deletion.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "features/budgets/budget.h"
#include "features/categories/catalogue.h"
#include "features/operations/operation.h"
#include "features/recurring/recurring.h"

namespace calepa {
namespace {

// A copy of the record without the members named `dropped` and with
// `updatedAt` now, built in one pass (a category used by thousands of
// operations rewrites them all). A record without `updatedAt` gets it last.
Json withoutMembers(const Json& record, std::initializer_list<std::string_view> dropped,
                    std::string_view now) {
  JsonObject members;
  members.reserve(record.asObject().size() + 1);
  bool stamped = false;
  for (const auto& [name, value] : record.asObject()) {
    // A named copy: clang 14 cannot capture a structured binding.
    const std::string_view key = name;
    // An empty name in `dropped` matches nothing, which lets deleteCategory pass one for a member
    // it wants to keep.
    if (std::any_of(dropped.begin(), dropped.end(),
                    [&](std::string_view each) { return !each.empty() && each == key; })) {
      continue;
    }
    if (name == "updatedAt") {
      // The new time takes the place of the first `updatedAt`; repeated ones are dropped.
      if (!stamped) members.emplace_back(name, Json(now));
      stamped = true;
      continue;
    }
    members.emplace_back(name, value);
  }
  if (!stamped) members.emplace_back("updatedAt", Json(now));
  return Json(std::move(members));
}

}  // namespace

AppData deleteCategory(const AppData& document, std::string_view categoryId,
                       const ChangeContext& context) {
  AppData next = document;
  erase_if(next.categories, [&](const auto& category) { return category->id == categoryId; });

  std::set<std::string, std::less<>> removedBudgets;
  erase_if(next.budgets, [&](const auto& budget) {
    if (!budget->isRecord() || budget->categoryId != categoryId) return false;
    removedBudgets.emplace(budget->id);
    return true;
  });

  // The loop walks this separate list while next.operations is being changed by index; set()
  // replaces in place, so the positions of both stay aligned.
  const RecordList<Operation> operations = next.operations;
  std::size_t at = 0;
  for (const auto& operation : operations) {
    const std::size_t i = at++;
    if (!operation->isRecord()) continue;
    const bool ofCategory = operation->categoryId == categoryId;
    const bool lineOfRemoved =
        operation->budgetId && removedBudgets.find(*operation->budgetId) != removedBudgets.end();
    // An operation can match through its category, its budget or both, and is rewritten once in
    // each case.
    if (!ofCategory && !lineOfRemoved) continue;
    const auto categoryMember = ofCategory ? std::string_view("categoryId") : std::string_view();
    const auto budgetMember = lineOfRemoved ? std::string_view("budgetId") : std::string_view();
    next.operations.set(i, std::make_shared<const Operation>(Operation::fromJson(withoutMembers(
                               operation->json, {categoryMember, budgetMember}, context.now))));
  }

  for (auto& recurring : next.recurringOperations) {
    if (!recurring->isRecord() || recurring->categoryId != categoryId) continue;
    recurring = std::make_shared<const RecurringOperation>(
        RecurringOperation::fromJson(withoutMembers(recurring->json, {"categoryId"}, context.now)));
  }
  return next;
}

}  // namespace calepa
