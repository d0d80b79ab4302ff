#pragma once

// An account's month plan: its budgets and their form, the totals of the plan,
// and the addition of the plan to a month (the active recurring operations and
// a budget line per active budget become operations of that month).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/money.h"
#include "features/budgets/budget.h"
#include "features/document/change.h"
#include "features/document/document.h"

namespace calepa {

// The member order of a budget written new.
inline constexpr std::array<std::string_view, 7> kBudgetMemberOrder = {
    "id", "accountId", "categoryId", "amount", "active", "createdAt", "updatedAt"};

// The fields of the budget dialog as typed; `categoryId` is "" for none.
struct BudgetFormFields {
  std::string categoryId = {};
  std::string amount = {};
};

struct BudgetFormValues {
  std::string categoryId;
  Cents amount = Cents{0};
};

// Either the values, or the catalogue key of the first failed check, or (a
// category the dialog does not offer) neither: `offered` is false.
struct BudgetFormResult {
  std::optional<BudgetFormValues> values;
  std::string errorKey;
  bool offered = true;
  bool ok() const { return values.has_value(); }
};

// True when a budget of the account other than `excludedBudgetId` has the
// category.
bool isBudgetTaken(const AppData& document, std::string_view accountId, std::string_view categoryId,
                   std::optional<std::string_view> excludedBudgetId = {});

// True when the budget dialog offers the category: the edited budget's own,
// whatever it has become, or an active category of type expense exactly.
bool isOfferedBudgetCategory(const AppData& document, std::string_view categoryId,
                             std::optional<std::string_view> editedCategoryId = {});

// The checks of the budget dialog, in order: no category, a category already
// budgeted on the account (the edited budget left out), an amount parseAmount
// cannot read, an amount of 0 or less. A category the dialog does not offer
// is not a form failure but a wrong request (`offered` false).
BudgetFormResult checkBudgetForm(const AppData& document, std::string_view accountId,
                                 const BudgetFormFields& fields, const Budget* edited = nullptr);

// A new active budget of the account with a new id and both stamps now.
Budget newBudget(const BudgetFormValues& values, std::string_view accountId,
                 const ChangeContext& context);
// The stored budget with the form's category and amount, the account's id and
// updatedAt now.
Budget editBudget(const Budget& stored, const BudgetFormValues& values, std::string_view accountId,
                  const ChangeContext& context);
// The budget with `active` set and updatedAt now.
Budget withBudgetActive(const Budget& stored, bool active, const ChangeContext& context);

// Replaces the budget with the same id where it stands, or appends it. The
// budget lines follow at the reconciliation that settles every change.
AppData upsertBudget(const AppData& document, const Budget& budget);
// Removes that budget and nothing else: its lines keep their budgetId, amount,
// category and label, and are no longer reconciled.
AppData deleteBudget(const AppData& document, std::string_view id);
// The first budget with the id, or nullptr.
const Budget* findBudget(const AppData& document, std::string_view id);

// What the account's plan adds to a month: income and expense of its active
// recurring operations (transfers by their type), plus its active budgets as
// expenses; balance = income - expense. Sums saturate.
struct PlanTotals {
  Cents income = Cents{0};
  Cents expense = Cents{0};
  Cents balance = Cents{0};
  friend bool operator==(const PlanTotals&, const PlanTotals&) = default;
};
PlanTotals planTotals(const RecordList<RecurringOperation>& recurringOperations,
                      const RecordList<Budget>& budgets, std::string_view accountId);

// The labels of the account's active recurring transfers whose destination
// is set but is no longer another account that takes operations, in the
// recurring table's order. Adding the plan skips them.
std::vector<std::string> skippedTransferLabels(const AppData& document, std::string_view accountId);
// "A", "A et B", "A, B et C".
std::string joinLabels(const std::vector<std::string>& labels);
// The warning shown after adding the plan: nothing without skipped labels,
// "{label} n’a pas été ajouté : …" for one, "{labels} n’ont pas été ajoutés :
// …" for several.
std::optional<std::string> skippedTransferWarning(const std::vector<std::string>& labels);

// The month additions with the account's and month's record given the time,
// in place, or a new record appended.
RecordList<MonthAddition> recordMonthAddition(const RecordList<MonthAddition>& additions,
                                              std::string_view accountId, std::string_view month,
                                              std::string_view time);
// When the plan was last added to the account's month: the month addition's
// time; without one, the latest createdAt (as text) of the account's
// operations of the month that came from a recurring operation or a budget;
// else nothing.
std::optional<std::string> monthAddedAt(const AppData& document, std::string_view accountId,
                                        std::string_view month);

// True when the account has an active recurring operation or an active
// budget (the add button is enabled, even if all it would add is skipped).
bool hasActivePlan(const AppData& document, std::string_view accountId);

// Appends the month's operations of the account's plan (a month key
// YYYY-MM): for each active recurring operation in document order that is not
// a skipped transfer, the two sides of its transfer (the sending side carrying
// its id) or one unpointed operation carrying its id, dated on its day clamped
// into the month; then one budget line per active budget, dated the month's
// last day, labelled with its category's name, at the budget's amount. Records
// the month addition at `context.now`. The same document for an account that
// is not a checking account, and when nothing is to be added. Budget lines
// are brought to their remainder by the reconciliation that settles every
// change, not here.
AppData addPlanToMonth(const AppData& document, std::string_view accountId, std::string_view month,
                       const ChangeContext& context);

}  // namespace calepa
