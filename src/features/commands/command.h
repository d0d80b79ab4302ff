#pragma once

// The changes the page can ask for, as values. A command is decoded from a
// request by the host, applied here to one version of the document, and its
// outcome says whether the document changed, stayed as it was, or was refused.
// The rules that follow every change run once, after the command, whatever it
// was (settleDocument).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/money.h"
#include "features/accounts/account_form.h"
#include "features/budgets/month_plan.h"
#include "features/document/change.h"
#include "features/document/document.h"
#include "features/operations/operations_ops.h"
#include "features/recurring/recurring.h"
#include "features/savings/ceilings_page.h"
#include "features/savings/savings.h"
#include "features/situation/household_changes.h"
#include "features/statements/matching.h"

namespace calepa {

class BudgetLineIndex;

// Creates the account when `id` is empty, else edits that account.
struct SaveAccountCommand {
  std::string id;
  AccountFormFields fields;
};

struct DeleteAccountCommand {
  std::string id;
};

// The opening balance as typed (`text`), or in cents when no text is given.
struct SetInitialBalanceCommand {
  std::string id;
  std::optional<std::string> text;
  Cents amount = 0;
};

// `amountText` as typed replaces `values.amount` when present.
struct AddOperationCommand {
  NewOperation values;
  std::optional<std::string> amountText;
};

// An inline edit: the members present in the patch change; a typed amount
// that is not an amount above 0 is dropped, the rest applies.
struct UpsertOperationCommand {
  std::string id;
  OperationPatch patch;
  std::optional<std::string> amountText;
};

struct DeleteOperationsCommand {
  std::vector<std::string> ids;
};

struct PointOperationsCommand {
  std::vector<std::string> ids;
};

struct MoveOperationsCommand {
  std::vector<std::string> ids;
  std::string targetAccountId;
};

struct AddInternalTransferCommand {
  TransferRequest request;
  std::optional<std::string> amountText;
};

// A bank statement's lines imported into an account, as one change named
// after the file.
struct ImportStatementCommand {
  StatementImport import;
  std::string fileName;
};

// ---- The month plan: recurring operations, budgets, additions to a month ----

// A new recurring operation of a current account, from the dialog's fields.
struct CreateRecurringOperationCommand {
  std::string accountId;
  RecurringFormFields fields;
};

// The recurring operation edited with the dialog's fields.
struct UpsertRecurringOperationCommand {
  std::string id;
  RecurringFormFields fields;
};

struct DeleteRecurringOperationCommand {
  std::string id;
};

struct SetRecurringOperationActiveCommand {
  std::string id;
  bool active = true;
};

// Creates a budget of the current account when `id` is empty, else edits it.
struct SaveBudgetCommand {
  std::string id;
  std::string accountId;
  BudgetFormFields fields;
};

struct DeleteBudgetCommand {
  std::string id;
};

struct SetBudgetActiveCommand {
  std::string id;
  bool active = true;
};

// The account's plan added to the month (YYYY-MM).
struct AddPlanToMonthCommand {
  std::string accountId;
  std::string month;
};

// Categories. A category's type follows its header; the form's checks refuse
// an empty name and a header that is not one of the document's.
struct NewCategoryCommand {
  std::string name;
  std::string headerId;
};

struct UpsertCategoryCommand {
  std::string id;
  std::string name;
  std::string headerId;
};

struct SetCategoryActiveCommand {
  std::string id;
  bool active = true;
};

// With its budgets; its operations and recurring operations lose it.
struct DeleteCategoryCommand {
  std::string id;
};

// Savings ceilings. A ceiling field as typed when it loses the focus (read by
// ceilingFromText against the stored ceiling); the five regulated ceilings
// read from the official page, dated `today` (YYYY-MM-DD).
struct SetCeilingCommand {
  SavingsProduct product = SavingsProduct::LivretA;
  std::string text;
};

struct ApplyRefreshedCeilingsCommand {
  RefreshedCeilings ceilings{};
  std::string today;
};

// ---- The household situation ----

// Creates the income when `id` is empty, else edits it.
struct SaveIncomeCommand {
  std::string id;
  IncomeFormFields fields;
};

// With the properties' links to it.
struct DeleteIncomeCommand {
  std::string id;
};

// Creates the expense when `id` is empty, else edits it.
struct SaveExpenseCommand {
  std::string id;
  ExpenseFormFields fields;
};

struct DeleteExpenseCommand {
  std::string id;
};

// The wealth class and holder of a current, savings or investment account.
struct SetAccountWealthCommand {
  std::string accountId;
  WealthClass wealthClass = WealthClass::Omitted;
  std::string holder;
};

// Creates the property when `id` is empty, else edits it.
struct SavePropertyCommand {
  std::string id;
  PropertyFormFields fields;
};

struct DeletePropertyCommand {
  std::string id;
};

using Command = std::variant<
    SaveAccountCommand, DeleteAccountCommand, SetInitialBalanceCommand, AddOperationCommand,
    UpsertOperationCommand, DeleteOperationsCommand, PointOperationsCommand, MoveOperationsCommand,
    AddInternalTransferCommand, ImportStatementCommand,
    // the month plan
    CreateRecurringOperationCommand, UpsertRecurringOperationCommand,
    DeleteRecurringOperationCommand, SetRecurringOperationActiveCommand, SaveBudgetCommand,
    DeleteBudgetCommand, SetBudgetActiveCommand, AddPlanToMonthCommand,
    // categories
    NewCategoryCommand, UpsertCategoryCommand, SetCategoryActiveCommand, DeleteCategoryCommand,
    // savings ceilings
    SetCeilingCommand, ApplyRefreshedCeilingsCommand,
    // the household situation
    SaveIncomeCommand, DeleteIncomeCommand, SaveExpenseCommand, DeleteExpenseCommand,
    SetAccountWealthCommand, SavePropertyCommand, DeletePropertyCommand>;

struct CommandOutcome {
  enum class Kind : std::uint8_t {
    Changed,    // `document` is the new version
    Unchanged,  // nothing to do: no new version, nothing to write
    Refused,    // a form check failed: `code` and the catalogue key `textKey`
    Invalid,    // the request names what does not exist or cannot be: `message`
  };
  Kind kind = Kind::Unchanged;
  std::shared_ptr<const AppData> document;
  std::string code;
  std::string textKey;
  std::string message;
  // The id of the record the command created or saved, when it has one.
  std::string recordId;
  // What undoing the change would undo, in French ("ajout de l’opération
  // CARREFOUR"); set when the document changed.
  std::string label;
  // A notice to show beside the outcome, whatever it is (the transfers that
  // adding a month's plan skipped).
  std::optional<std::string> warning;

  bool changed() const { return kind == Kind::Changed; }
};

// Applies the command to the document, then settles the result. Never throws
// for a request that is well formed: a missing record is an Invalid outcome.
// With the budget-line index of the document, reconciliation reads only the
// operations the command changed; the index then describes the outcome's
// document (or the draft that a no-op dropped: advance it back).
CommandOutcome applyCommand(const AppData& document, const Command& command,
                            const ChangeContext& context, BudgetLineIndex* budgetLines = nullptr);

// The rules that follow every change of the document, run once after each
// command: the household situation forgets the accounts the change removed,
// and budget lines are brought in line with the spending of their month
// (through the index when one is given, by a full scan otherwise).
AppData settleDocument(const AppData& before, AppData after, const ChangeContext& context,
                       BudgetLineIndex* budgetLines = nullptr);
// A document settled on its own, with no earlier version to compare it to
// (a fixture, say): its budget lines reconciled.
AppData settleDocument(AppData document, const ChangeContext& context);

// The names and tooltips of the undo and redo buttons: "Annuler", and
// "Annuler : ajout de l’opération CARREFOUR" for the label of the change, or
// "Rien à annuler" without one; the same for "Rétablir".
std::string undoText();
std::string redoText();
std::string undoTitle(const std::optional<std::string>& label);
std::string redoTitle(const std::optional<std::string>& label);

// True when the two versions hold the same records (the same pointers) in
// every list: the cheap test of "nothing changed" between versions.
bool sameRecords(const AppData& a, const AppData& b);

}  // namespace calepa
