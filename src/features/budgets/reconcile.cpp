#include "features/budgets/reconcile.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "features/accounts/operation.h"
#include "features/accounts/operations_ops.h"
#include "features/budgets/budget.h"
#include "features/categories/catalogue.h"

namespace calepa {
namespace {

Cents addSaturating(Cents a, Cents b) {
  Cents sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<Cents>::max() : std::numeric_limits<Cents>::min();
  }
  return sum;
}

// The month key of a date as the budget rules read it: its first seven characters.
std::string_view monthKey(std::string_view date) { return date.substr(0, 7); }

constexpr std::size_t kLengthSlots = 64;

bool countsAsSpending(const Operation& operation) {
  return operation.isRecord() && operation.type == OperationType::Expense &&
         !operation.budgetId.has_value() && operation.categoryId.has_value();
}

// One account, category and month whose spending some budget line needs.
struct SpendingKey {
  std::string_view accountId;
  std::string_view categoryId;
  std::string_view month;
  friend bool operator==(const SpendingKey&, const SpendingKey&) = default;
};

struct SpendingKeyHash {
  std::size_t operator()(const SpendingKey& key) const noexcept {
    const std::hash<std::string_view> hash;
    std::size_t h = hash(key.accountId);
    h ^= hash(key.categoryId) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= hash(key.month) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
  }
};

bool storedTextIs(const Json& record, std::string_view name, std::string_view expected) {
  const Json* value = record.find(name);
  return value != nullptr && value->isString() && value->asString() == expected;
}

bool storedAmountIs(const Json& record, Cents expected) {
  const Json* value = record.find("amount");
  return value != nullptr && value->isNumber() &&
         value->asNumber() == static_cast<double>(expected);
}

}  // namespace

Cents spentInMonth(const RecordList<Operation>& operations, std::string_view accountId,
                   std::string_view categoryId, std::string_view month) {
  Cents spent = 0;
  for (const auto& operation : operations) {
    if (countsAsSpending(*operation) && *operation->categoryId == categoryId &&
        operation->accountId == accountId && monthKey(operation->date) == month) {
      spent = addSaturating(spent, operation->amount);
    }
  }
  return spent;
}

BudgetRemainder budgetRemainder(Cents amount, Cents spent) {
  Cents left = 0;
  if (__builtin_sub_overflow(amount, spent, &left)) {
    left = spent > 0 ? std::numeric_limits<Cents>::min() : std::numeric_limits<Cents>::max();
  }
  if (left >= 0) return {left, 0};
  return {0, left == std::numeric_limits<Cents>::min() ? std::numeric_limits<Cents>::max() : -left};
}

AppData reconcileBudgetLines(const AppData& document, const ChangeContext& context) {
  if (document.budgets.empty()) return document;
  // A repeated budget id names its first budget.
  std::unordered_map<std::string_view, const Budget*> budgets;
  budgets.reserve(document.budgets.size());
  for (const auto& budget : document.budgets) {
    if (budget->isRecord()) budgets.emplace(budget->id, budget.get());
  }

  struct Line {
    std::size_t index;
    const Budget* budget;
    SpendingKey key;
  };
  std::vector<Line> lines;
  std::unordered_map<SpendingKey, Cents, SpendingKeyHash> spending;
  std::vector<std::string_view> budgetedCategories;
  const RecordList<Operation>& operations = document.operations;
  for (std::size_t i = 0; i < operations.size(); ++i) {
    const Operation& operation = *operations[i];
    if (!operation.budgetId || !operation.isRecord()) continue;
    const auto found = budgets.find(*operation.budgetId);
    if (found == budgets.end()) continue;
    const Budget* budget = found->second;
    const SpendingKey key{operation.accountId, budget->categoryId, monthKey(operation.date)};
    lines.push_back({i, budget, key});
    spending.emplace(key, 0);
    if (std::find(budgetedCategories.begin(), budgetedCategories.end(), budget->categoryId) ==
        budgetedCategories.end()) {
      budgetedCategories.push_back(budget->categoryId);
    }
  }
  if (lines.empty()) return document;

  std::bitset<kLengthSlots> budgetedLengths;
  for (std::string_view category : budgetedCategories) {
    budgetedLengths.set(std::min<std::size_t>(category.size(), kLengthSlots - 1));
  }
  // Only expenses of a budgeted category can count, and there are few such
  // categories: the cheap test of the category comes before the hash.
  for (const auto& pointer : operations) {
    const Operation& operation = *pointer;
    if (!countsAsSpending(operation)) continue;
    const std::string_view category = *operation.categoryId;
    // The length lives in the record itself; the text does not, and reading
    // it is what a scan of a large document pays for.
    if (!budgetedLengths.test(std::min<std::size_t>(category.size(), kLengthSlots - 1)) ||
        std::find(budgetedCategories.begin(), budgetedCategories.end(), category) ==
            budgetedCategories.end()) {
      continue;
    }
    const auto found = spending.find({operation.accountId, category, monthKey(operation.date)});
    if (found != spending.end()) found->second = addSaturating(found->second, operation.amount);
  }

  std::unordered_map<std::string_view, const Category*> categories;
  for (const auto& category : document.categories) categories.emplace(category->id, category.get());

  std::optional<RecordList<Operation>> changed;
  for (const Line& line : lines) {
    const Operation& operation = *operations[line.index];
    const Cents target = budgetRemainder(line.budget->amount, spending[line.key]).counted;
    const auto category = categories.find(line.budget->categoryId);
    const std::string_view label =
        category != categories.end() ? std::string_view(category->second->name) : operation.label;
    const Json& json = operation.json;
    if (storedAmountIs(json, target) && storedTextIs(json, "type", "expense") &&
        storedTextIs(json, "categoryId", line.budget->categoryId) &&
        storedTextIs(json, "label", label)) {
      continue;
    }
    Json next = withMemberInOrder(json, "label", Json(label), kOperationMemberOrder);
    next =
        withMemberInOrder(next, "categoryId", Json(line.budget->categoryId), kOperationMemberOrder);
    next = withMemberInOrder(next, "type", Json("expense"), kOperationMemberOrder);
    next = withMemberInOrder(next, "amount", Json(target), kOperationMemberOrder);
    next = withMemberInOrder(next, "updatedAt", Json(context.now), kOperationMemberOrder);
    if (!changed) changed = operations;
    (*changed)[line.index] =
        std::make_shared<const Operation>(Operation::fromJson(std::move(next)));
  }
  if (!changed) return document;
  AppData next = document;
  next.operations = std::move(*changed);
  return next;
}

}  // namespace calepa
