#include "features/budgets/reconcile.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "features/budgets/budget.h"
#include "features/categories/catalogue.h"
#include "features/document/record_pairing.h"
#include "features/operations/operation.h"
#include "features/operations/operations_ops.h"

namespace calepa {
namespace {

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
         value->asNumber() == static_cast<double>(expected.value());
}

}  // namespace

Cents spentInMonth(const RecordList<Operation>& operations, std::string_view accountId,
                   std::string_view categoryId, std::string_view month) {
  Cents spent = Cents{0};
  for (const auto& operation : operations) {
    if (countsAsSpending(*operation) && *operation->categoryId == categoryId &&
        operation->accountId == accountId && monthKey(operation->date) == month) {
      spent = addSaturating(spent, operation->amount);
    }
  }
  return spent;
}

BudgetRemainder budgetRemainder(Cents amount, Cents spent) {
  const Cents left = subtractSaturating(amount, spent);
  if (left >= Cents{0}) return {left, Cents{0}};
  return {Cents{0},
          left == std::numeric_limits<Cents>::min() ? std::numeric_limits<Cents>::max() : -left};
}

namespace {

// Budgets by id; a repeated id names its first budget.
std::unordered_map<std::string_view, const Budget*> budgetsById(const AppData& document) {
  std::unordered_map<std::string_view, const Budget*> budgets;
  budgets.reserve(document.budgets.size());
  for (const auto& budget : document.budgets) {
    if (budget->isRecord()) budgets.emplace(budget->id, budget.get());
  }
  return budgets;
}

std::unordered_map<std::string_view, const Category*> categoriesById(const AppData& document) {
  std::unordered_map<std::string_view, const Category*> categories;
  categories.reserve(document.categories.size());
  for (const auto& category : document.categories) categories.emplace(category->id, category.get());
  return categories;
}

// The line as the budget wants it, or null when it already is: its remainder,
// type expense, the budget's category and the category's name (its own label
// when the category is missing).
std::shared_ptr<const Operation> lineInPlace(
    const Operation& operation, const Budget& budget, Cents spent,
    const std::unordered_map<std::string_view, const Category*>& categories,
    const ChangeContext& context) {
  const Cents target = budgetRemainder(budget.amount, spent).counted;
  const auto category = categories.find(budget.categoryId);
  const std::string_view label =
      category != categories.end() ? std::string_view(category->second->name) : operation.label;
  const Json& json = operation.json;
  if (storedAmountIs(json, target) && storedTextIs(json, "type", "expense") &&
      storedTextIs(json, "categoryId", budget.categoryId) && storedTextIs(json, "label", label)) {
    return nullptr;
  }
  Json next = withMemberInOrder(json, "label", Json(label), kOperationMemberOrder);
  next = withMemberInOrder(next, "categoryId", Json(budget.categoryId), kOperationMemberOrder);
  next = withMemberInOrder(next, "type", Json("expense"), kOperationMemberOrder);
  next = withMemberInOrder(next, "amount", Json(target), kOperationMemberOrder);
  next = withMemberInOrder(next, "updatedAt", Json(context.now), kOperationMemberOrder);
  return std::make_shared<const Operation>(Operation::fromJson(std::move(next)));
}

// The lines to rewrite, by position, with every line read again and every
// spending summed anew.
using Rewrites = std::vector<std::pair<std::size_t, std::shared_ptr<const Operation>>>;
Rewrites scanLines(const AppData& document, const ChangeContext& context) {
  Rewrites rewrites;
  if (document.budgets.empty()) return rewrites;
  const auto budgets = budgetsById(document);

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
  if (pending.empty()) return rewrites;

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

  const auto categories = categoriesById(document);
  for (const Line& line : lines) {
    if (auto rewritten = lineInPlace(*operations[line.index], *line.budget, spending[line.key],
                                     categories, context)) {
      rewrites.emplace_back(line.index, std::move(rewritten));
    }
  }
  return rewrites;
}

AppData withRewrites(AppData document, Rewrites rewrites) {
  for (auto& [index, record] : rewrites) document.operations.set(index, std::move(record));
  return document;
}

// An account and a month, both as numbered by the index.
struct AccountMonth {
  std::uint32_t account;
  std::uint64_t month;
  friend bool operator==(const AccountMonth&, const AccountMonth&) = default;
};

std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ULL;
  return h ^ (h >> 32);
}

struct AccountMonthHash {
  std::size_t operator()(const AccountMonth& key) const noexcept {
    return static_cast<std::size_t>(mix(key.month ^ (key.account * 0x9e3779b97f4a7c15ULL)));
  }
};

// An account, a category and a month, as numbered by the index.
struct CategoryMonth {
  std::uint32_t account;
  std::uint32_t category;
  std::uint64_t month;
  friend bool operator==(const CategoryMonth&, const CategoryMonth&) = default;
};

struct CategoryMonthHash {
  std::size_t operator()(const CategoryMonth& key) const noexcept {
    const std::uint64_t pair = (static_cast<std::uint64_t>(key.account) << 32) | key.category;
    return static_cast<std::size_t>(mix(key.month ^ (pair * 0x9e3779b97f4a7c15ULL)));
  }
};

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};

constexpr std::size_t kAddressBuckets = 4096;

std::size_t addressBucket(const void* address) {
  const auto bits = reinterpret_cast<std::uintptr_t>(address);
  return ((bits >> 4) ^ (bits >> 16)) % kAddressBuckets;
}

template <typename T>
bool sameRecords(const RecordList<T>& a, const RecordList<T>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const auto& x, const auto& y) { return x.get() == y.get(); });
}

}  // namespace

struct BudgetLineIndex::State {
  RecordList<Operation> records;  // the operations of the described version
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> accountNumbers;
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> categoryNumbers;
  struct Sum {
    std::int64_t total = 0;       // cents, raw for the overflow checks
    std::uint64_t magnitude = 0;  // the sum of the amounts' absolute values
  };
  // The real expenses of every account, category and month.
  std::unordered_map<CategoryMonth, Sum, CategoryMonthHash> spending;
  // While every sum of magnitudes stays within the range of Cents, no partial
  // sum can saturate, so the sums do not depend on the order of the records.
  bool exact = true;
  struct Line {
    std::size_t count = 0;  // a record may stand more than once in the list
    std::uint32_t account = 0;
    std::uint64_t month = 0;
  };
  std::unordered_map<const Operation*, Line> lines;

  // Since the last reconciliation, which left every line with a budget in
  // place (for the budgets and categories of its document).
  bool reconciled = false;
  RecordList<Budget> reconciledBudgets;
  RecordList<Category> reconciledCategories;
  std::unordered_set<const Operation*> changedLines;
  std::unordered_set<AccountMonth, AccountMonthHash> changedMonths;
  std::size_t lastRead = 0;

  static std::uint32_t number(
      std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>& numbers,
      std::string_view text) {
    const auto found = numbers.find(text);
    if (found != numbers.end()) return found->second;
    const auto next = static_cast<std::uint32_t>(numbers.size());
    numbers.emplace(std::string(text), next);
    return next;
  }

  // Adds (sign 1) or takes away (sign -1) what the record counts for.
  void count(const std::shared_ptr<const Operation>& pointer, int sign) {
    const Operation& operation = *pointer;
    ++lastRead;
    if (countsAsSpending(operation)) {
      const std::uint32_t account = number(accountNumbers, operation.accountId);
      const std::uint64_t month = packedMonth(operation.date);
      Sum& sum = spending[{account, number(categoryNumbers, *operation.categoryId), month}];
      const Cents amount = operation.amount;
      const std::uint64_t size = amount < Cents{0} ? 0 - static_cast<std::uint64_t>(amount.value())
                                                   : static_cast<std::uint64_t>(amount.value());
      const bool overflowed = sign > 0
                                  ? __builtin_add_overflow(sum.total, amount.value(), &sum.total)
                                  : __builtin_sub_overflow(sum.total, amount.value(), &sum.total);
      sum.magnitude = sign > 0 ? sum.magnitude + size : sum.magnitude - size;
      if (overflowed || sum.magnitude > static_cast<std::uint64_t>(INT64_MAX)) exact = false;
      changedMonths.insert({account, month});
    } else if (operation.budgetId && operation.isRecord()) {
      Line& line = lines[&operation];
      if (sign > 0) {
        if (line.count++ == 0) {
          line.account = number(accountNumbers, operation.accountId);
          line.month = packedMonth(operation.date);
        }
        changedLines.insert(&operation);
      } else if (--line.count == 0) {
        lines.erase(&operation);
      }
    }
  }

  void rebuild(const RecordList<Operation>& operations) {
    *this = State();
    records = operations;
    for (const auto& record : records) count(record, 1);
  }

  void advance(const RecordList<Operation>& next) {
    lastRead = 0;
    const ListDifference difference = listDifference(records, next);
    if (difference.removed() == 0 && difference.added() == 0) return;
    // Past this many records read, reading the whole list afresh costs less
    // than following the changes (another document altogether, say).
    if (difference.removed() + difference.added() > std::max<std::size_t>(8, next.size() / 2)) {
      rebuild(next);
      return;
    }
    for (std::size_t j = difference.first(); j < difference.oldEnd(); ++j) {
      if (difference.newPositionOf(j) < 0) count(records[j], -1);
    }
    for (std::size_t i = difference.first(); i < difference.newEnd(); ++i) {
      if (!difference.paired(i)) count(next[i], 1);
    }
    // The records become the new list's (which shares its chunks).
    records = next;
  }

  Cents spent(const Line& line, std::string_view categoryId) const {
    const auto category = categoryNumbers.find(categoryId);
    if (category == categoryNumbers.end()) return Cents{0};
    const auto found = spending.find({line.account, category->second, line.month});
    return found == spending.end() ? Cents{0} : Cents(found->second.total);
  }

  void markReconciled(const AppData& document) {
    reconciled = true;
    reconciledBudgets = document.budgets;
    reconciledCategories = document.categories;
    changedLines.clear();
    changedMonths.clear();
  }
};

BudgetLineIndex::BudgetLineIndex(const AppData& document) : state_(std::make_unique<State>()) {
  state_->rebuild(document.operations);
}
BudgetLineIndex::BudgetLineIndex(BudgetLineIndex&&) noexcept = default;
BudgetLineIndex& BudgetLineIndex::operator=(BudgetLineIndex&&) noexcept = default;
BudgetLineIndex::~BudgetLineIndex() = default;

std::size_t BudgetLineIndex::lastRead() const { return state_->lastRead; }

void BudgetLineIndex::advance(const AppData& document) {
  try {
    state_->advance(document.operations);
  } catch (...) {
    // Half brought along: start again from the document.
    state_->rebuild(document.operations);
    throw;
  }
}

AppData BudgetLineIndex::reconcile(AppData document, const ChangeContext& context) {
  State& state = *state_;
  advance(document);
  if (!state.exact) {
    // Some sums may have saturated, where the order of the records counts.
    Rewrites rewrites = scanLines(document, context);
    document = withRewrites(std::move(document), std::move(rewrites));
    state.rebuild(document.operations);
    state.markReconciled(document);
    return document;
  }
  if (document.budgets.empty()) {
    state.markReconciled(document);
    return document;
  }
  const bool everyLine = !state.reconciled ||
                         !sameRecords(state.reconciledBudgets, document.budgets) ||
                         !sameRecords(state.reconciledCategories, document.categories);
  const auto budgets = budgetsById(document);
  const auto categories = categoriesById(document);
  std::unordered_map<const Operation*, std::shared_ptr<const Operation>> rewritten;
  for (const auto& [record, line] : state.lines) {
    if (!everyLine && !state.changedLines.contains(record) &&
        !state.changedMonths.contains({line.account, line.month})) {
      continue;
    }
    const auto budget = budgets.find(*record->budgetId);
    if (budget == budgets.end()) continue;
    if (auto next =
            lineInPlace(*record, *budget->second, state.spent(line, budget->second->categoryId),
                        categories, context)) {
      rewritten.emplace(record, std::move(next));
    }
  }
  state.markReconciled(document);
  if (rewritten.empty()) return document;

  // Most places hold none of the rewritten lines: a bit per address bucket
  // answers for them without a lookup.
  std::bitset<kAddressBuckets> buckets;
  for (const auto& entry : rewritten) buckets.set(addressBucket(entry.first));
  const RecordList<Operation> before = document.operations;
  std::size_t i = 0;
  for (const auto& record : before) {
    const std::size_t at = i++;
    if (!buckets.test(addressBucket(record.get()))) continue;
    const auto found = rewritten.find(record.get());
    if (found == rewritten.end()) continue;
    document.operations.set(at, found->second);
  }
  state.records = document.operations;
  // A rewritten line keeps its account, date and budget: only its address moves.
  for (const auto& [old, next] : rewritten) {
    auto node = state.lines.extract(old);
    node.key() = next.get();
    state.lines.insert(std::move(node));
  }
  return document;
}

AppData reconcileBudgetLines(AppData&& document, const ChangeContext& context) {
  Rewrites rewrites = scanLines(document, context);
  return withRewrites(std::move(document), std::move(rewrites));
}

AppData reconcileBudgetLines(const AppData& document, const ChangeContext& context) {
  // The copy comes after the scan, once the lines to rewrite are known.
  return withRewrites(document, scanLines(document, context));
}

}  // namespace calepa
