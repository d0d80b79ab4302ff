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

#include "features/accounts/commands.h"
#include "features/budgets/commands.h"
#include "features/budgets/reconcile.h"
#include "features/categories/commands.h"
#include "features/document/change.h"
#include "features/document/command_descriptor.h"
#include "features/document/document.h"
#include "features/operations/commands.h"
#include "features/recurring/commands.h"
#include "features/savings/commands.h"
#include "features/situation/commands.h"
#include "features/statements/commands.h"

namespace calepa {

class DocumentVersion;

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
                                       BudgetCommands, CategoryCommands, SavingsCommands,
                                       SituationCommands, StatementCommands>::type;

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
// Budget lines are reconciled by a full scan (the reference).
CommandOutcome applyCommand(const AppData& document, const Command& command,
                            const ChangeContext& context);

// A command applied to a version of the document: the outcome, and the
// budget-line index advanced along (it describes the outcome's document, or
// the draft that a refused or empty change dropped), for the version to keep
// (DocumentVersion::keepBudgetLines) and the next one to take over.
struct VersionOutcome {
  CommandOutcome outcome;
  std::unique_ptr<BudgetLineIndex> budgetLines;
};
// The same as above, reconciling through the version's index: only the
// operations the command changed are read. The version is not changed.
VersionOutcome applyCommand(const DocumentVersion& version, const Command& command,
                            const ChangeContext& context);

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
