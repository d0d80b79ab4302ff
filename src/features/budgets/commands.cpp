/*
 * Carries out the budget commands as functions from the current document to a Draft. Each apply
 * function looks up its records, then answers with a refusal, with unchanged(), or with a new
 * document and its history text; the document passed in is never modified. The form's rules and
 * the building of records lie in month_plan. Each descriptor ties a command's name and input
 * fields to its apply function, and its labels repeat the history keys which that function uses,
 * so the two must be changed together.
 */
#include "features/budgets/commands.h"

#include "core/dates.h"
#include "core/month.h"
#include "features/accounts/account.h"
#include "features/categories/catalogue.h"
#include "features/recurring/commands.h"

namespace calepa {
namespace {

// "Budget Courses": the budget's category name, "—" when it has none.
std::string budgetName(const AppData& document, const Budget& budget) {
  // A category with an empty name does not end the search, but leads to the dash unless another
  // one with the same id has a name.
  for (const auto& category : document.categories) {
    if (category->id == budget.categoryId && !category->name.empty()) return category->name;
  }
  return "\u2014";
}

// `stored` separates the two cases throughout: null means create, otherwise edit.
Draft applySaveBudget(const AppData& document, const SaveBudgetCommand& command,
                      const ChangeContext& context) {
  const Budget* stored = nullptr;
  std::string accountId = command.accountId;
  if (!command.id.empty()) {
    stored = findBudget(document, command.id);
    if (stored == nullptr) return invalid("no budget has this id");
    // An edit stays on the stored budget's account; the account sent with the command counts only
    // for a new budget.
    accountId = std::string(stored->accountId);
  }
  if (planAccount(document, accountId) == nullptr) return invalid("no current account has this id");
  // Passing `stored` lets an edited budget keep its own category without being reported as its own
  // duplicate.
  const BudgetFormResult checked = checkBudgetForm(document, accountId, command.fields, stored);
  // Has to come before the error key is used: a category that is not offered leaves that key
  // unset.
  if (!checked.offered) return invalid("the budget dialog does not offer this category");
  if (!checked.ok()) return formRefused(checked.errorKey);
  if (stored == nullptr) {
    const Budget created = newBudget(*checked.values, accountId, context);
    return outcomeOf(document, upsertBudget(document, created),
                     historyText("addBudget", {{"name", budgetName(document, created)}}),
                     std::string(created.id));
  }
  const Budget edited = editBudget(*stored, *checked.values, accountId, context);
  // editBudget has just written a new updatedAt, so that member is left out of the comparison;
  // otherwise saving an untouched dialog would count as a change.
  if (sameButUpdatedAt(stored->json, edited.json)) return unchanged();
  return outcomeOf(document, upsertBudget(document, edited),
                   historyText("editBudget", {{"name", budgetName(document, edited)}}), command.id);
}

Draft applyDeleteBudget(const AppData& document, const DeleteBudgetCommand& command,
                        const ChangeContext& /*context*/) {
  // A missing budget is no error here, unlike in the other budget commands: deleting the same id
  // twice changes nothing the second time.
  const Budget* stored = findBudget(document, command.id);
  if (stored == nullptr) return unchanged();
  // The name is read from the document before the deletion, which still holds the budget.
  return outcomeOf(document, deleteBudget(document, command.id),
                   historyText("deleteBudget", {{"name", budgetName(document, *stored)}}));
}

Draft applySetBudgetActive(const AppData& document, const SetBudgetActiveCommand& command,
                           const ChangeContext& context) {
  const Budget* stored = findBudget(document, command.id);
  if (stored == nullptr) return invalid("no budget has this id");
  // Returning early also leaves updatedAt as it was.
  if (stored->active == command.active) return unchanged();
  return outcomeOf(document,
                   upsertBudget(document, withBudgetActive(*stored, command.active, context)),
                   historyText(command.active ? "activateBudget" : "deactivateBudget",
                               {{"name", budgetName(document, *stored)}}));
}

// "de mars 2026", "d’avril 2026": the month's name in lower case after its
// preposition, elided before a vowel (avril, août, octobre).
std::string ofMonthInSentence(std::string_view month) {
  std::string text = formatMonthYear(month);
  if (text.empty()) return text;
  // Lowered before the vowel test, which knows lower case only: "Avril 2026" becomes "avril 2026",
  // then "d’avril 2026". Only ASCII capitals are changed, so the first byte of an accented letter
  // is left alone.
  if (text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  const bool vowel = text[0] == 'a' || text[0] == 'o';
  return (vowel ? "d\u2019" : "de ") + text;
}

Draft applyAddPlanToMonth(const AppData& document, const AddPlanToMonthCommand& command,
                          const ChangeContext& context) {
  // Only the account's existence is checked here; for an account that is not a current account,
  // addPlanToMonth gives back the document unchanged.
  if (accountById(document, command.accountId) == nullptr) return invalid("no account has this id");
  if (!Month::parse(command.month)) {
    return invalid("month must be a month YYYY-MM");
  }
  // Worked out from the document as it was before the addition; nullopt when no transfer is
  // skipped.
  const std::optional<std::string> warning =
      skippedTransferWarning(skippedTransferLabels(document, command.accountId));
  Draft draft =
      outcomeOf(document, addPlanToMonth(document, command.accountId, command.month, context),
                historyText("addPlan", {{"ofMonth", ofMonthInSentence(command.month)}}));
  // Set on the finished draft whatever outcomeOf made of it, so that the warning does not depend
  // on something having been added.
  draft.outcome.warning = warning;
  return draft;
}

}  // namespace

// The descriptor is built once, on the first call. `categoryId` and `amount` are written through
// `fields` into the nested form, where the amount remains typed text until checkBudgetForm parses
// it.
const CommandDescriptor<SaveBudgetCommand>& SaveBudgetCommand::descriptor() {
  using C = SaveBudgetCommand;
  static const CommandDescriptor<C> descriptor{
      .name = "saveBudget",
      .summary =
          "Saves the budget dialog: creates a budget of the current account when "
          "`id` is empty, else edits that budget; answers its `id`. Refusals: "
          "`categoryRequired`, `duplicateBudget`, `invalidAmount`, "
          "`amountPositive`. A category that is not an active expense category "
          "(or the edited budget's own) is a bad request.",
      .answer = CommandAnswer::WithId,
      .fields = {field<C>("id", text(), &C::id), field<C>("accountId", text(), &C::accountId),
                 field<C>("categoryId", text(), &C::fields, &BudgetFormFields::categoryId),
                 field<C>("amount", text(), &C::fields, &BudgetFormFields::amount)},
      .labels = {"addBudget", "editBudget"},
      .apply = applySaveBudget};
  return descriptor;
}

const CommandDescriptor<DeleteBudgetCommand>& DeleteBudgetCommand::descriptor() {
  using C = DeleteBudgetCommand;
  static const CommandDescriptor<C> descriptor{
      .name = "deleteBudget",
      .summary =
          "Deletes the budget; its lines stay as they are and are no longer "
          "reconciled.",
      .fields = {field<C>("id", planRecordId(), &C::id)},
      .labels = {"deleteBudget"},
      .apply = applyDeleteBudget};
  return descriptor;
}

// The two labels are the history keys for the two directions; applySetBudgetActive picks one by
// the requested state.
const CommandDescriptor<SetBudgetActiveCommand>& SetBudgetActiveCommand::descriptor() {
  using C = SetBudgetActiveCommand;
  static const CommandDescriptor<C> descriptor{
      .name = "setBudgetActive",
      .summary = "Makes the budget active or not; the same state changes nothing.",
      .fields = {field<C>("id", planRecordId(), &C::id),
                 field<C>("active", requiredFlag("active must be a bool"), &C::active)},
      .labels = {"activateBudget", "deactivateBudget"},
      .apply = applySetBudgetActive};
  return descriptor;
}

const CommandDescriptor<AddPlanToMonthCommand>& AddPlanToMonthCommand::descriptor() {
  using C = AddPlanToMonthCommand;
  static const CommandDescriptor<C> descriptor{
      .name = "addPlanToMonth",
      .summary =
          "The account's active recurring operations and one budget line per "
          "active budget become operations of the month (the current month when "
          "`month` is empty), and the month addition's time is recorded. "
          "`warning` names the recurring transfers that were skipped because "
          "their destination can no longer receive them; it is given also when "
          "nothing else could be added.",
      .answer = CommandAnswer::WithWarning,
      .fields = {field<C>("accountId", text(), &C::accountId),
                 field<C>("month", monthText(), &C::month)},
      .labels = {"addPlan"},
      .apply = applyAddPlanToMonth};
  return descriptor;
}

}  // namespace calepa
