/*
 * Turns the commands on recurring operations into document changes: create, edit, delete, and
 * switch on or off. A descriptor names the fields to read into a command struct, and its apply
 * function works on a constant document and returns a draft: refused, unchanged, or a changed
 * document with its history text. Creating and editing share one struct and one apply function,
 * which tells them apart by an empty id.
 */
#include "features/recurring/commands.h"

#include "features/operations/commands.h"

namespace calepa {
namespace {

Draft createRecurring(const AppData& document, const SaveRecurringOperationCommand& command,
                      const ChangeContext& context) {
  // The account is tested before the form, so an unknown or non-current account is answered as an
  // invalid command rather than as an error in the dialog's fields.
  if (planAccount(document, command.accountId) == nullptr) {
    return invalid("no current account has this id");
  }
  const RecurringFormResult checked =
      checkRecurringForm(document, command.accountId, command.fields);
  if (!checked.ok()) return formRefused(checked.errorKey);
  const RecurringOperation created =
      createRecurringOperation(*checked.values, command.accountId, context);
  return outcomeOf(document, upsertRecurringOperation(document, created),
                   historyText("addRecurring", {{"label", std::string(created.label)}}),
                   std::string(created.id));
}

Draft applySaveRecurring(const AppData& document, const SaveRecurringOperationCommand& command,
                         const ChangeContext& context) {
  // The create descriptor reads accountId and no id, the edit descriptor reads id and no
  // accountId, so an empty id here means a creation.
  if (command.id.empty()) return createRecurring(document, command, context);
  const RecurringOperation* stored = findRecurringOperation(document, command.id);
  if (stored == nullptr) return invalid("no recurring operation has this id");
  // Checks against the stored account, as an edit command carries none; an edit therefore cannot
  // move the operation to another account.
  const RecurringFormResult checked =
      checkRecurringForm(document, stored->accountId, command.fields, stored->categoryId);
  if (!checked.ok()) return formRefused(checked.errorKey);
  const RecurringOperation edited =
      editRecurringOperation(*stored, *checked.values, stored->accountId, context);
  // Compares the JSON with updatedAt set aside, so saving the dialog without a change gives
  // unchanged() and no history text.
  if (sameButUpdatedAt(stored->json, edited.json)) return unchanged();
  return outcomeOf(document, upsertRecurringOperation(document, edited),
                   historyText("editRecurring", {{"label", std::string(edited.label)}}),
                   command.id);
}

Draft applyDeleteRecurring(const AppData& document, const DeleteRecurringOperationCommand& command,
                           const ChangeContext& /*context*/) {
  const RecurringOperation* stored = findRecurringOperation(document, command.id);
  // A missing id counts as already deleted, so a repeated delete gives no error, whereas editing
  // or switching a missing one is invalid.
  if (stored == nullptr) return unchanged();
  return outcomeOf(document, deleteRecurringOperation(document, command.id),
                   historyText("deleteRecurring", {{"label", std::string(stored->label)}}));
}

Draft applySetRecurringActive(const AppData& document,
                              const SetRecurringOperationActiveCommand& command,
                              const ChangeContext& context) {
  const RecurringOperation* stored = findRecurringOperation(document, command.id);
  if (stored == nullptr) return invalid("no recurring operation has this id");
  if (stored->active == command.active) return unchanged();
  return outcomeOf(
      document,
      upsertRecurringOperation(document, withRecurringActive(*stored, command.active, context)),
      historyText(command.active ? "activateRecurring" : "deactivateRecurring",
                  {{"label", std::string(stored->label)}}));
}

// The dialog's fields as typed; the type is "expense" unless "income" is sent.
template <typename C>
std::vector<Field<C>> recurringFields() {
  // Each field is reached through two member pointers, the command's fields member and then the
  // text inside it, so C must have such a member. Day and amount are read as text because
  // checkRecurringForm is what judges them.
  return {field<C>("label", text(), &C::fields, &RecurringFormFields::label),
          field<C>("type",
                   Reader<std::string>{"\"expense\" | \"income\"", true,
                                       [](const FieldInput& in) -> std::string {
                                         // Turns the parsed type back into text for the form; a
                                         // result other than Income becomes "expense".
                                         return operationTypeArgument(in) == OperationType::Income
                                                    ? "income"
                                                    : "expense";
                                       }},
                   &C::fields, &RecurringFormFields::type),
          field<C>("categoryId", text(), &C::fields, &RecurringFormFields::categoryId),
          field<C>("destinationAccountId", text(), &C::fields,
                   &RecurringFormFields::destinationAccountId),
          field<C>("day", text(), &C::fields, &RecurringFormFields::day),
          field<C>("amount", text(), &C::fields, &RecurringFormFields::amount)};
}

template <typename C>
std::vector<Field<C>> withFields(Field<C> first, std::vector<Field<C>> rest) {
  rest.insert(rest.begin(), std::move(first));
  return rest;
}

}  // namespace

const Account* planAccount(const AppData& document, std::string_view accountId) {
  const Account* account = accountById(document, accountId);
  // An unknown account and one of another type both give null, so callers cannot tell them apart
  // and createRecurring answers both with one message.
  if (account == nullptr || accountTypeOf(*account) != AccountType::Checking) return nullptr;
  return account;
}

// Shared by the edit, delete and activate descriptors, so that all three describe a bad id in the
// same words.
Reader<std::string> planRecordId() { return idText("id must name a record"); }

const CommandDescriptor<SaveRecurringOperationCommand>&
SaveRecurringOperationCommand::descriptor() {
  using C = SaveRecurringOperationCommand;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const CommandDescriptor<C> descriptor{
      .name = "upsertRecurringOperation",
      .summary =
          "Edits the recurring operation with the dialog's fields, read and "
          "refused as for `createRecurringOperation` (its account stays). An edit "
          "that changes nothing changes nothing.",
      .answer = CommandAnswer::Plain,
      .fields = withFields(field<C>("id", planRecordId(), &C::id), recurringFields<C>()),
      .labels = {"editRecurring"},
      .apply = applySaveRecurring};
  return descriptor;
}

const CommandDescriptor<SaveRecurringOperationCommand>& SaveRecurringOperationCommand::alias() {
  using C = SaveRecurringOperationCommand;
  // Uses the same struct and apply function as descriptor(), but reads accountId in place of id;
  // the id left empty is what leads applySaveRecurring to create.
  static const CommandDescriptor<C> descriptor{
      .name = "createRecurringOperation",
      .summary =
          "Creates a recurring operation of a current account from the dialog's "
          "fields as typed (`categoryId`/`destinationAccountId` \"\" for none); "
          "answers its `id`. Refusals: `nameRequired`, `dayInvalid`, "
          "`invalidAmount`, `amountPositive`, in that order. A category the "
          "dialog does not offer, and a destination that is not another account "
          "taking operations (or without the internal-transfer category), are "
          "dropped.",
      .answer = CommandAnswer::WithId,
      .fields = withFields(field<C>("accountId", text(), &C::accountId), recurringFields<C>()),
      .labels = {"addRecurring"},
      .apply = applySaveRecurring};
  return descriptor;
}

const CommandDescriptor<DeleteRecurringOperationCommand>&
DeleteRecurringOperationCommand::descriptor() {
  using C = DeleteRecurringOperationCommand;
  static const CommandDescriptor<C> descriptor{
      .name = "deleteRecurringOperation",
      .summary = "Deletes the recurring operation; the operations it produced stay.",
      .fields = {field<C>("id", planRecordId(), &C::id)},
      .labels = {"deleteRecurring"},
      .apply = applyDeleteRecurring};
  return descriptor;
}

const CommandDescriptor<SetRecurringOperationActiveCommand>&
SetRecurringOperationActiveCommand::descriptor() {
  using C = SetRecurringOperationActiveCommand;
  // labels names both keys that applySetRecurringActive can pass to historyText; a key renamed in
  // one place must be renamed in the other.
  static const CommandDescriptor<C> descriptor{
      .name = "setRecurringOperationActive",
      .summary =
          "Makes the recurring operation active or not; the same state changes "
          "nothing.",
      .fields = {field<C>("id", planRecordId(), &C::id),
                 field<C>("active", requiredFlag("active must be a bool"), &C::active)},
      .labels = {"activateRecurring", "deactivateRecurring"},
      .apply = applySetRecurringActive};
  return descriptor;
}

}  // namespace calepa
