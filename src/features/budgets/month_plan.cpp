/*
 * Holds the rules of an account's monthly plan: checking and storing its budgets, totalling the
 * plan, and turning it into operations of a month. A saved form passes through checkBudgetForm,
 * whose values newBudget or editBudget make into a record for upsertBudget to place in the
 * document. addPlanToMonth turns active recurring operations and budgets into operations and
 * records the time, which monthAddedAt reads back. Functions that change something return a new
 * AppData and leave their argument as it was. The transfers left out of the month are the ones
 * skippedTransferLabels names, since both use isSkippedTransfer.
 */
#include "features/budgets/month_plan.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/dates.h"
#include "core/texts.h"
#include "features/accounts/account.h"
#include "features/categories/catalogue.h"
#include "features/document/record_fields.h"
#include "features/document/record_list_ops.h"
#include "features/operations/operation.h"
#include "features/operations/operations_ops.h"
#include "features/recurring/recurring.h"

namespace calepa {
namespace {

const Category* findCategory(const AppData& document, std::string_view id) {
  return document.categories.findRecord(id);
}

const Account* findAccount(const AppData& document, std::string_view id) {
  return document.accounts.findRecord(id);
}

// A recurring transfer whose destination is set but is no longer another
// account that takes operations.
bool isSkippedTransfer(const AppData& document, const RecurringOperation& item) {
  // A transfer without a destination is not skipped: addPlanToMonth makes a plain operation of it.
  if (item.categoryId != kInternalTransferCategoryId || !item.destinationAccountId) return false;
  const std::string_view destination = *item.destinationAccountId;
  // A transfer to its own account has no other side to receive it.
  if (destination == item.accountId) return true;
  const Account* account = findAccount(document, destination);
  return account == nullptr || !acceptsOperations(*account);
}

Json setMember(const Json& record, std::string_view name, Json value) {
  return withMemberInOrder(record, name, std::move(value), kBudgetMemberOrder);
}

}  // namespace

// Inactive budgets count as well, so a category has to be freed by deletion or by an edit, not by
// deactivation. With nullopt as the excluded id, the last comparison is true for each budget and
// none is left out.
bool isBudgetTaken(const AppData& document, std::string_view accountId, std::string_view categoryId,
                   std::optional<std::string_view> excludedBudgetId) {
  return std::any_of(document.budgets.begin(), document.budgets.end(), [&](const auto& budget) {
    return budget->isRecord() && budget->accountId == accountId &&
           budget->categoryId == categoryId && budget->id != excludedBudgetId;
  });
}

bool isOfferedBudgetCategory(const AppData& document, std::string_view categoryId,
                             std::optional<std::string_view> editedCategoryId) {
  const Category* category = findCategory(document, categoryId);
  // Comes before the exception for edited budgets, so a category that no longer exists is refused
  // even to the budget that has it.
  if (category == nullptr) return false;
  // An edited budget keeps its own category, also one that is no longer an
  // active expense category (moved under an income header since), which a
  // new budget cannot choose.
  if (editedCategoryId == categoryId) return true;
  return category->type == "expense" && category->active;
}

// The checks run in a fixed order and the first failure is the one reported: an empty category
// with the amount "0" gives categoryRequired alone. `values` is set only when all of them pass.
BudgetFormResult checkBudgetForm(const AppData& document, std::string_view accountId,
                                 const BudgetFormFields& fields, const Budget* edited) {
  BudgetFormResult result;
  if (fields.categoryId.empty()) {
    result.errorKey = "budgets.categoryRequired";
    return result;
  }
  const std::optional<std::string_view> editedCategory =
      edited != nullptr ? std::optional<std::string_view>(edited->categoryId) : std::nullopt;
  if (!isOfferedBudgetCategory(document, fields.categoryId, editedCategory)) {
    // Not an error of the form but a request the dialog could not have made, hence a flag of its
    // own and no error key.
    result.offered = false;
    return result;
  }
  const std::optional<std::string_view> editedId =
      edited != nullptr ? std::optional<std::string_view>(edited->id) : std::nullopt;
  if (isBudgetTaken(document, accountId, fields.categoryId, editedId)) {
    result.errorKey = "budgets.duplicateBudget";
    return result;
  }
  // Text that is no amount and an amount that is not above zero are told apart: "0" parses and is
  // then refused by the next check.
  const std::optional<Cents> amount = parseTypedAmount(fields.amount);
  if (!amount) {
    result.errorKey = "errors.invalidAmount";
    return result;
  }
  if (*amount <= Cents{0}) {
    result.errorKey = "errors.amountPositive";
    return result;
  }
  result.values = BudgetFormValues{fields.categoryId, *amount};
  return result;
}

// A new budget starts active, with createdAt and updatedAt equal.
Budget newBudget(const BudgetFormValues& values, std::string_view accountId,
                 const ChangeContext& context) {
  return Budget::fromJson(Json(JsonObject{{"id", Json(context.ids.next())},
                                          {"accountId", Json(accountId)},
                                          {"categoryId", Json(values.categoryId)},
                                          {"amount", Json(values.amount)},
                                          {"active", Json(true)},
                                          {"createdAt", Json(context.now)},
                                          {"updatedAt", Json(context.now)}}));
}

Budget editBudget(const Budget& stored, const BudgetFormValues& values, std::string_view accountId,
                  const ChangeContext& context) {
  Json json = setMember(stored.json, "accountId", Json(accountId));
  json = setMember(json, "categoryId", Json(values.categoryId));
  json = setMember(json, "amount", Json(values.amount));
  json = setMember(json, "updatedAt", Json(context.now));
  return Budget::fromJson(std::move(json));
}

Budget withBudgetActive(const Budget& stored, bool active, const ChangeContext& context) {
  Json json = setMember(stored.json, "active", Json(active));
  json = setMember(json, "updatedAt", Json(context.now));
  return Budget::fromJson(std::move(json));
}

AppData upsertBudget(const AppData& document, const Budget& budget) {
  AppData next = document;
  next.budgets = upsertRecord(document.budgets, std::make_shared<const Budget>(budget));
  return next;
}

AppData deleteBudget(const AppData& document, std::string_view id) {
  AppData next = document;
  next.budgets = removeRecord(document.budgets, id);
  return next;
}

// The pointer borrows from the document and must not outlive it.
const Budget* findBudget(const AppData& document, std::string_view id) {
  return document.budgets.findRecord(id);
}

// Every type other than Income counts as expense, and active budgets are added to the expenses.
// Income of 200000 cents, recurring expenses of 80000 and a budget of 30000 give expenses of
// 110000 and a balance of 90000. The sums saturate instead of overflowing. Transfers that
// addPlanToMonth would skip are counted too.
PlanTotals planTotals(const RecordList<RecurringOperation>& recurringOperations,
                      const RecordList<Budget>& budgets, std::string_view accountId) {
  PlanTotals totals;
  for (const auto& item : recurringOperations) {
    if (!item->isRecord() || !item->active || item->accountId != accountId) continue;
    if (item->type == OperationType::Income) {
      totals.income = addSaturating(totals.income, item->amount);
    } else {
      totals.expense = addSaturating(totals.expense, item->amount);
    }
  }
  for (const auto& budget : budgets) {
    if (budget->isRecord() && budget->active && budget->accountId == accountId) {
      totals.expense = addSaturating(totals.expense, budget->amount);
    }
  }
  totals.balance = subtractSaturating(totals.income, totals.expense);
  return totals;
}

// Records are collected first and reduced to labels last, because the order depends on more than
// the label. The stable sort keeps records that compare equal in document order.
std::vector<std::string> skippedTransferLabels(const AppData& document,
                                               std::string_view accountId) {
  std::vector<const RecurringOperation*> skipped;
  for (const auto& item : document.recurringOperations) {
    if (item->isRecord() && item->active && item->accountId == accountId &&
        isSkippedTransfer(document, *item)) {
      skipped.push_back(item.get());
    }
  }
  std::stable_sort(skipped.begin(), skipped.end(),
                   [](const auto* a, const auto* b) { return compareRecurringOperations(*a, *b); });
  std::vector<std::string> labels;
  labels.reserve(skipped.size());
  for (const auto* item : skipped) labels.emplace_back(item->label);
  return labels;
}

std::string joinLabels(const std::vector<std::string>& labels) {
  std::string joined;
  for (std::size_t index = 0; index < labels.size(); ++index) {
    // The last label is joined with " et ", the ones before it with a comma: "A", "A et B", "A, B
    // et C".
    if (index > 0) joined += index + 1 == labels.size() ? " et " : ", ";
    joined += labels[index];
  }
  return joined;
}

std::optional<std::string> skippedTransferWarning(const std::vector<std::string>& labels) {
  if (labels.empty()) return std::nullopt;
  if (labels.size() == 1) return translate("budgets.monthSkipOne", {{"label", labels.front()}});
  return translate("budgets.monthSkipMany", {{"labels", joinLabels(labels)}});
}

// An account and month keep one record however often the plan is added: a repeated addition only
// moves addedAt to the new time.
RecordList<MonthAddition> recordMonthAddition(const RecordList<MonthAddition>& additions,
                                              std::string_view accountId, std::string_view month,
                                              std::string_view time) {
  RecordList<MonthAddition> next = additions;
  auto record = std::make_shared<const MonthAddition>(MonthAddition::fromJson(Json(JsonObject{
      {"accountId", Json(accountId)}, {"month", Json(month)}, {"addedAt", Json(time)}})));
  // The records are const and may be shared with the caller's list, so the match is replaced by a
  // new record in the copied list rather than edited. Only the first match is updated, which is
  // also the one monthAddedAt reads.
  for (auto& addition : next) {
    if (addition->isRecord() && addition->accountId == accountId && addition->month == month) {
      // Members the record holds besides the three are kept.
      Json json = addition->json;
      json = withMemberInOrder(json, "addedAt", Json(time),
                               std::array<std::string_view, 3>{"accountId", "month", "addedAt"});
      addition = std::make_shared<const MonthAddition>(MonthAddition::fromJson(std::move(json)));
      return next;
    }
  }
  next.push_back(std::move(record));
  return next;
}

std::optional<std::string> monthAddedAt(const AppData& document, std::string_view accountId,
                                        std::string_view month) {
  // A recorded addition wins; the operations are looked at only when there is none.
  for (const auto& addition : document.monthAdditions) {
    if (addition->isRecord() && addition->accountId == accountId && addition->month == month) {
      return std::string(addition->addedAt);
    }
  }
  std::optional<std::string_view> latest;
  for (const auto& operation : document.operations) {
    if (!operation->isRecord() || operation->accountId != accountId ||
        !isInMonth(operation->date, month)) {
      continue;
    }
    // Only operations that came from a recurring operation or a budget point to an addition of the
    // plan; those entered by hand carry neither id.
    if (!operation->recurringOperationId && !operation->budgetId) continue;
    // The times are compared as text, which follows time order as long as they share one format.
    if (!latest || operation->createdAt > *latest) latest = operation->createdAt;
  }
  if (!latest) return std::nullopt;
  return std::string(*latest);
}

// Tests the same three conditions as the loops of addPlanToMonth, but neither the account's type
// nor skipped transfers, so true does not promise that an addition would create operations.
bool hasActivePlan(const AppData& document, std::string_view accountId) {
  const auto mine = [&](const auto& record) {
    return record->isRecord() && record->active && record->accountId == accountId;
  };
  return std::any_of(document.recurringOperations.begin(), document.recurringOperations.end(),
                     mine) ||
         std::any_of(document.budgets.begin(), document.budgets.end(), mine);
}

// Gathers the new operations first and copies the document only when there are some. Recurring
// operations come before budget lines, each group in document order.
AppData addPlanToMonth(const AppData& document, std::string_view accountId, std::string_view month,
                       const ChangeContext& context) {
  const Account* account = findAccount(document, accountId);
  // Only an account that is found and is not a current account stops here; applyAddPlanToMonth has
  // already refused an unknown id.
  if (account != nullptr && accountTypeOf(*account) != AccountType::Checking) return document;

  std::vector<Operation> added;
  for (const auto& item : document.recurringOperations) {
    if (!item->isRecord() || !item->active || item->accountId != accountId) continue;
    if (isSkippedTransfer(document, *item)) continue;
    // The stored day is a 64-bit number: clamping it before the cast keeps the value within int,
    // so that 45 becomes 31. Fitting the day to the month's length is left to dayInMonth.
    const std::string date =
        dayInMonth(month, static_cast<int>(std::clamp<std::int64_t>(item->dayOfMonth, 0, 31)));
    // Same condition as at the start of isSkippedTransfer: a transfer that gets this far has
    // another account that takes operations as its destination.
    if (item->categoryId == kInternalTransferCategoryId && item->destinationAccountId) {
      TransferRequest request{.accountId = std::string(accountId),
                              .destinationAccountId = std::string(*item->destinationAccountId),
                              .date = date,
                              .label = std::string(item->label),
                              .categoryId = std::string(kInternalTransferCategoryId),
                              .type = item->type,
                              .amount = item->amount,
                              .recurringOperationId = std::string(item->id)};
      // Both sides are added together or not at all, so that money never leaves one account
      // without arriving in the other.
      if (std::optional<TransferPair> pair = buildInternalTransfer(document, request, context)) {
        added.push_back(std::move(pair->sending));
        added.push_back(std::move(pair->receiving));
      }
      // Also reached when no pair was built; without it the transfer would be added once more
      // below as an ordinary operation.
      continue;
    }
    // The recurring operation's id kept here is what lets monthAddedAt recognise the operation
    // later.
    NewOperation values{
        .accountId = std::string(accountId),
        .date = date,
        .label = std::string(item->label),
        .categoryId = item->categoryId ? std::optional<std::string>(std::string(*item->categoryId))
                                       : std::nullopt,
        .type = item->type,
        .amount = item->amount,
        .checked = false,
        .recurringOperationId = std::string(item->id)};
    added.push_back(newOperation(values, context));
  }
  // Budget lines are dated on the month's last day and carry the budget's id, by which their row
  // finds the budget again.
  const std::string lastDay = lastDayOfMonth(month);
  for (const auto& budget : document.budgets) {
    if (!budget->isRecord() || !budget->active || budget->accountId != accountId) continue;
    // A category that no longer exists leaves the label empty; the line is still added and keeps
    // the category's id.
    const Category* category = findCategory(document, budget->categoryId);
    NewOperation values{.accountId = std::string(accountId),
                        .date = lastDay,
                        .label = category != nullptr ? category->name : std::string(),
                        .categoryId = std::string(budget->categoryId),
                        .type = OperationType::Expense,
                        .amount = budget->amount,
                        .checked = false,
                        .budgetId = std::string(budget->id)};
    added.push_back(newOperation(values, context));
  }
  // Nothing to add means no month addition either: the document goes back as it came, without a
  // new addedAt.
  if (added.empty()) return document;

  AppData next = document;
  next.operations.reserve(next.operations.size() + added.size());
  // Moves each operation out of `added`, which must not be read after this loop.
  for (Operation& operation : added) {
    next.operations.push_back(std::make_shared<const Operation>(std::move(operation)));
  }
  next.monthAdditions = recordMonthAddition(document.monthAdditions, accountId, month, context.now);
  return next;
}

}  // namespace calepa
