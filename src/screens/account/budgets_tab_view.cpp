/*
 * Builds the Budgets tab of a checking account, and its recurring and budget dialogs, as JSON.
 * Each tab function resolves the account, reduces its operations to an AccountScan, and hands that
 * to budgetsTab, which makes the rows, totals and month links without knowing where the scan came
 * from. The scan comes either from every operation of the document or from two month ranges of a
 * ledger, and both ways must apply the same rules or the figures would depend on the caller. The
 * dialogs read no operations; they check that the account and the edited record belong together,
 * then give form values and choices.
 */
#include "screens/account/budgets_tab_view.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/collation.h"
#include "core/dates.h"
#include "core/money.h"
#include "core/texts.h"
#include "features/accounts/account.h"
#include "features/accounts/accounts_ops.h"
#include "features/budgets/budget.h"
#include "features/budgets/month_plan.h"
#include "features/categories/catalogue.h"
#include "features/document/record_fields.h"
#include "features/operations/operation.h"
#include "features/operations/operations_list.h"
#include "features/recurring/recurring.h"

namespace calepa {
namespace {

// A missing account and one of another type both give null, so callers need a single test.
const Account* currentAccount(const AppData& document, std::string_view id) {
  const Account* account = document.accounts.findRecord(id);
  return account != nullptr && accountTypeOf(*account) == AccountType::Checking ? account : nullptr;
}

const Category* findCategory(const AppData& document, std::string_view id) {
  return document.categories.findRecord(id);
}

// The category's name, or "" when it is missing.
std::string categoryName(const AppData& document, std::string_view id) {
  const Category* category = findCategory(document, id);
  return category != nullptr ? category->name : std::string();
}

// Turns the empty string that categoryName gives for a missing category into the placeholder text.
std::string orNone(std::string text) {
  return text.empty() ? translate("operations.none") : std::move(text);
}

// The sign comes from the type alone, so the amount is expected without one. An expense gets
// U+2212, the typographic minus, rather than a hyphen.
std::string amountText(OperationType type, Cents amount) {
  return type == OperationType::Income ? formatAmount(amount) : "\u2212" + formatAmount(amount);
}

std::string typeWord(OperationType type) {
  return translate(type == OperationType::Income ? "operations.income" : "operations.expense");
}

// The category cell of a recurring row: the category's name ("—" without
// one), followed for a transfer by its destination's trimmed name.
std::string recurringCategoryText(const AppData& document, const RecurringOperation& item) {
  if (!item.categoryId) return translate("operations.none");
  std::string text = categoryName(document, *item.categoryId);
  // Only the internal transfer category gets a destination. A category named "Transfer" with a
  // destination stored as " Joint " gives "Transfer Joint".
  if (*item.categoryId == kInternalTransferCategoryId && item.destinationAccountId) {
    for (const auto& account : document.accounts) {
      if (account->isRecord() && account->id == *item.destinationAccountId) {
        const std::string_view name = trimText(account->name);
        if (!name.empty()) text += " " + std::string(name);
        // The search ends at the matching account even when its name is blank; the category name
        // then stands alone.
        break;
      }
    }
  }
  return text;
}

// Inactive recurring operations are listed too, with their state in "active". What is sorted is a
// list of pointers into the document, whose own order is left as it is.
Json recurringRows(const AppData& document, std::string_view accountId) {
  std::vector<const RecurringOperation*> items;
  for (const auto& item : document.recurringOperations) {
    if (item->isRecord() && item->accountId == accountId) items.push_back(item.get());
  }
  // A stable sort keeps items that compare equal in document order, so the rows come out the same
  // each time.
  std::stable_sort(items.begin(), items.end(),
                   [](const auto* a, const auto* b) { return compareRecurringOperations(*a, *b); });
  JsonArray rows;
  rows.reserve(items.size());
  for (const RecurringOperation* item : items) {
    rows.emplace_back(JsonObject{
        {"id", Json(item->id)},
        {"label", Json(item->label)},
        {"categoryId", item->categoryId ? Json(*item->categoryId) : Json()},
        {"categoryText", Json(recurringCategoryText(document, *item))},
        {"type", Json(operationTypeName(item->type))},
        {"typeWord", Json(typeWord(item->type))},
        {"day", Json(item->dayOfMonth)},
        {"amountText", Json(amountText(item->type, item->amount))},
        {"active", Json(item->active)},
    });
  }
  return Json(std::move(rows));
}

// What the tab reads of the account's operations, in one pass: the real
// expenses of the spending month by category, and, when no month addition
// records the add month, the latest createdAt of the plan's operations in it
// (monthAddedAt gives the same answer).
struct AccountScan {
  // The keys are views of the category ids held by the operations, which saves copies but means
  // the document must outlive the scan.
  std::unordered_map<std::string_view, Cents> spent;
  // Empty when there is no trace of the plan in the add month; budgetsTab then gives a null
  // "addedOn".
  std::optional<std::string> addedAt;
};

// Reads every operation of the document once. The add month and the spending month are tested
// separately because they may be the same month, in which case one operation can count for both.
AccountScan scanAccount(const AppData& document, std::string_view accountId,
                        std::string_view spendingMonth, std::string_view addMonth) {
  AccountScan scan;
  bool recorded = false;
  for (const auto& addition : document.monthAdditions) {
    // The first matching addition settles the date, and operations created later do not change it.
    if (addition->isRecord() && addition->accountId == accountId && addition->month == addMonth) {
      scan.addedAt = std::string(addition->addedAt);
      recorded = true;
      break;
    }
  }
  std::optional<std::string_view> latest;
  for (const auto& operation : document.operations) {
    if (!operation->isRecord() || operation->accountId != accountId) continue;
    // Only operations linked to a recurring operation or a budget count as coming from the plan.
    // createdAt is compared as text, which finds the latest one as long as the timestamps share
    // one sortable format.
    if (!recorded && (operation->recurringOperationId || operation->budgetId) &&
        isInMonth(operation->date, addMonth) && (!latest || operation->createdAt > *latest)) {
      latest = operation->createdAt;
    }
    // Budget lines are kept out of the real spending, and an expense without a category has no
    // budget row to be counted in.
    if (operation->type != OperationType::Expense || operation->isBudgetLine() ||
        !operation->categoryId || !isInMonth(operation->date, spendingMonth)) {
      continue;
    }
    // A category met for the first time gets a fresh entry. The reference is used at once, and the
    // sum goes through addSaturating so that huge totals stop at the limit instead of overflowing.
    // Two expenses of 12.00 and 8.50 in one category leave 20.50.
    Cents& sum = scan.spent[*operation->categoryId];
    sum = addSaturating(sum, operation->amount);
  }
  if (!recorded && latest) scan.addedAt = std::string(*latest);
  return scan;
}

// The same from the account's ledger: only its operations of the two months.
AccountScan scanLedger(const AppData& document, const AccountOperations& ledger,
                       std::string_view spendingMonth, std::string_view addMonth) {
  // The rules match those of scanAccount and have to be changed together with them. The account
  // test is not repeated because the ledger holds this account's operations only.
  AccountScan scan;
  const std::string_view accountId = ledger.account().id;
  for (const auto& addition : document.monthAdditions) {
    if (addition->isRecord() && addition->accountId == accountId && addition->month == addMonth) {
      scan.addedAt = std::string(addition->addedAt);
      break;
    }
  }
  const std::vector<const Operation*>& sorted = ledger.sorted();
  // An addition found above makes this search needless, as `recorded` does in scanAccount.
  if (!scan.addedAt) {
    std::optional<std::string_view> latest;
    // The range is half-open and indexes the sorted list: first is included, last is not. A month
    // without operations gives equal bounds, and the loop does not run.
    const auto [first, last] = ledger.monthRange(addMonth);
    for (std::size_t i = first; i < last; ++i) {
      const Operation& operation = *sorted[i];
      if ((operation.recurringOperationId || operation.budgetId) &&
          (!latest || operation.createdAt > *latest)) {
        latest = operation.createdAt;
      }
    }
    if (latest) scan.addedAt = std::string(*latest);
  }
  const auto [first, last] = ledger.monthRange(spendingMonth);
  for (std::size_t i = first; i < last; ++i) {
    const Operation& operation = *sorted[i];
    // The month test of scanAccount is missing here because the range already covers it; the other
    // conditions are the same.
    if (operation.type != OperationType::Expense || operation.isBudgetLine() ||
        !operation.categoryId) {
      continue;
    }
    Cents& sum = scan.spent[*operation.categoryId];
    sum = addSaturating(sum, operation.amount);
  }
  return scan;
}

// Joins the account's budgets with the spending gathered by the scan. Inactive budgets keep their
// row, with their state in "active".
Json budgetRows(const AppData& document, std::string_view accountId,
                const std::unordered_map<std::string_view, Cents>& spent) {
  struct Row {
    const Budget* budget;
    // Looked up once and kept with the budget, so that the sort does not search the categories at
    // each comparison.
    std::string name;
  };
  std::vector<Row> rows;
  for (const auto& budget : document.budgets) {
    if (budget->isRecord() && budget->accountId == accountId) {
      rows.push_back({budget.get(), categoryName(document, budget->categoryId)});
    }
  }
  // The order follows the real name, so a budget whose category is missing sorts by an empty name
  // and not by the placeholder put in below. Equal names stay in document order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return lessFrench(a.name, b.name); });
  JsonArray items;
  items.reserve(rows.size());
  for (const Row& row : rows) {
    const Budget& budget = *row.budget;
    // The views in the map are compared by their text, so the budget's own copy of the id finds
    // the entry. Two budgets on the same category would each show its full spending.
    const auto found = spent.find(budget.categoryId);
    const Cents spending = found != spent.end() ? found->second : Cents{0};
    const std::string shownName = orNone(row.name);
    // Spending of zero is written without a minus, and "spent" is false; spending of 45.00 gets
    // the minus, and "spent" is true. The budget's own amount is written as an expense in either
    // case.
    items.emplace_back(JsonObject{
        {"id", Json(budget.id)},
        {"label", Json(translate("budgets.budgetLabel", {{"name", shownName}}))},
        {"categoryId", Json(budget.categoryId)},
        {"categoryText", Json(shownName)},
        {"typeWord", Json(translate("operations.expense"))},
        {"amountText", Json(amountText(OperationType::Expense, budget.amount))},
        {"spentText", Json(spending > Cents{0} ? amountText(OperationType::Expense, spending)
                                               : formatAmount(spending))},
        {"spent", Json(spending > Cents{0})},
        {"active", Json(budget.active)},
    });
  }
  return Json(std::move(items));
}

// Gives a month with its two neighbours for the navigation. The shift crosses years: from a
// January, the previous month is December of the year before.
Json monthMoves(std::string_view month) {
  return Json(JsonObject{{"month", Json(month)},
                         {"previousMonth", Json(shiftMonth(month, -1))},
                         {"nextMonth", Json(shiftMonth(month, 1))}});
}

// Heading and accounts have the same shape as in the account screen's destination groups.
Json groupsJson(const std::vector<AccountGroup>& groups) {
  JsonArray items;
  for (const AccountGroup& group : groups) {
    JsonArray accounts;
    for (const auto& member : group.accounts) {
      accounts.emplace_back(JsonObject{{"id", Json(member->id)}, {"name", Json(member->name)}});
    }
    items.emplace_back(
        JsonObject{{"heading", Json(group.label)}, {"accounts", Json(std::move(accounts))}});
  }
  return Json(std::move(items));
}

// The categories the dialogs offer: those `fits` keeps that are active, and
// the edited record's own category even when inactive (marked).
template <typename Fits>
Json offeredCategories(const AppData& document, std::optional<std::string_view> current,
                       Fits fits) {
  RecordList<Category> offered;
  for (const auto& category : document.categories) {
    // For a new record `current` is empty and equals no id, so only active categories pass. The
    // exception for the record's own category lifts the activity test alone: `fits` must still
    // accept it.
    if (fits(*category) && (category->active || current == category->id)) {
      offered.push_back(category);
    }
  }
  return categoryOptionsJson(categoryOptions(document.categoryHeaders, offered, true));
}

// The tab of a current account, with what it reads of the account's operations.
Json budgetsTab(const AppData& document, const Account* account, std::string_view today,
                std::string_view spendingMonth, std::string_view addMonth,
                const AccountScan& scan) {
  // The month of today, not one of the two months asked for; it serves the month label and
  // "isCurrentMonth".
  const std::string current = monthOf(today);
  // The totals describe the plan itself, so moving to another spending or add month leaves them
  // unchanged.
  const PlanTotals totals = planTotals(document.recurringOperations, document.budgets, account->id);
  const std::optional<std::string>& addedAt = scan.addedAt;
  return Json(JsonObject{
      {"found", Json(true)},
      {"currentMonth", Json(current)},
      {"recurring", recurringRows(document, account->id)},
      {"budgets", budgetRows(document, account->id, scan.spent)},
      {"spending",
       monthMoves(spendingMonth)
           .with("header", Json(translate("budgets.amountMonth",
                                          {{"month", formatMonthShort(spendingMonth)}})))},
      {"totals",
       Json(JsonObject{{"income", Json(formatAmount(totals.income))},
                       {"expense", Json(amountText(OperationType::Expense, totals.expense))},
                       {"balance", balanceFigure(totals.balance)}})},
      {"addToMonth",
       monthMoves(addMonth)
           .with("title", Json(formatMonthLabel(addMonth, current)))
           .with("isCurrentMonth", Json(addMonth == current))
           .with("canAdd", Json(hasActivePlan(document, account->id)))
           .with("addedOn",
                 addedAt ? Json(translate("budgets.addedOn", {{"when", formatDateTime(*addedAt)}}))
                         : Json())},
  });
}

}  // namespace

// The scan is passed as a temporary, which lives until budgetsTab has returned its finished JSON.
Json budgetsTabView(const AppData& document, std::string_view accountId, std::string_view today,
                    std::string_view spendingMonth, std::string_view addMonth) {
  const Account* account = currentAccount(document, accountId);
  if (account == nullptr) return Json(JsonObject{{"found", Json(false)}});
  return budgetsTab(document, account, today, spendingMonth, addMonth,
                    scanAccount(document, account->id, spendingMonth, addMonth));
}

Json budgetsTabView(const DocumentVersion& version, std::string_view accountId,
                    std::string_view today, std::string_view spendingMonth,
                    std::string_view addMonth) {
  const AppData& document = version.document();
  const Account* account = currentAccount(document, accountId);
  // The account is tested before the ledger is asked for, so the dereference below happens only
  // for an existing checking account.
  if (account == nullptr) return Json(JsonObject{{"found", Json(false)}});
  // Held in a local so that the ledger stays alive while scanLedger reads it and the view is
  // built.
  const std::shared_ptr<const AccountOperations> ledger = version.accountOperations(accountId);
  return budgetsTab(document, account, today, spendingMonth, addMonth,
                    scanLedger(document, *ledger, spendingMonth, addMonth));
}

Json recurringDialogView(const AppData& document, std::string_view accountId,
                         std::string_view recurringId) {
  const Account* account = currentAccount(document, accountId);
  if (account == nullptr) return Json();
  const RecurringOperation* edited = nullptr;
  if (!recurringId.empty()) {
    edited = findRecurringOperation(document, recurringId);
    // An existing id is not enough: a recurring operation of another account is refused too, so
    // the dialog cannot open it under this one.
    if (edited == nullptr || edited->accountId != account->id) return Json();
  }
  const std::optional<std::string_view> current =
      edited != nullptr ? edited->categoryId : std::nullopt;
  // Called once for each direction. The edited record's inactive category therefore shows up only
  // in a list whose direction it fits.
  const auto fitting = [&](std::string_view direction) {
    return offeredCategories(document, current, [&](const Category& category) {
      return categoryFitsType(category, direction);
    });
  };
  JsonObject values;
  if (edited == nullptr) {
    // A new recurring operation starts as an expense on day 1. The values are text, the day
    // included, because they fill form fields.
    values = {{"label", Json("")},      {"type", Json("expense")},
              {"categoryId", Json("")}, {"destinationAccountId", Json("")},
              {"day", Json("1")},       {"amount", Json("")}};
  } else {
    // A destination that is no longer eligible shows as none.
    const bool eligible =
        edited->destinationAccountId &&
        isEligibleDestination(document.accounts, account->id, *edited->destinationAccountId);
    // `eligible` is true only if a destination is stored, so the dereference is reached only with
    // a value.
    values = {{"label", Json(edited->label)},
              {"type", Json(operationTypeName(edited->type))},
              {"categoryId", Json(edited->categoryId.value_or(""))},
              {"destinationAccountId",
               Json(eligible ? *edited->destinationAccountId : std::string_view())},
              {"day", Json(std::to_string(edited->dayOfMonth))},
              {"amount", Json(formatAmountField(edited->amount))}};
  }
  return Json(JsonObject{
      {"mode", Json(edited == nullptr ? "add" : "edit")},
      {"title",
       Json(translate(edited == nullptr ? "budgets.recurringAdd" : "budgets.recurringEdit"))},
      {"values", Json(std::move(values))},
      {"categories",
       Json(JsonObject{{"expense", fitting("expense")}, {"income", fitting("income")}})},
      {"transferCategoryId", Json(kInternalTransferCategoryId)},
      {"destinationGroups", groupsJson(destinationGroups(document.accounts, account->id))},
  });
}

// An empty `budgetId` means a new budget. An unknown id, or the budget of another account, gives
// null rather than an empty form.
Json budgetDialogView(const AppData& document, std::string_view accountId,
                      std::string_view budgetId) {
  const Account* account = currentAccount(document, accountId);
  if (account == nullptr) return Json();
  const Budget* edited = nullptr;
  if (!budgetId.empty()) {
    edited = findBudget(document, budgetId);
    if (edited == nullptr || edited->accountId != account->id) return Json();
  }
  // A budget's category is not optional, so it is wrapped here to give both branches the same
  // type.
  const std::optional<std::string_view> current =
      edited != nullptr ? std::optional<std::string_view>(edited->categoryId) : std::nullopt;
  // The edited budget's own category, which the dialog always offers; else
  // (a new budget) the first offered category in document order, the one the
  // drop-down shows.
  std::string categoryId;
  if (edited != nullptr && isOfferedBudgetCategory(document, edited->categoryId, current)) {
    categoryId = edited->categoryId;
  } else {
    // Also reached when the edited budget's category is not offered. With no category on offer at
    // all, the selection stays empty.
    for (const auto& category : document.categories) {
      if (isOfferedBudgetCategory(document, category->id, current)) {
        categoryId = category->id;
        break;
      }
    }
  }
  return Json(JsonObject{
      {"mode", Json(edited == nullptr ? "add" : "edit")},
      {"title", Json(translate(edited == nullptr ? "budgets.budgetAdd" : "budgets.budgetEdit"))},
      {"values",
       Json(JsonObject{{"categoryId", Json(categoryId)},
                       {"amount", Json(edited != nullptr ? formatAmountPlain(edited->amount)
                                                         : std::string())}})},
      {"categories", offeredCategories(document, current,
                                       [&](const Category& category) {
                                         // The edited budget's category is kept whatever its type,
                                         // and offeredCategories then keeps it even when inactive.
                                         // For a new budget `current` is empty, which leaves the
                                         // active expense categories.
                                         return category.type == "expense" ||
                                                current == category.id;
                                       })},
  });
}

// Neither dialog needs a ledger, so the version only supplies its document, here and in the budget
// form below.
Json recurringDialogView(const DocumentVersion& version, std::string_view accountId,
                         std::string_view recurringId) {
  return recurringDialogView(version.document(), accountId, recurringId);
}

Json budgetDialogView(const DocumentVersion& version, std::string_view accountId,
                      std::string_view budgetId) {
  return budgetDialogView(version.document(), accountId, budgetId);
}

}  // namespace calepa
