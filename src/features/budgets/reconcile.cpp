#include "features/budgets/reconcile.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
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

// The month key of a date packed in one number: its (at most 7) bytes and
// their count, so that two dates share a key exactly when their first seven
// characters are equal.
std::uint64_t packedMonth(std::string_view date) {
  const std::string_view month = monthKey(date);
  std::uint64_t packed = static_cast<std::uint64_t>(month.size()) << 56;
  for (std::size_t i = 0; i < month.size(); ++i) {
    packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(month[i])) << (8 * i);
  }
  return packed;
}

// The position of the text in a short list, or -1.
std::ptrdiff_t positionIn(const std::vector<std::string_view>& texts, std::string_view text) {
  const auto found = std::find(texts.begin(), texts.end(), text);
  return found == texts.end() ? -1 : found - texts.begin();
}

// One account and category of some budget line (by their positions in the
// short lists of such accounts and categories) and one packed month.
struct SpendingKey {
  std::uint32_t pair;
  std::uint64_t month;
  friend bool operator==(const SpendingKey&, const SpendingKey&) = default;
};

struct SpendingKeyHash {
  std::size_t operator()(const SpendingKey& key) const noexcept {
    std::uint64_t h = key.month ^ (static_cast<std::uint64_t>(key.pair) * 0x9e3779b97f4a7c15ULL);
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ULL;
    return static_cast<std::size_t>(h ^ (h >> 32));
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
  std::vector<std::string_view> budgetedCategories;
  std::vector<std::string_view> lineAccounts;
  struct Pending {
    std::size_t index;
    const Budget* budget;
    std::size_t category;
    std::size_t account;
  };
  std::vector<Pending> pending;
  const RecordList<Operation>& operations = document.operations;
  for (std::size_t i = 0; i < operations.size(); ++i) {
    const Operation& operation = *operations[i];
    if (!operation.budgetId || !operation.isRecord()) continue;
    const auto found = budgets.find(*operation.budgetId);
    if (found == budgets.end()) continue;
    const Budget* budget = found->second;
    std::ptrdiff_t category = positionIn(budgetedCategories, budget->categoryId);
    if (category < 0) {
      category = static_cast<std::ptrdiff_t>(budgetedCategories.size());
      budgetedCategories.push_back(budget->categoryId);
    }
    std::ptrdiff_t account = positionIn(lineAccounts, operation.accountId);
    if (account < 0) {
      account = static_cast<std::ptrdiff_t>(lineAccounts.size());
      lineAccounts.push_back(operation.accountId);
    }
    pending.push_back(
        {i, budget, static_cast<std::size_t>(category), static_cast<std::size_t>(account)});
  }
  if (pending.empty()) return document;

  // Account and category pairs are numbered in one table, read by position.
  const std::size_t accountCount = lineAccounts.size();
  std::unordered_map<SpendingKey, Cents, SpendingKeyHash> spending;
  for (const Pending& p : pending) {
    const SpendingKey key{static_cast<std::uint32_t>(p.category * accountCount + p.account),
                          packedMonth(operations[p.index]->date)};
    lines.push_back({p.index, p.budget, key});
    spending.emplace(key, 0);
  }

  std::bitset<kLengthSlots> budgetedLengths;
  for (std::string_view category : budgetedCategories) {
    budgetedLengths.set(std::min<std::size_t>(category.size(), kLengthSlots - 1));
  }
  // Only expenses of a budgeted category on an account with lines can count.
  // The lengths live in the records themselves; the texts do not, and reading
  // them is what a scan of a large document pays for, so the cheap tests
  // come first.
  for (const auto& pointer : operations) {
    const Operation& operation = *pointer;
    if (!countsAsSpending(operation)) continue;
    const std::string_view category = *operation.categoryId;
    if (!budgetedLengths.test(std::min<std::size_t>(category.size(), kLengthSlots - 1))) continue;
    const std::ptrdiff_t c = positionIn(budgetedCategories, category);
    if (c < 0) continue;
    const std::ptrdiff_t a = positionIn(lineAccounts, operation.accountId);
    if (a < 0) continue;
    const SpendingKey key{static_cast<std::uint32_t>(static_cast<std::size_t>(c) * accountCount +
                                                     static_cast<std::size_t>(a)),
                          packedMonth(operation.date)};
    const auto found = spending.find(key);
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
