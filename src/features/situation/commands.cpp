/*
 * The save functions look up the record by id, check the typed fields, build a new record and hand
 * the changed document to `outcomeOf` with a history text. Early exits are `invalid` for an id
 * that names nothing usable, `formRefused` for a typed value and `unchanged` when there is nothing
 * to do. Incomes and expenses are saved through the document, properties and account classes
 * through a new Situation put into a copy of it. The descriptors below tie each function to its
 * command name and to the readers that fill the command's fields.
 */
#include "features/situation/commands.h"

#include <memory>
#include <optional>
#include <vector>

#include "features/accounts/account.h"
#include "features/situation/household.h"
#include "features/situation/situation.h"
#include "features/situation/wealth.h"

namespace calepa {
namespace {

// The document is copied and only its situation pointer replaced, so `document` and any other
// holder of the old Situation keep what they had.
AppData withSituation(const AppData& document, Situation situation) {
  AppData next = document;
  next.situation = std::make_shared<const Situation>(std::move(situation));
  return next;
}

// A document without a situation reads as one shared empty one, so callers need no null check.
// Otherwise the reference points to the document's own Situation and must not be kept longer than
// that lives.
const Situation& situationOf(const AppData& document) {
  static const Situation empty = emptySituation();
  return document.situation ? *document.situation : empty;
}

// The id decides between creation and edit and is looked up before the fields are checked: an
// unknown id is refused whatever the fields hold, and never creates an income. `stored` stays null
// for a creation.
Draft applySaveIncome(const AppData& document, const SaveIncomeCommand& command,
                      const ChangeContext& context) {
  const HouseholdIncome* stored = nullptr;
  if (!command.id.empty()) {
    stored = findIncome(document, command.id);
    if (stored == nullptr) return invalid("no income has this id");
  }
  const IncomeFormResult checked = checkIncomeForm(command.fields);
  if (!checked.ok()) return formRefused(checked.errorKey);
  if (stored == nullptr) {
    // The command's id is empty on this branch, so the answer takes the id of the new income.
    const HouseholdIncome created = newIncome(*checked.values, context);
    return outcomeOf(document, saveIncome(document, created),
                     historyText("addIncome", {{"label", created.label}}), created.id);
  }
  const HouseholdIncome edited = editIncome(*stored, *checked.values, context);
  // The comparison leaves out `updatedAt`, so saving the dialog with the same values gives
  // `unchanged` rather than a history entry for a new timestamp alone.
  if (sameButUpdatedAt(stored->json, edited.json)) return unchanged();
  return outcomeOf(document, saveIncome(document, edited),
                   historyText("editIncome", {{"label", edited.label}}), command.id);
}

// An id that is already gone gives `unchanged`, not a refusal, so the same deletion can be sent
// twice. The history label comes from the stored income, because the document after the deletion
// no longer has it.
Draft applyDeleteIncome(const AppData& document, const DeleteIncomeCommand& command,
                        const ChangeContext& /*context*/) {
  const HouseholdIncome* stored = findIncome(document, command.id);
  if (stored == nullptr) return unchanged();
  return outcomeOf(document, deleteIncome(document, command.id),
                   historyText("deleteIncome", {{"label", stored->label}}));
}

// Same steps as for an income: id first, then the form, then creation or edit. The form check
// covers the detail lines too, so one bad detail refuses the whole expense and nothing is saved.
Draft applySaveExpense(const AppData& document, const SaveExpenseCommand& command,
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
  // The edit starts from the stored expense as well as the fields, which is what lets a detail
  // keep its id.
  const HouseholdExpense edited = editExpense(*stored, *checked.values, context);
  if (sameButUpdatedAt(stored->json, edited.json)) return unchanged();
  return outcomeOf(document, saveExpense(document, edited),
                   historyText("editExpense", {{"label", edited.label}}), command.id);
}

// The lookup serves twice: it tells a real deletion from an id already gone, and gives the label
// for the history.
Draft applyDeleteExpense(const AppData& document, const DeleteExpenseCommand& command,
                         const ChangeContext& /*context*/) {
  const HouseholdExpense* stored = findExpense(document, command.id);
  if (stored == nullptr) return unchanged();
  return outcomeOf(document, deleteExpense(document, command.id),
                   historyText("deleteExpense", {{"label", stored->label}}));
}

// A credit account is refused with the same answer as an unknown id: it has no wealth class of its
// own here, and is linked to a property instead.
Draft applySetAccountWealth(const AppData& document, const SetAccountWealthCommand& command,
                            const ChangeContext& /*context*/) {
  const Account* account = accountById(document, command.accountId);
  if (account == nullptr || account->accountType == AccountType::Credit) {
    return invalid("no current, savings or investment account has this id");
  }
  // The account's default class is worked out from the account and passed along, since choosing
  // that class with no holder means that no entry is kept.
  const Situation& situation = situationOf(document);
  Situation next = setAccountWealth(situation, account->id, defaultWealthClass(*account),
                                    command.wealthClass, command.holder);
  // The whole JSON is compared, with no timestamp left out. Setting an account that has no entry
  // to its default class without a holder therefore changes nothing.
  if (next.json == situation.json) return unchanged();
  return outcomeOf(document, withSituation(document, std::move(next)),
                   historyText("accountWealth", {{"name", std::string(account->name)}}));
}

// `situation` and `stored` refer to the data before the change; `saveProperty` returns a new
// Situation, which `withSituation` puts into a copy of the document.
Draft applySaveProperty(const AppData& document, const SavePropertyCommand& command,
                        const ChangeContext& context) {
  const Situation& situation = situationOf(document);
  const Property* stored = nullptr;
  if (!command.id.empty()) {
    stored = findProperty(situation, command.id);
    if (stored == nullptr) return invalid("no property has this id");
  }
  const PropertyFormResult checked = checkPropertyForm(command.fields);
  if (!checked.ok()) return formRefused(checked.errorKey);
  // `checkPropertyForm` gets only the fields, so the link is compared with the document's accounts
  // here, for creation and edit alike. A link to a savings account is refused like a link to no
  // account; without a link the check is skipped.
  if (const auto& link = checked.values->creditAccountId) {
    const Account* credit = accountById(document, *link);
    if (credit == nullptr || credit->accountType != AccountType::Credit) {
      return invalid("no credit account has this id");
    }
  }
  if (stored == nullptr) {
    const Property created = newProperty(*checked.values, context);
    // `saveProperty` gets the whole situation, not just the record, because a primary residence
    // clears the flag of the other properties.
    return outcomeOf(document, withSituation(document, saveProperty(situation, created)),
                     historyText("addProperty", {{"name", created.name}}), created.id);
  }
  const Property edited = editProperty(*stored, *checked.values, context);
  // Without this test, an edit that changes nothing would still replace the Situation and add a
  // history entry.
  if (sameButUpdatedAt(stored->json, edited.json)) return unchanged();
  return outcomeOf(document, withSituation(document, saveProperty(situation, edited)),
                   historyText("editProperty", {{"name", edited.name}}), command.id);
}

Draft applyDeleteProperty(const AppData& document, const DeletePropertyCommand& command,
                          const ChangeContext& /*context*/) {
  const Situation& situation = situationOf(document);
  const Property* stored = findProperty(situation, command.id);
  // Nothing to delete leaves the document as it is, as for incomes and expenses.
  if (stored == nullptr) return unchanged();
  return outcomeOf(document, withSituation(document, deleteProperty(situation, command.id)),
                   historyText("deleteProperty", {{"name", stored->name}}));
}

// Reads the role with "salary" as the fallback. Keys are matched exactly, so "Rent" throws
// BadArgument where "rent" is read; a bad role never reaches the form check.
Reader<IncomeRole> incomeRole() {
  return {"\"salary\" | \"rent\" | \"other\"", true, [](const FieldInput& in) {
            const std::optional<IncomeRole> role = incomeRoleFromKey(textArgument(in, "salary"));
            if (!role) throw BadArgument("role must be \"salary\", \"rent\" or \"other\"");
            return *role;
          }};
}

// There is no fallback here, unlike for the role: the class has to be given, so that a forgotten
// field can't pass for a choice.
Reader<WealthClass> wealthClass() {
  return {"\"omitted\" | \"cash\" | \"lifeInsurance\" | \"investment\" | \"outsideNet\"", false,
          [](const FieldInput& in) {
            const std::optional<WealthClass> found = wealthClassFromKey(textArgument(in));
            if (!found) throw BadArgument("wealthClass must be one of the five classes");
            return *found;
          }};
}

// The expense's detail lines; missing or null: none.
Reader<std::vector<ExpenseDetailFields>> expenseDetails() {
  return {"{ id?: string; label?: string; amount?: string }[] | null", true,
          [](const FieldInput& in) {
            // A list that is present but empty gives the same result as null: no details, so the
            // expense's own amount field counts.
            std::vector<ExpenseDetailFields> details;
            const Json* list = in.body.find(in.name);
            if (list == nullptr || list->isNull()) return details;
            // Wrong shapes throw, so a malformed list is a bad request and isn't mistaken for an
            // expense without details.
            if (!list->isArray()) throw BadArgument("details must be a list");
            for (const Json& line : list->asArray()) {
              if (!line.isObject()) throw BadArgument("each detail must be an object");
              // Wraps the detail line as the body of a FieldInput, so that its members are read by
              // the same `textArgument` as top-level fields. The texts are kept as typed; parsing
              // the amounts is left to the form check.
              const auto member = [&](std::string_view name) {
                return textArgument(FieldInput{line, name, in.context});
              };
              details.push_back({member("id"), member("label"), member("amount")});
            }
            return details;
          }};
}

}  // namespace

// The descriptor is a function-local static, built on the first call and then shared, so the
// returned reference stays valid for the rest of the program. The other descriptors work the same
// way.
const CommandDescriptor<SaveIncomeCommand>& SaveIncomeCommand::descriptor() {
  using C = SaveIncomeCommand;
  using F = IncomeFormFields;
  // `id` uses `text()` because an empty id means creation. The form's fields are reached through
  // two member pointers, first `fields`, then the member inside it. The labels are the keys
  // `applySaveIncome` passes to `historyText`; change them together.
  static const CommandDescriptor<C> descriptor{
      .name = "saveIncome",
      .summary =
          "Saves the income dialog: creates the income when `id` is empty, else "
          "edits it; answers its `id`. Refusals: `labelRequired`, "
          "`monthsInvalid`, `invalidAmount`, `amountPositive`, in that order. "
          "`rentCushion` is kept only for a rent. Amounts are typed texts read in "
          "whole euros.",
      .answer = CommandAnswer::WithId,
      .fields = {field<C>("id", text(), &C::id), field<C>("label", text(), &C::fields, &F::label),
                 field<C>("amount", text(), &C::fields, &F::amount),
                 field<C>("months", text(), &C::fields, &F::months),
                 field<C>("role", incomeRole(), &C::fields, &F::role),
                 field<C>("rentCushion", flag(), &C::fields, &F::rentCushion)},
      .labels = {"addIncome", "editIncome"},
      .apply = applySaveIncome};
  return descriptor;
}

const CommandDescriptor<DeleteIncomeCommand>& DeleteIncomeCommand::descriptor() {
  using C = DeleteIncomeCommand;
  // `nonEmptyText()` replaces the `text()` of the save command, since an empty id has no meaning
  // for a deletion. No `answer` is set, as there is no new id to give back.
  static const CommandDescriptor<C> descriptor{
      .name = "deleteIncome",
      .summary = "Deletes the income, and the properties' links to it.",
      .fields = {field<C>("id", nonEmptyText(), &C::id)},
      .labels = {"deleteIncome"},
      .apply = applyDeleteIncome};
  return descriptor;
}

const CommandDescriptor<SaveExpenseCommand>& SaveExpenseCommand::descriptor() {
  using C = SaveExpenseCommand;
  using F = ExpenseFormFields;
  // `details` has a reader of its own because it is a list of objects; the other fields are plain
  // texts and a flag. The amount stays a separate field, used when the list is empty.
  static const CommandDescriptor<C> descriptor{
      .name = "saveExpense",
      .summary =
          "Saves the expense dialog: creates the expense when `id` is empty, else "
          "edits it; answers its `id`. The label, the months, then each detail "
          "(label, amount) or, without details, the amount are checked; with "
          "details the monthly amount is their sum. A detail keeps its id when "
          "the stored expense has it; other lines get new ids.",
      .answer = CommandAnswer::WithId,
      .fields = {field<C>("id", text(), &C::id), field<C>("label", text(), &C::fields, &F::label),
                 field<C>("amount", text(), &C::fields, &F::amount),
                 field<C>("months", text(), &C::fields, &F::months),
                 field<C>("inDebtRatio", flag(), &C::fields, &F::inDebtRatio),
                 field<C>("details", expenseDetails(), &C::fields, &F::details)},
      .labels = {"addExpense", "editExpense"},
      .apply = applySaveExpense};
  return descriptor;
}

const CommandDescriptor<DeleteExpenseCommand>& DeleteExpenseCommand::descriptor() {
  using C = DeleteExpenseCommand;
  // The label key must stay the one `applyDeleteExpense` gives to `historyText`.
  static const CommandDescriptor<C> descriptor{.name = "deleteExpense",
                                               .summary = "Deletes the expense.",
                                               .fields = {field<C>("id", nonEmptyText(), &C::id)},
                                               .labels = {"deleteExpense"},
                                               .apply = applyDeleteExpense};
  return descriptor;
}

const CommandDescriptor<SetAccountWealthCommand>& SetAccountWealthCommand::descriptor() {
  using C = SetAccountWealthCommand;
  // `calepa::` is needed before `wealthClass()`: inside this member function the bare name finds
  // the command's data member, not the reader. `holder` may be empty, which stands for no holder,
  // while `accountId` may not.
  static const CommandDescriptor<C> descriptor{
      .name = "setAccountWealth",
      .summary =
          "The class and holder of a current, savings or investment account; the "
          "default class with no holder removes the account's entry.",
      .fields = {field<C>("wealthClass", calepa::wealthClass(), &C::wealthClass),
                 field<C>("accountId", nonEmptyText(), &C::accountId),
                 field<C>("holder", text(), &C::holder)},
      .labels = {"accountWealth"},
      .apply = applySetAccountWealth};
  return descriptor;
}

const CommandDescriptor<SavePropertyCommand>& SavePropertyCommand::descriptor() {
  using C = SavePropertyCommand;
  using F = PropertyFormFields;
  // The two links are plain texts so that an empty one can remove the link. Only the text is read
  // here; whether the credit account exists is settled in `applySaveProperty`.
  static const CommandDescriptor<C> descriptor{
      .name = "saveProperty",
      .summary =
          "Saves the property dialog: creates the property when `id` is empty, "
          "else edits it; answers its `id`. Refusals: `nameRequired`, "
          "`estimateRequired`, `invalidAmount`. An empty link removes it; a "
          "credit link that names no credit account is a bad request. A primary "
          "residence clears the flag of the other properties.",
      .answer = CommandAnswer::WithId,
      .fields = {field<C>("id", text(), &C::id), field<C>("name", text(), &C::fields, &F::name),
                 field<C>("estimate", text(), &C::fields, &F::estimate),
                 field<C>("holder", text(), &C::fields, &F::holder),
                 field<C>("creditAccountId", text(), &C::fields, &F::creditAccountId),
                 field<C>("rentLineId", text(), &C::fields, &F::rentLineId),
                 field<C>("primaryResidence", flag(), &C::fields, &F::primaryResidence)},
      .labels = {"addProperty", "editProperty"},
      .apply = applySaveProperty};
  return descriptor;
}

const CommandDescriptor<DeletePropertyCommand>& DeletePropertyCommand::descriptor() {
  using C = DeletePropertyCommand;
  // Only the id is read; the name for the history text is taken from the stored property.
  static const CommandDescriptor<C> descriptor{.name = "deleteProperty",
                                               .summary = "Deletes the property.",
                                               .fields = {field<C>("id", nonEmptyText(), &C::id)},
                                               .labels = {"deleteProperty"},
                                               .apply = applyDeleteProperty};
  return descriptor;
}

}  // namespace calepa
