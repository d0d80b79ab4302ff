#include "features/commands/command.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/dates.h"
#include "core/texts.h"
#include "features/accounts/account.h"
#include "features/accounts/accounts_ops.h"
#include "features/accounts/commands.h"
#include "features/accounts/situation_view.h"
#include "features/budgets/commands.h"
#include "features/budgets/reconcile.h"
#include "features/categories/catalogue.h"
#include "features/categories/category_changes.h"
#include "features/document/category_deletion.h"
#include "features/document/record_fields.h"
#include "features/operations/commands.h"
#include "features/operations/operation.h"
#include "features/operations/operations_list.h"
#include "features/recurring/commands.h"
#include "features/situation/household_changes.h"

namespace calepa {
namespace {

using Kind = CommandOutcome::Kind;

Draft apply(const AppData& document, const ImportStatementCommand& command,
            const ChangeContext& context) {
  std::optional<ImportOutcome> imported = importStatement(document, command.import, context);
  if (!imported) return invalid("no account that takes operations has this id");
  return outcomeOf(document, std::move(imported->document),
                   translate("statements.historyImport", {{"file", command.fileName}}));
}

// ---- Categories ----

// The refusal of the category form's first failed check, if any.
std::optional<CommandOutcome> refusedCategoryForm(const AppData& document, std::string_view name,
                                                  std::string_view headerId) {
  const std::optional<std::string_view> key =
      checkCategoryForm(document.categoryHeaders, name, headerId);
  if (!key) return std::nullopt;
  return refused(std::string(key->substr(key->find('.') + 1)), std::string(*key));
}

Draft apply(const AppData& document, const NewCategoryCommand& command,
            const ChangeContext& context) {
  if (auto refusal = refusedCategoryForm(document, command.name, command.headerId)) {
    return *refusal;
  }
  const Category category = newCategory(
      command.name, *findCategoryHeader(document.categoryHeaders, command.headerId), context);
  return outcomeOf(document, upsertCategory(document, category),
                   historyText("addCategory", {{"name", category.name}}), category.id);
}

Draft apply(const AppData& document, const UpsertCategoryCommand& command,
            const ChangeContext& context) {
  const Category* stored = findCategory(document.categories, command.id);
  if (stored == nullptr) return invalid("no category has this id");
  if (auto refusal = refusedCategoryForm(document, command.name, command.headerId)) {
    return *refusal;
  }
  const CategoryHeader& header = *findCategoryHeader(document.categoryHeaders, command.headerId);
  // Saving the form as it stands changes nothing, not even the stamp.
  if (stored->name == trimText(command.name) && stored->headerId == header.id &&
      stored->type == header.type) {
    return unchanged();
  }
  const Category edited = editedCategory(*stored, command.name, header, context);
  return outcomeOf(document, upsertCategory(document, edited),
                   historyText("editCategory", {{"name", edited.name}}), command.id);
}

Draft apply(const AppData& document, const SetCategoryActiveCommand& command,
            const ChangeContext& context) {
  const Category* stored = findCategory(document.categories, command.id);
  if (stored == nullptr) return invalid("no category has this id");
  return outcomeOf(document, setCategoryActive(document, command.id, command.active, context),
                   historyText(command.active ? "activateCategory" : "deactivateCategory",
                               {{"name", stored->name}}));
}

Draft apply(const AppData& document, const DeleteCategoryCommand& command,
            const ChangeContext& context) {
  const Category* stored = findCategory(document.categories, command.id);
  if (stored == nullptr) return unchanged();
  return outcomeOf(document, deleteCategory(document, command.id, context),
                   historyText("deleteCategory", {{"name", stored->name}}));
}

// ---- Savings ceilings ----

Draft apply(const AppData& document, const SetCeilingCommand& command, const ChangeContext&) {
  const std::optional<Cents> current =
      document.savingsCeilings ? document.savingsCeilings->ceiling(command.product) : std::nullopt;
  const std::optional<Cents> value = ceilingFromText(command.product, command.text, current);
  if (value == current) return unchanged();
  return outcomeOf(document, setCeiling(document, command.product, value),
                   historyText("setCeiling", {{"product", productLabel(command.product)}}));
}

Draft apply(const AppData& document, const ApplyRefreshedCeilingsCommand& command,
            const ChangeContext&) {
  if (!parseIsoDate(command.today)) return invalid("today must be a date YYYY-MM-DD");
  for (const Cents ceiling : command.ceilings) {
    if (ceiling <= 0) return invalid("every refreshed ceiling must be above 0");
  }
  return outcomeOf(document, applyRefreshedCeilings(document, command.ceilings, command.today),
                   historyText("refreshCeilings"));
}

// ---- The household situation ----

AppData withSituation(const AppData& document, Situation situation) {
  AppData next = document;
  next.situation = std::make_shared<const Situation>(std::move(situation));
  return next;
}

const Situation& situationOf(const AppData& document) {
  static const Situation empty = emptySituation();
  return document.situation ? *document.situation : empty;
}

Draft apply(const AppData& document, const SaveIncomeCommand& command,
            const ChangeContext& context) {
  const HouseholdIncome* stored = nullptr;
  if (!command.id.empty()) {
    stored = findIncome(document, command.id);
    if (stored == nullptr) return invalid("no income has this id");
  }
  const IncomeFormResult checked = checkIncomeForm(command.fields);
  if (!checked.ok()) return formRefused(checked.errorKey);
  if (stored == nullptr) {
    const HouseholdIncome created = newIncome(*checked.values, context);
    return outcomeOf(document, saveIncome(document, created),
                     historyText("addIncome", {{"label", created.label}}), created.id);
  }
  const HouseholdIncome edited = editIncome(*stored, *checked.values, context);
  if (sameButUpdatedAt(stored->json, edited.json)) return unchanged();
  return outcomeOf(document, saveIncome(document, edited),
                   historyText("editIncome", {{"label", edited.label}}), command.id);
}

Draft apply(const AppData& document, const DeleteIncomeCommand& command,
            const ChangeContext& /*context*/) {
  const HouseholdIncome* stored = findIncome(document, command.id);
  if (stored == nullptr) return unchanged();
  return outcomeOf(document, deleteIncome(document, command.id),
                   historyText("deleteIncome", {{"label", stored->label}}));
}

Draft apply(const AppData& document, const SaveExpenseCommand& command,
            const ChangeContext& context) {
  const HouseholdExpense* stored = nullptr;
  if (!command.id.empty()) {
    stored = findExpense(document, command.id);
    if (stored == nullptr) return invalid("no expense has this id");
  }
  const ExpenseFormResult checked = checkExpenseForm(command.fields);
  if (!checked.ok()) return formRefused(checked.errorKey);
  if (stored == nullptr) {
    const HouseholdExpense created = newExpense(*checked.values, context);
    return outcomeOf(document, saveExpense(document, created),
                     historyText("addExpense", {{"label", created.label}}), created.id);
  }
  const HouseholdExpense edited = editExpense(*stored, *checked.values, context);
  if (sameButUpdatedAt(stored->json, edited.json)) return unchanged();
  return outcomeOf(document, saveExpense(document, edited),
                   historyText("editExpense", {{"label", edited.label}}), command.id);
}

Draft apply(const AppData& document, const DeleteExpenseCommand& command,
            const ChangeContext& /*context*/) {
  const HouseholdExpense* stored = findExpense(document, command.id);
  if (stored == nullptr) return unchanged();
  return outcomeOf(document, deleteExpense(document, command.id),
                   historyText("deleteExpense", {{"label", stored->label}}));
}

Draft apply(const AppData& document, const SetAccountWealthCommand& command,
            const ChangeContext& /*context*/) {
  const Account* account = accountById(document, command.accountId);
  if (account == nullptr || account->accountType == AccountType::Credit) {
    return invalid("no current, savings or investment account has this id");
  }
  const Situation& situation = situationOf(document);
  Situation next = setAccountWealth(situation, account->id, defaultWealthClass(*account),
                                    command.wealthClass, command.holder);
  if (next.json == situation.json) return unchanged();
  return outcomeOf(document, withSituation(document, std::move(next)),
                   historyText("accountWealth", {{"name", std::string(account->name)}}));
}

Draft apply(const AppData& document, const SavePropertyCommand& command,
            const ChangeContext& context) {
  const Situation& situation = situationOf(document);
  const Property* stored = nullptr;
  if (!command.id.empty()) {
    stored = findProperty(situation, command.id);
    if (stored == nullptr) return invalid("no property has this id");
  }
  const PropertyFormResult checked = checkPropertyForm(command.fields);
  if (!checked.ok()) return formRefused(checked.errorKey);
  if (const auto& link = checked.values->creditAccountId) {
    const Account* credit = accountById(document, *link);
    if (credit == nullptr || credit->accountType != AccountType::Credit) {
      return invalid("no credit account has this id");
    }
  }
  if (stored == nullptr) {
    const Property created = newProperty(*checked.values, context);
    return outcomeOf(document, withSituation(document, saveProperty(situation, created)),
                     historyText("addProperty", {{"name", created.name}}), created.id);
  }
  const Property edited = editProperty(*stored, *checked.values, context);
  if (sameButUpdatedAt(stored->json, edited.json)) return unchanged();
  return outcomeOf(document, withSituation(document, saveProperty(situation, edited)),
                   historyText("editProperty", {{"name", edited.name}}), command.id);
}

Draft apply(const AppData& document, const DeletePropertyCommand& command,
            const ChangeContext& /*context*/) {
  const Situation& situation = situationOf(document);
  const Property* stored = findProperty(situation, command.id);
  if (stored == nullptr) return unchanged();
  return outcomeOf(document, withSituation(document, deleteProperty(situation, command.id)),
                   historyText("deleteProperty", {{"name", stored->name}}));
}

}  // namespace

std::string undoText() { return historyText("undo"); }
std::string redoText() { return historyText("redo"); }

std::string undoTitle(const std::optional<std::string>& label) {
  return label ? historyText("undoWith", {{"action", *label}}) : historyText("nothingToUndo");
}

std::string redoTitle(const std::optional<std::string>& label) {
  return label ? historyText("redoWith", {{"action", *label}}) : historyText("nothingToRedo");
}

namespace {

template <typename C>
concept Described = requires {
  C::descriptor();
};

template <typename C>
Draft applyOne(const AppData& document, const C& command, const ChangeContext& context) {
  if constexpr (Described<C>) {
    return C::descriptor().apply(document, command, context);
  } else {
    return apply(document, command, context);
  }
}

template <typename C>
CommandFacts factsOf(const CommandDescriptor<C>& descriptor) {
  CommandFacts facts{descriptor.name, descriptor.summary, descriptor.answer, {}, descriptor.labels};
  for (const Field<C>& each : descriptor.fields) {
    facts.fields.push_back({each.name, each.type, each.optional});
  }
  return facts;
}

template <typename... Commands>
std::vector<CommandFacts> everyFacts(std::variant<Commands...>* /*tag*/) {
  std::vector<CommandFacts> facts;
  const auto add = [&facts]<typename C>(C* /*tag*/) {
    if constexpr (Described<C>) {
      if (!C::descriptor().name.empty()) facts.push_back(factsOf(C::descriptor()));
    }
  };
  (add(static_cast<Commands*>(nullptr)), ...);
  return facts;
}

template <typename... Commands>
DecodedCommand decodeAmong(std::variant<Commands...>* /*tag*/, std::string_view name,
                           const Json& body, const DecodeContext& context) {
  DecodedCommand decoded;
  const auto attempt = [&]<typename C>(C* /*tag*/) {
    if constexpr (Described<C>) {
      if (C::descriptor().name.empty() || C::descriptor().name != name) return false;
      std::variant<C, ArgumentRefusal> one = decodeCommand(C::descriptor(), body, context);
      if (auto* refusal = std::get_if<ArgumentRefusal>(&one)) {
        decoded = std::move(*refusal);
      } else {
        decoded = Command(std::move(std::get<C>(one)));
      }
      return true;
    } else {
      return false;
    }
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

CommandOutcome applyCommand(const AppData& document, const Command& command,
                            const ChangeContext& context, BudgetLineIndex* budgetLines) {
  Draft draft =
      std::visit([&](const auto& each) { return applyOne(document, each, context); }, command);
  if (!draft.after) return std::move(draft.outcome);
  AppData settled = settleDocument(document, std::move(*draft.after), context, budgetLines);
  CommandOutcome outcome = std::move(draft.outcome);
  if (sameRecords(document, settled)) {
    outcome.label.clear();
    return outcome;
  }
  outcome.kind = Kind::Changed;
  outcome.document = std::make_shared<const AppData>(std::move(settled));
  return outcome;
}

namespace {

// The situation keeps no trace of an account the change removed.
AppData withoutTracesOfRemovedAccounts(const AppData& before, AppData after) {
  if (after.situation == nullptr || before.accounts == after.accounts) return after;
  std::unordered_set<std::string_view> remaining;
  for (const auto& account : after.accounts) {
    if (account->isRecord()) remaining.insert(account->id);
  }
  Situation situation = *after.situation;
  bool changed = false;
  for (const auto& account : before.accounts) {
    if (!account->isRecord() || remaining.contains(account->id)) continue;
    Situation forgotten = forgetAccountInSituation(situation, account->id);
    if (forgotten.json == situation.json) continue;
    situation = std::move(forgotten);
    changed = true;
  }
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
  return budgetLines != nullptr ? budgetLines->reconcile(std::move(after), context)
                                : reconcileBudgetLines(std::move(after), context);
}

}  // namespace calepa
