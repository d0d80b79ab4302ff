/*
 * Decodes a named request into a Command, applies it and settles the result. Decoding walks the
 * types of the Command variant and compares the name with their descriptors; applying visits the
 * variant and calls the descriptor's apply function, which gives a draft. A draft with a new
 * document goes through settleDocument and is then compared with the starting document, so the
 * outcome reflects the settled records and not the raw draft. The two applyCommand overloads
 * differ only in how budget lines are reconciled.
 */
#include "features/commands/command.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/texts.h"
#include "features/budgets/reconcile.h"
#include "features/situation/household_changes.h"
#include "features/versions/document_version.h"

namespace calepa {

using Kind = CommandOutcome::Kind;

std::string undoText() { return historyText("undo"); }
std::string redoText() { return historyText("redo"); }

std::string undoTitle(const std::optional<std::string>& label) {
  return label ? historyText("undoWith", {{"action", *label}}) : historyText("nothingToUndo");
}

std::string redoTitle(const std::optional<std::string>& label) {
  return label ? historyText("redoWith", {{"action", *label}}) : historyText("nothingToRedo");
}

namespace {

// Holds for a command type with a static alias(), as SaveCategoryCommand has; other commands need
// not declare one.
template <typename C>
concept HasAlias = requires {
  C::alias();
};

// The descriptors of a command: its own, and the one of the name the page
// also sends it under.
template <typename C>
std::vector<const CommandDescriptor<C>*> descriptorsOf() {
  std::vector<const CommandDescriptor<C>*> all{&C::descriptor()};
  // The test is made at compile time, so alias() is never looked up on a type that lacks it.
  if constexpr (HasAlias<C>) all.push_back(&C::alias());
  return all;
}

template <typename C>
CommandFacts factsOf(const CommandDescriptor<C>& descriptor) {
  CommandFacts facts{descriptor.name, descriptor.summary, descriptor.answer, {}, descriptor.labels};
  for (const Field<C>& each : descriptor.fields) {
    facts.fields.push_back({each.name, each.type, each.optional});
  }
  return facts;
}

// The pointer is always null and never read; it only lets the compiler deduce the list of command
// types from the Command variant.
template <typename... Commands>
std::vector<CommandFacts> everyFacts(std::variant<Commands...>* /*tag*/) {
  std::vector<CommandFacts> facts;
  const auto add = [&facts]<typename C>(C* /*tag*/) {
    for (const CommandDescriptor<C>* descriptor : descriptorsOf<C>()) {
      // A descriptor with an empty name is left out of the facts, and decodeAmong skips it too, so
      // no request can reach it by name.
      if (!descriptor->name.empty()) facts.push_back(factsOf(*descriptor));
    }
  };
  (add(static_cast<Commands*>(nullptr)), ...);
  return facts;
}

template <typename... Commands>
DecodedCommand decodeAmong(std::variant<Commands...>* /*tag*/, std::string_view name,
                           const Json& body, const DecodeContext& context) {
  // Starts as monostate, which is what the caller gets when no name matches.
  DecodedCommand decoded;
  const auto attempt = [&]<typename C>(C* /*tag*/) {
    for (const CommandDescriptor<C>* descriptor : descriptorsOf<C>()) {
      if (descriptor->name.empty() || descriptor->name != name) continue;
      std::variant<C, ArgumentRefusal> one = decodeCommand(*descriptor, body, context);
      if (auto* refusal = std::get_if<ArgumentRefusal>(&one)) {
        decoded = std::move(*refusal);
      } else {
        decoded = Command(std::move(std::get<C>(one)));
      }
      // True means the name was found, even if a field was refused. It stops the fold below, so
      // later command types are not tried.
      return true;
    }
    return false;
  };
  (attempt(static_cast<Commands*>(nullptr)) || ...);
  return decoded;
}

}  // namespace

DecodedCommand decodeCommandNamed(std::string_view name, const Json& body,
                                  const DecodeContext& context) {
  return decodeAmong(static_cast<Command*>(nullptr), name, body, context);
}

const std::vector<CommandFacts>& commandFacts() {
  static const std::vector<CommandFacts> facts = everyFacts(static_cast<Command*>(nullptr));
  return facts;
}

namespace {

CommandOutcome applyWith(const AppData& document, const Command& command,
                         const ChangeContext& context, BudgetLineIndex* budgetLines) {
  Draft draft = std::visit(
      [&]<typename C>(const C& each) { return C::descriptor().apply(document, each, context); },
      command);
  // Without a new document there is nothing to settle: the refusal or the unchanged outcome goes
  // out as the apply function made it.
  if (!draft.after) return std::move(draft.outcome);
  AppData settled = settleDocument(document, std::move(*draft.after), context, budgetLines);
  CommandOutcome outcome = std::move(draft.outcome);
  // Compared after settling, so a draft that settles back to the starting records does not count
  // as a change. Its label is cleared because there is nothing to name in the history.
  if (sameRecords(document, settled)) {
    outcome.label.clear();
    return outcome;
  }
  outcome.kind = Kind::Changed;
  outcome.document = std::make_shared<const AppData>(std::move(settled));
  return outcome;
}

}  // namespace

CommandOutcome applyCommand(const AppData& document, const Command& command,
                            const ChangeContext& context) {
  return applyWith(document, command, context, nullptr);
}

VersionOutcome applyCommand(const DocumentVersion& version, const Command& command,
                            const ChangeContext& context) {
  VersionOutcome result;
  // The index is lent before the command runs and stays owned by the result; applyWith only
  // borrows the pointer. It is thus handed back even when the command is refused.
  result.budgetLines = version.lendBudgetLines();
  result.outcome = applyWith(version.document(), command, context, result.budgetLines.get());
  return result;
}

namespace {

// The situation keeps no trace of an account the change removed.
AppData withoutTracesOfRemovedAccounts(const AppData& before, AppData after) {
  if (after.situation == nullptr || before.accounts == after.accounts) return after;
  // These views point into the account records of `after`, so its account list must not be altered
  // while the set is in use.
  std::unordered_set<std::string_view> remaining;
  for (const auto& account : after.accounts) {
    if (account->isRecord()) remaining.insert(account->id);
  }
  Situation situation = *after.situation;
  bool changed = false;
  for (const auto& account : before.accounts) {
    // With accounts A and B before and only A after, A is skipped and B is forgotten.
    if (!account->isRecord() || remaining.contains(account->id)) continue;
    Situation forgotten = forgetAccountInSituation(situation, account->id);
    if (forgotten.json == situation.json) continue;
    situation = std::move(forgotten);
    changed = true;
  }
  // The situation is replaced only if an account really left a trace in it; otherwise the document
  // keeps the same shared record.
  if (changed) after.situation = std::make_shared<const Situation>(std::move(situation));
  return after;
}

}  // namespace

AppData settleDocument(AppData document, const ChangeContext& context) {
  return reconcileBudgetLines(std::move(document), context);
}

AppData settleDocument(const AppData& before, AppData after, const ChangeContext& context,
                       BudgetLineIndex* budgetLines) {
  after = withoutTracesOfRemovedAccounts(before, std::move(after));
  // An index passed in is advanced by this call, so it must be the one that belongs to `before`.
  return budgetLines != nullptr ? budgetLines->reconcile(std::move(after), context)
                                : reconcileBudgetLines(std::move(after), context);
}

}  // namespace calepa
