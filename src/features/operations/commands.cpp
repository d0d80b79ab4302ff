/*
 * Turns requests that change operations into new versions of the document. Each descriptor lists
 * the fields that fill a command struct from the body, the history keys the command may use and
 * the function that applies it. That function takes the document as const, checks what the fields
 * alone cannot tell, such as whether an account exists, then hands the old version, the new one
 * and a history text to outcomeOf. In the field lists `amountText` stands before `amount`, whose
 * reader looks at whether the text was filled in.
 */
#include "features/operations/commands.h"

#include <string_view>

#include "core/money.h"
#include "features/accounts/account.h"
#include "features/categories/catalogue.h"
#include "features/operations/operations_list.h"

namespace calepa {
namespace {

// The pointer is borrowed from the shared record in the document's list, so use it only while that
// document, or another holder of the record, is alive. Null means that no record has the id.
const Operation* operationById(const AppData& document, std::string_view id) {
  const std::size_t at = document.operations.findById(id);
  return at == RecordList<Operation>::npos ? nullptr : document.operations[at].get();
}

// True when the catalogue holds the category and it fits the direction.
bool categoryFits(const AppData& document, std::string_view categoryId, OperationType type) {
  for (const auto& category : document.categories) {
    // The first category with the id settles the answer, even when it does not fit; a later one
    // with the same id is not looked at. An id the catalogue lacks falls out of the loop and fits
    // neither type.
    if (category->id == categoryId) return categoryFitsType(*category, operationTypeName(type));
  }
  return false;
}

// The typed text's cents when they are above 0.
std::optional<Cents> positiveTyped(std::string_view text) {
  const std::optional<Cents> typed = parseTypedAmount(text);
  // Zero and negative amounts end up like unreadable text, as nullopt, so callers have one case to
  // handle. One cent is the smallest amount let through.
  if (typed && *typed > Cents{0}) return typed;
  return std::nullopt;
}

// "de l’opération CARREFOUR" for one operation, "de 3 opérations" for more.
std::string operationsLabel(const AppData& document, std::string_view oneKey,
                            std::string_view manyKey, const std::vector<std::string>& ids) {
  // The text depends on how many ids were passed, not on how many records they match: three ids
  // give `manyKey` with the count "3". A single id that matches no record has no label to show, so
  // it also takes `manyKey`, with the count "1". An empty list gives "0".
  if (ids.size() == 1) {
    if (const Operation* operation = operationById(document, ids.front())) {
      return historyText(oneKey, {{"label", shownLabel(*operation)}});
    }
  }
  return historyText(manyKey, {{"count", std::to_string(ids.size())}});
}

Draft applyAddOperation(const AppData& document, const AddOperationCommand& command,
                        const ChangeContext& context) {
  // The command is const, so the typed amount and the category check work on a copy of its values.
  NewOperation values = command.values;
  if (command.amountText) {
    const std::optional<Cents> typed = positiveTyped(*command.amountText);
    // Bad typing is answered with a code and a text key, while the account checks below answer
    // with a plain reason through invalid. The amount is checked first, so a request wrong in both
    // ways reports the amount.
    if (!typed) return refused("invalidAmount", "errors.invalidAmount");
    values.amount = *typed;
  }
  const Account* account = accountById(document, values.accountId);
  if (account == nullptr) return invalid("no account has this id");
  if (!acceptsOperations(*account)) return invalid("a credit account takes no operations");
  // As the compose line does, a category that does not fit the type is not kept.
  if (values.categoryId && !categoryFits(document, *values.categoryId, values.type)) {
    // A misfit drops only the category and the operation is still added: an income sent with a
    // category that fits expenses alone is stored with none.
    values.categoryId.reset();
  }
  const Operation operation = newOperation(values, context);
  // withOperation may give no new document; the current one then stands in, so outcomeOf compares
  // the document with itself. The last argument is the new operation's id, which the descriptor
  // promises in the answer (CommandAnswer::WithId).
  return outcomeOf(document, withOperation(document, operation).value_or(document),
                   historyText("addOperation", {{"label", shownLabel(operation)}}),
                   std::string(operation.id));
}

Draft applyPatchOperation(const AppData& document, const PatchOperationCommand& command,
                          const ChangeContext& context) {
  OperationPatch patch = command.patch;
  // Text that is present replaces any amount already in the patch, even with nullopt. An unusable
  // amount is thus left out while the other members of the same edit still go through, unlike in
  // applyAddOperation, which refuses the whole request.
  if (command.amountText) patch.amount = positiveTyped(*command.amountText);
  const Operation* stored = operationById(document, command.id);
  if (stored == nullptr) return invalid("no operation has this id");
  // These tests ask whether a member is present, not what it holds, so `checked` set to false is
  // still a change. They run after the amount is settled and the id is found: an edit holding only
  // an unusable amount ends here, but with an unknown id it is a bad request.
  if (!patch.date && !patch.label && !patch.categoryId && !patch.amount && !patch.checked) {
    return unchanged();
  }
  const Operation patched = patchOperation(*stored, patch, context);
  return outcomeOf(document, withOperation(document, patched).value_or(document),
                   historyText("editOperation", {{"label", shownLabel(patched)}}));
}

Draft applyDeleteOperations(const AppData& document, const DeleteOperationsCommand& command,
                            const ChangeContext& /*context*/) {
  // The label is looked up in `document`, the version before the deletion, because the record is
  // no longer in the new one.
  return outcomeOf(document, withoutOperations(document, command.ids),
                   operationsLabel(document, "deleteOperation", "deleteOperations", command.ids));
}

Draft applyPointOperations(const AppData& document, const PointOperationsCommand& command,
                           const ChangeContext& context) {
  // The context goes to pointOperations, which builds the changed records; the history text needs
  // only the ids and the version before the change.
  return outcomeOf(document, pointOperations(document, command.ids, context),
                   operationsLabel(document, "pointOperation", "pointOperations", command.ids));
}

Draft applyMoveOperations(const AppData& document, const MoveOperationsCommand& command,
                          const ChangeContext& context) {
  // Operations moved to an account that does not exist would stay in the
  // file and show on no screen.
  if (accountById(document, command.targetAccountId) == nullptr) {
    return invalid("no account has this id");
  }
  // When withOperationsMoved gives no document, the current one is passed as the new version too.
  return outcomeOf(document,
                   withOperationsMoved(document, command.ids, command.targetAccountId, context)
                       .value_or(document),
                   operationsLabel(document, "moveOperation", "moveOperations", command.ids));
}

Draft applyAddInternalTransfer(const AppData& document, const AddInternalTransferCommand& command,
                               const ChangeContext& context) {
  TransferRequest request = command.request;
  if (command.amountText) {
    const std::optional<Cents> typed = positiveTyped(*command.amountText);
    if (!typed) return refused("invalidAmount", "errors.invalidAmount");
    request.amount = *typed;
  }
  std::optional<TransferPair> pair = buildInternalTransfer(document, request, context);
  // An empty pair covers every broken rule of a transfer at once, so the reason given names them
  // together instead of telling which account was at fault.
  if (!pair) return invalid("the transfer needs two distinct accounts that take operations");
  // The text must be built before the next step, which moves the pair away and leaves nothing
  // reliable to read the label from. It uses the sending side only, as one history entry covers
  // both operations.
  const std::string label = historyText("addTransfer", {{"label", shownLabel(pair->sending)}});
  AppData next = withTransfer(document, std::move(*pair));
  return outcomeOf(document, std::move(next), label);
}

// The typed "amountText", when the body has it.
template <typename C>
Field<C> amountTextField() {
  // Shared by the three commands that take an amount. An absent member leaves the optional empty,
  // which is how the `amount` readers and the apply functions know that nothing was typed; text
  // that is present but unreadable is kept here and judged later by positiveTyped.
  return field<C>("amountText", whenPresent(text()), &C::amountText);
}

}  // namespace

// The fallback passed to textArgument is "expense". The comparison is exact, so "Income" with a
// capital throws BadArgument just as an unknown word does.
OperationType operationTypeArgument(const FieldInput& in) {
  const std::string type = textArgument(in, "expense");
  if (type == "expense") return OperationType::Expense;
  if (type == "income") return OperationType::Income;
  throw BadArgument("type must be \"expense\" or \"income\"");
}

// The first text describes the accepted values, so it has to change together with the words
// operationTypeArgument compares.
Reader<OperationType> operationType() {
  return {"\"expense\" | \"income\"", true, operationTypeArgument};
}

// The descriptor is a function-local static, built on the first call and kept until the program
// ends, so callers may hold the reference. The others here are made the same way.
const CommandDescriptor<AddOperationCommand>& AddOperationCommand::descriptor() {
  using C = AddOperationCommand;
  static const CommandDescriptor<C> descriptor{
      .name = "addOperation",
      .summary =
          "Adds an operation; answers its `id`. `date` is YYYY-MM-DD or the text "
          "of a date field as a French user means it (\"29/12/2026\", "
          "\"29122026\", \"1/2/26\"); a text that is no date is refused as "
          "`invalidDate`. The amount is in cents above 0 (`amount`) or typed "
          "(`amountText`, read first): a typed text that is not an amount above 0 "
          "is refused as `invalidAmount`. `categoryId` is kept only when the "
          "catalogue holds it and it fits the type. An unknown or credit account "
          "is a bad request.",
      .answer = CommandAnswer::WithId,
      .fields = {field<C>("accountId", text(), &C::values, &NewOperation::accountId),
                 field<C>("date", typedDate(), &C::values, &NewOperation::date),
                 field<C>("label", text(), &C::values, &NewOperation::label),
                 field<C>("categoryId", nullableText(), &C::values, &NewOperation::categoryId),
                 field<C>("type", operationType(), &C::values, &NewOperation::type),
                 field<C>("checked", flag(), &C::values, &NewOperation::checked),
                 amountTextField<C>(),
                 customField<C>("amount", "number", true,
                                [](const FieldInput& in, C& command) {
                                  // With typed text present, `amount` is not read at all, so a bad
                                  // number beside it cannot fail the request. This relies on
                                  // amountTextField being listed earlier.
                                  if (!command.amountText) {
                                    command.values.amount = positiveCentsArgument(in);
                                  }
                                })},
      .labels = {"addOperation"},
      .apply = applyAddOperation};
  return descriptor;
}

// Despite the name "upsertOperation", this command never adds a record: applyPatchOperation
// answers an unknown id with invalid.
const CommandDescriptor<PatchOperationCommand>& PatchOperationCommand::descriptor() {
  using C = PatchOperationCommand;
  static const CommandDescriptor<C> descriptor{
      .name = "upsertOperation",
      .summary =
          "An inline edit of one operation: the members present are changed "
          "(`date` as for `addOperation`). A typed amount that is not an amount "
          "above 0 is dropped; when nothing is left to change, nothing changes. "
          "An unknown id is a bad request.",
      .fields = {field<C>("id", text(), &C::id),
                 field<C>("date", whenPresent(typedDate()), &C::patch, &OperationPatch::date),
                 field<C>("label", whenPresent(text()), &C::patch, &OperationPatch::label),
                 field<C>("categoryId", whenPresent(nullableText()), &C::patch,
                          &OperationPatch::categoryId),
                 amountTextField<C>(),
                 customField<C>("amount", "number", true,
                                [](const FieldInput& in, C& command) {
                                  // Unlike when adding, the number is read only if the body holds
                                  // the member. Otherwise the patch's amount stays empty, which
                                  // means no change to it.
                                  if (!command.amountText && in.body.find(in.name) != nullptr) {
                                    command.patch.amount = positiveCentsArgument(in);
                                  }
                                }),
                 field<C>("checked", whenPresent(flag()), &C::patch, &OperationPatch::checked)},
      .labels = {"editOperation"},
      .apply = applyPatchOperation};
  return descriptor;
}

// Both keys are listed because operationsLabel picks one or the other by the number of ids;
// pointing and moving list their pairs for the same reason.
const CommandDescriptor<DeleteOperationsCommand>& DeleteOperationsCommand::descriptor() {
  using C = DeleteOperationsCommand;
  static const CommandDescriptor<C> descriptor{.name = "deleteOperations",
                                               .summary = "Deletes the operations with these ids.",
                                               .fields = {field<C>("ids", idList(), &C::ids)},
                                               .labels = {"deleteOperation", "deleteOperations"},
                                               .apply = applyDeleteOperations};
  return descriptor;
}

const CommandDescriptor<PointOperationsCommand>& PointOperationsCommand::descriptor() {
  using C = PointOperationsCommand;
  static const CommandDescriptor<C> descriptor{
      .name = "pointOperations",
      .summary = "Points (checks) the operations with these ids.",
      .fields = {field<C>("ids", idList(), &C::ids)},
      .labels = {"pointOperation", "pointOperations"},
      .apply = applyPointOperations};
  return descriptor;
}

const CommandDescriptor<MoveOperationsCommand>& MoveOperationsCommand::descriptor() {
  using C = MoveOperationsCommand;
  static const CommandDescriptor<C> descriptor{
      .name = "moveOperations",
      .summary =
          "Moves the operations with these ids to the target account; an account "
          "that does not exist is a bad request.",
      .fields = {field<C>("ids", idList(), &C::ids),
                 field<C>("targetAccountId", text(), &C::targetAccountId)},
      .labels = {"moveOperation", "moveOperations"},
      .apply = applyMoveOperations};
  return descriptor;
}

// Fields fill the nested `request` through two member pointers, the outer struct first and then
// its member. The category reader carries a default, so a request without `categoryId` still gets
// kInternalTransferCategoryId.
const CommandDescriptor<AddInternalTransferCommand>& AddInternalTransferCommand::descriptor() {
  using C = AddInternalTransferCommand;
  static const CommandDescriptor<C> descriptor{
      .name = "addInternalTransfer",
      .summary =
          "Adds an internal transfer: one operation on each account, linked. "
          "`type` is the direction on the sending account; `categoryId` defaults "
          "to \"virement-interne\"; the amount and date are read as for "
          "`addOperation`. A transfer that breaks a rule (same, missing or credit "
          "account) is a bad request.",
      .fields = {field<C>("accountId", text(), &C::request, &TransferRequest::accountId),
                 field<C>("destinationAccountId", text(), &C::request,
                          &TransferRequest::destinationAccountId),
                 field<C>("date", typedDate(), &C::request, &TransferRequest::date),
                 field<C>("label", text(), &C::request, &TransferRequest::label),
                 field<C>("categoryId", text(std::string(kInternalTransferCategoryId)), &C::request,
                          &TransferRequest::categoryId),
                 field<C>("type", operationType(), &C::request, &TransferRequest::type),
                 amountTextField<C>(),
                 customField<C>("amount", "number", true,
                                [](const FieldInput& in, C& command) {
                                  if (!command.amountText) {
                                    command.request.amount = positiveCentsArgument(in);
                                  }
                                })},
      .labels = {"addTransfer"},
      .apply = applyAddInternalTransfer};
  return descriptor;
}

}  // namespace calepa
