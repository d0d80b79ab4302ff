/*
 * Creates, edits, deletes, checks, moves and orders operations without altering the document
 * passed in: a change goes into a copy, which the caller takes as the next version. A single
 * operation is changed in its JSON first and then read back through Operation::fromJson, so that
 * its parsed fields and its JSON agree. Records that a change doesn't touch keep their pointers,
 * which is what lets AccountOperations carry them over to the next version. An empty optional
 * means that the change was refused or, for a move, that nothing moved. A transfer takes two
 * steps: buildInternalTransfer validates and makes the pair, then withTransfer appends it.
 */
#include "features/operations/operations_ops.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>

#include "core/texts.h"
#include "features/accounts/account.h"
#include "features/categories/catalogue.h"
#include "features/document/record_fields.h"

namespace calepa {
namespace {

// Returns the changed JSON rather than altering its argument, so callers must keep the result. The
// member's place comes from kOperationMemberOrder, not from the order of the calls.
Json setOperationMember(const Json& operation, std::string_view name, Json value) {
  return withMemberInOrder(operation, name, std::move(value), kOperationMemberOrder);
}

const Account* findAccount(const AppData& document, std::string_view id) {
  return document.accounts.findRecord(id);
}

// The set holds views into the strings of `ids`, which must outlive it. Ids listed twice count
// once.
std::unordered_set<std::string_view> idSet(const std::vector<std::string>& ids) {
  return std::unordered_set<std::string_view>(ids.begin(), ids.end());
}

std::shared_ptr<const Operation> rebuilt(Json json) {
  return std::make_shared<const Operation>(Operation::fromJson(std::move(json)));
}

}  // namespace

// Absent optionals leave their member out instead of writing a null, so the JSON has 9 to 12
// members. Each call draws one id from the context; both timestamps are the same instant. Only the
// label is adjusted (trimmed); the other values are taken as given.
Operation newOperation(const NewOperation& values, const ChangeContext& context) {
  JsonObject members;
  members.reserve(12);
  members.emplace_back("id", Json(context.ids.next()));
  members.emplace_back("accountId", Json(values.accountId));
  members.emplace_back("date", Json(values.date));
  members.emplace_back("label", Json(trimText(values.label)));
  if (values.categoryId) members.emplace_back("categoryId", Json(*values.categoryId));
  members.emplace_back("type", Json(operationTypeName(values.type)));
  members.emplace_back("amount", Json(values.amount));
  members.emplace_back("checked", Json(values.checked));
  if (values.recurringOperationId) {
    members.emplace_back("recurringOperationId", Json(*values.recurringOperationId));
  }
  if (values.budgetId) members.emplace_back("budgetId", Json(*values.budgetId));
  members.emplace_back("createdAt", Json(context.now));
  members.emplace_back("updatedAt", Json(context.now));
  return Operation::fromJson(Json(std::move(members)));
}

// Adds the operation or, when its id is already in the document, replaces the one there. Only an
// addition can be refused, when its account is found and doesn't accept operations; an account id
// that isn't found doesn't refuse it.
std::optional<AppData> withOperation(const AppData& document, const Operation& operation) {
  const std::size_t existing = document.operations.findById(operation.id);
  const bool added = existing == RecordList<Operation>::npos;
  if (added) {
    const Account* account = findAccount(document, operation.accountId);
    if (account != nullptr && !acceptsOperations(*account)) return std::nullopt;
  }
  AppData next = document;
  if (added) {
    next.operations.push_back(std::make_shared<const Operation>(operation));
  } else if (!(document.operations[existing]->json == operation.json)) {
    // Replaced only when the JSON differs: a new pointer for an equal record would make it look
    // changed to whatever compares versions by pointer.
    next.operations.set(existing, std::make_shared<const Operation>(operation));
  }
  return next;
}

// Absent fields stay as they are, and an empty date or an amount of zero or less is skipped while
// the rest still applies: amount 0 with label "Rent" changes the label only. `updatedAt` moves
// even when the patch holds nothing.
Operation patchOperation(const Operation& operation, const OperationPatch& patch,
                         const ChangeContext& context) {
  Json json = operation.json;
  if (patch.date && !patch.date->empty())
    json = setOperationMember(json, "date", Json(*patch.date));
  if (patch.label) json = setOperationMember(json, "label", Json(*patch.label));
  // Two levels of optional: the outer one empty leaves the category alone, the inner one empty
  // removes it, and a value sets it.
  if (patch.categoryId) {
    json = *patch.categoryId ? setOperationMember(json, "categoryId", Json(**patch.categoryId))
                             : json.without("categoryId");
  }
  if (patch.amount && *patch.amount > Cents{0})
    json = setOperationMember(json, "amount", Json(*patch.amount));
  if (patch.checked) json = setOperationMember(json, "checked", Json(*patch.checked));
  json = setOperationMember(json, "updatedAt", Json(context.now));
  return Operation::fromJson(std::move(json));
}

AppData withoutOperations(const AppData& document, const std::vector<std::string>& ids) {
  const auto listed = idSet(ids);
  AppData next = document;
  erase_if(next.operations, [&](const std::shared_ptr<const Operation>& operation) {
    return operation->isRecord() && listed.contains(operation->id);
  });
  return next;
}

AppData pointOperations(const AppData& document, const std::vector<std::string>& ids,
                        const ChangeContext& context) {
  const auto listed = idSet(ids);
  std::optional<AppData> next;
  for (std::size_t i = 0; i < document.operations.size(); ++i) {
    const Operation& operation = *document.operations[i];
    // Operations already checked are passed over, so they keep their `updatedAt` and their
    // pointer.
    if (!operation.isRecord() || operation.checked || !listed.contains(operation.id)) continue;
    Json json = setOperationMember(operation.json, "checked", Json(true));
    json = setOperationMember(json, "updatedAt", Json(context.now));
    // The copy is made at the first change only; reading goes on from `document`, so `operation`
    // isn't affected by the writes to `next`.
    if (!next) next = document;
    next->operations.set(i, rebuilt(std::move(json)));
  }
  return next ? std::move(*next) : document;
}

// Nothing is returned both when the target is unknown or refuses operations and when no listed
// operation had to move, for instance because all were already there.
std::optional<AppData> withOperationsMoved(const AppData& document,
                                           const std::vector<std::string>& ids,
                                           std::string_view targetAccountId,
                                           const ChangeContext& context) {
  const Account* target = findAccount(document, targetAccountId);
  if (target == nullptr || !acceptsOperations(*target)) return std::nullopt;
  const auto listed = idSet(ids);
  std::optional<AppData> next;
  for (std::size_t i = 0; i < document.operations.size(); ++i) {
    const Operation& operation = *document.operations[i];
    if (!operation.isRecord() || operation.accountId == targetAccountId ||
        !listed.contains(operation.id)) {
      continue;
    }
    Json json = setOperationMember(operation.json, "accountId", Json(targetAccountId));
    // The links to a budget and a recurring operation are dropped with the move; the operation
    // arrives as a plain one.
    json = json.without("budgetId").without("recurringOperationId");
    json = setOperationMember(json, "updatedAt", Json(context.now));
    if (!next) next = document;
    next->operations.set(i, rebuilt(std::move(json)));
  }
  return next;
}

// The label is worded from the other account's side: an expense on the sending account reads there
// as received from it, an income as sent to it.
std::string transferCounterpartLabel(std::string_view sendingAccountName,
                                     OperationType sendingType) {
  const std::string prefix = translate(
      sendingType == OperationType::Expense ? "operations.receivedFrom" : "operations.sentTo");
  return prefix + " " + std::string(trimText(sendingAccountName));
}

// "Sending" means the account the request was made on, even if its type is Income. The other side
// takes the opposite type and the same positive amount: an expense of 12.00 here gives an income
// of 12.00 there. Nothing is added to the document yet.
std::optional<TransferPair> buildInternalTransfer(const AppData& document,
                                                  const TransferRequest& request,
                                                  const ChangeContext& context) {
  if (request.categoryId != kInternalTransferCategoryId || request.date.empty() ||
      request.amount <= Cents{0}) {
    return std::nullopt;
  }
  const Account* sending = findAccount(document, request.accountId);
  const Account* receiving = findAccount(document, request.destinationAccountId);
  if (sending == nullptr || receiving == nullptr || sending->id == receiving->id ||
      !acceptsOperations(*sending) || !acceptsOperations(*receiving)) {
    return std::nullopt;
  }
  NewOperation first{.accountId = std::string(sending->id),
                     .date = request.date,
                     .label = request.label,
                     .categoryId = std::string(kInternalTransferCategoryId),
                     .type = request.type,
                     .amount = request.amount,
                     .checked = false,
                     .recurringOperationId = request.recurringOperationId,
                     .budgetId = std::nullopt};
  Operation sendingSide = newOperation(first, context);
  // newOperation doesn't write this member, so it is added to the JSON and the operation read
  // again.
  sendingSide = Operation::fromJson(
      sendingSide.json.with("destinationAccountId", Json(std::string(receiving->id))));

  NewOperation second{.accountId = std::string(receiving->id),
                      .date = request.date,
                      .label = transferCounterpartLabel(sending->name, request.type),
                      .categoryId = std::string(kInternalTransferCategoryId),
                      .type = request.type == OperationType::Expense ? OperationType::Income
                                                                     : OperationType::Expense,
                      .amount = request.amount,
                      .checked = false,
                      .recurringOperationId = std::nullopt,
                      .budgetId = std::nullopt};
  Operation receivingSide = newOperation(second, context);
  // Keeps the account name in the generated label as written, since labels are otherwise shown in
  // capitals.
  receivingSide = Operation::fromJson(receivingSide.json.with("preserveLabelCase", Json(true)));
  return TransferPair{std::move(sendingSide), std::move(receivingSide)};
}

// Appends both sides in one new version, so no version holds half a transfer; the conditions were
// checked when the pair was built.
AppData withTransfer(const AppData& document, TransferPair pair) {
  AppData next = document;
  next.operations.push_back(std::make_shared<const Operation>(std::move(pair.sending)));
  next.operations.push_back(std::make_shared<const Operation>(std::move(pair.receiving)));
  return next;
}

// The first key that differs decides: date, income before expense, checked before unchecked,
// budget lines last, then creation time and id. On one day an unchecked income thus precedes a
// checked expense. AccountOperations::Entry encodes this same order in numbers, so both must
// change together.
bool compareOperations(const Operation& a, const Operation& b) {
  if (a.date != b.date) return a.date < b.date;
  if (a.type != b.type) return a.type == OperationType::Income;
  if (a.checked != b.checked) return a.checked;
  if (a.isBudgetLine() != b.isBudgetLine()) return !a.isBudgetLine();
  if (a.createdAt != b.createdAt) return a.createdAt < b.createdAt;
  return a.id < b.id;
}

RecordList<Operation> sortOperations(const RecordList<Operation>& operations) {
  std::vector<std::shared_ptr<const Operation>> sorted = operations.toVector();
  // Stable, so operations equal on all the keys keep their order in the document. Only pointers
  // are sorted; the records are shared with the input list.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return compareOperations(*a, *b); });
  return RecordList<Operation>(sorted);
}

}  // namespace calepa
