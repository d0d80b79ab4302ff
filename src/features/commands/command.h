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
#include "features/accounts/commands.h"
#include "features/budgets/commands.h"
#include "features/document/change.h"
#include "features/document/command_descriptor.h"
#include "features/document/document.h"
#include "features/operations/commands.h"
#include "features/recurring/commands.h"
#include "features/savings/ceilings_page.h"
#include "features/savings/savings.h"
#include "features/situation/household_changes.h"
#include "features/statements/matching.h"

namespace calepa {

class BudgetLineIndex;

// A bank statement's lines imported into an account, as one change named
// after the file.
struct ImportStatementCommand {
  StatementImport import;
  std::string fileName;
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

// The commands not yet owned by their feature.
using OtherCommands =
    CommandList<ImportStatementCommand,
                // categories
                NewCategoryCommand, UpsertCategoryCommand, SetCategoryActiveCommand,
                DeleteCategoryCommand,
                // savings ceilings
                SetCeilingCommand, ApplyRefreshedCeilingsCommand,
                // the household situation
                SaveIncomeCommand, DeleteIncomeCommand, SaveExpenseCommand, DeleteExpenseCommand,
                SetAccountWealthCommand, SavePropertyCommand, DeletePropertyCommand>;

namespace detail {
template <typename... Lists>
struct JoinedCommands;
template <typename... Commands>
struct JoinedCommands<CommandList<Commands...>> {
  using type = std::variant<Commands...>;
};
template <typename... First, typename... Second, typename... Rest>
struct JoinedCommands<CommandList<First...>, CommandList<Second...>, Rest...>
    : JoinedCommands<CommandList<First..., Second...>, Rest...> {};
}  // namespace detail

// Every document command, assembled from the features' lists.
using Command = detail::JoinedCommands<AccountCommands, OperationCommands, RecurringCommands,
                                       BudgetCommands, OtherCommands>::type;

// The command of that wire name decoded from a request body: the command, a
// refusal of one of its fields, or nothing for a name no command has. Throws
// BadArgument and ArgumentTooLong as the fields' readers do.
using DecodedCommand = std::variant<std::monostate, Command, ArgumentRefusal>;
DecodedCommand decodeCommandNamed(std::string_view name, const Json& body,
                                  const DecodeContext& context);

// What the page and the documentation are told of one command.
struct CommandFacts {
  struct FieldFacts {
    std::string_view name;
    std::string_view type;
    bool optional;
  };
  std::string_view name;
  std::string_view summary;
  CommandAnswer answer;
  std::vector<FieldFacts> fields;
  std::vector<std::string_view> labels;
};
// Every command the page may send, in the features' order.
const std::vector<CommandFacts>& commandFacts();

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

}  // namespace calepa
