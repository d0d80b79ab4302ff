// Views: accounts, accountDialog, formatAmountField, amountValue. Commands:
// saveAccount, deleteAccount, setInitialBalance, addOperation, upsertOperation,
// deleteOperations, pointOperations, moveOperations, addInternalTransfer.

#include "host/routes_accounts.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/dates.h"
#include "core/ids.h"
#include "core/money.h"
#include "core/texts.h"
#include "features/accounts/account.h"
#include "features/accounts/account_form.h"
#include "features/accounts/accounts_ops.h"
#include "features/accounts/accounts_view.h"
#include "features/budgets/operation_changes.h"
#include "features/categories/catalogue.h"
#include "features/document/change.h"
#include "features/document/document.h"
#include "features/operations/operation.h"
#include "features/operations/operations_ops.h"
#include "host/http.h"
#include "host/route_helpers.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

// True when the catalogue holds the category and it fits the direction.
bool categoryFits(const AppData& document, std::string_view categoryId, OperationType type) {
  for (const auto& category : document.categories) {
    if (category->id == categoryId) return categoryFitsType(*category, operationTypeName(type));
  }
  return false;
}

// The typed "amountText" of a command body when it is present: its cents when
// they are above 0, else nothing (an empty optional inside).
std::optional<std::optional<Cents>> typedPositiveAmount(const Json& body) {
  if (body.find("amountText") == nullptr) return std::nullopt;
  const std::optional<Cents> typed = parseTypedAmount(stringArgument(body, "amountText"));
  if (typed && *typed > 0) return typed;
  return std::optional<Cents>();
}

// The amount of a new operation or transfer: "amountText" as typed, else
// "amount" in cents; nothing when the typed text is not an amount above 0.
std::optional<Cents> newAmountArgument(const Json& body) {
  if (auto typed = typedPositiveAmount(body)) return *typed;
  return positiveCentsArgument(body, "amount");
}

Json unchanged(const RouteContext& context) {
  return done(context.store.revision(), {{"changed", Json(false)}});
}

// ---- Views ----

Json accountsScreen(std::string_view query, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  return accountsView(*snapshot.data, todayDate(context.clock), queryParameter(query, "q"))
      .with("revision", revisionOf(snapshot.revision));
}

Json accountDialog(std::string_view query, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  Json view = accountDialogView(*snapshot.data, queryParameter(query, "id"));
  if (view.isNull()) throw BadRequest("no account has this id");
  return view.with("revision", revisionOf(snapshot.revision));
}

// The form of an amount field once it loses the focus: formatAmountField of
// what parseAmount reads, or null when the text does not parse.
Json amountField(std::string_view query, RouteContext&) {
  const std::optional<Cents> amount = parseAmount(queryParameter(query, "text"));
  return Json(JsonObject{{"text", amount ? Json(formatAmountField(*amount)) : Json()}});
}

// What the typed text amounts to while it is typed: its cents, or null when it
// is not an amount.
Json amountValue(std::string_view query, RouteContext&) {
  const std::optional<Cents> amount = parseTypedAmount(queryParameter(query, "text"));
  return Json(JsonObject{{"cents", amount ? Json(*amount) : Json()}});
}

// ---- Account commands ----

Json saveAccountCommand(const Json& body, RouteContext& context) {
  const std::string id = stringArgument(body, "id");
  const AccountFormFields fields{stringArgument(body, "name"), stringArgument(body, "bankId"),
                                 stringArgument(body, "accountType", "checking"),
                                 stringArgument(body, "iban"),
                                 stringArgument(body, "initialBalance")};
  const AccountFormResult checked = checkAccountForm(fields);
  if (!checked.ok()) {
    const std::string_view key = checked.errorKey;
    return failure(key.substr(key.find('.') + 1), key);
  }
  Change change(context);
  std::string savedId = id;
  const std::uint64_t revision = context.store.update([&](const AppData& document) {
    if (id.empty()) {
      const Account account = createAccount(*checked.values, change.context);
      savedId = std::string(account.id);
      return saveAccount(document, account, change.context);
    }
    const Account* stored = findAccount(document, id);
    // Throwing inside the change leaves the document and its revision as they are.
    if (stored == nullptr) throw BadRequest("no account has this id");
    return saveAccount(document, applyAccountEdit(*stored, *checked.values, change.context),
                       change.context);
  });
  return done(revision, {{"id", Json(savedId)}});
}

Json deleteAccountCommand(const Json& body, RouteContext& context) {
  const std::string id = stringArgument(body, "id");
  if (id.empty()) throw BadRequest("id must name an account");
  Change change(context);
  return done(context.store.update(
      [&](const AppData& document) { return deleteAccount(document, id, change.context); }));
}

Json setInitialBalanceCommand(const Json& body, RouteContext& context) {
  const std::string id = stringArgument(body, "id");
  Cents amount = 0;
  if (body.find("text") != nullptr) {
    // Typed text: an amount that does not parse is dropped, as inline edits drop it.
    const std::optional<Cents> typed = parseTypedAmount(stringArgument(body, "text"));
    if (!typed) return unchanged(context);
    amount = *typed;
  } else {
    amount = centsArgument(body, "amount");
  }
  // The balance it already has, or an account that takes none, changes nothing.
  // Commands run one at a time, so answering from this reading is answering
  // as of a moment before any later command.
  const std::shared_ptr<const AppData> current = context.store.data();
  const Account* account = findAccount(*current, id);
  if (account == nullptr || !acceptsOperations(*account)) return unchanged(context);
  const Json* stored = account->json.find("initialBalance");
  if (stored != nullptr && stored->isNumber() &&
      stored->asNumber() == static_cast<double>(amount)) {
    return unchanged(context);
  }
  Change change(context);
  return done(context.store.update([&](const AppData& document) {
    return setInitialBalance(document, id, amount, change.context);
  }));
}

// ---- Operation commands ----

Json addOperationCommand(const Json& body, RouteContext& context) {
  NewOperation values;
  values.accountId = stringArgument(body, "accountId");
  values.date = dateArgument(body, "date");
  values.label = stringArgument(body, "label");
  values.categoryId = nullableTextArgument(body, "categoryId");
  values.type = typeArgument(body);
  values.checked = boolArgument(body, "checked");
  const std::optional<Cents> amount = newAmountArgument(body);
  if (!amount) return failure("invalidAmount", "errors.invalidAmount");
  values.amount = *amount;
  Change change(context);
  std::string id;
  const std::uint64_t revision = context.store.update([&](const AppData& document) {
    const Account* account = findAccount(document, values.accountId);
    if (account == nullptr) throw BadRequest("no account has this id");
    if (!acceptsOperations(*account)) throw BadRequest("a credit account takes no operations");
    // As the compose line does, a category that does not fit the type is not kept.
    NewOperation kept = values;
    if (kept.categoryId && !categoryFits(document, *kept.categoryId, kept.type)) {
      kept.categoryId.reset();
    }
    const Operation operation = newOperation(kept, change.context);
    id = std::string(operation.id);
    return upsertOperation(document, operation, change.context);
  });
  return done(revision, {{"id", Json(id)}});
}

// An inline edit of one operation: the members present are changed.
Json upsertOperationCommand(const Json& body, RouteContext& context) {
  const std::string id = stringArgument(body, "id");
  OperationPatch patch;
  if (body.find("date") != nullptr) patch.date = dateArgument(body, "date");
  if (body.find("label") != nullptr) patch.label = stringArgument(body, "label");
  if (body.find("categoryId") != nullptr)
    patch.categoryId = nullableTextArgument(body, "categoryId");
  if (const auto typed = typedPositiveAmount(body)) {
    // A typed text that is not an amount above 0 is dropped; the rest applies.
    patch.amount = *typed;
  } else if (body.find("amount") != nullptr) {
    patch.amount = positiveCentsArgument(body, "amount");
  }
  if (body.find("checked") != nullptr) patch.checked = boolArgument(body, "checked");
  if (!patch.date && !patch.label && !patch.categoryId && !patch.amount && !patch.checked) {
    if (findOperation(*context.store.data(), id) == nullptr) {
      throw BadRequest("no operation has this id");
    }
    return unchanged(context);
  }
  Change change(context);
  const std::uint64_t revision = context.store.update([&](const AppData& document) {
    const Operation* stored = findOperation(document, id);
    if (stored == nullptr) throw BadRequest("no operation has this id");
    return upsertOperation(document, patchOperation(*stored, patch, change.context),
                           change.context);
  });
  return done(revision);
}

Json deleteOperationsCommand(const Json& body, RouteContext& context) {
  const std::vector<std::string> ids = idsArgument(body);
  Change change(context);
  return done(context.store.update(
      [&](const AppData& document) { return deleteOperations(document, ids, change.context); }));
}

Json pointOperationsCommand(const Json& body, RouteContext& context) {
  const std::vector<std::string> ids = idsArgument(body);
  Change change(context);
  return done(context.store.update(
      [&](const AppData& document) { return pointOperations(document, ids, change.context); }));
}

Json moveOperationsCommand(const Json& body, RouteContext& context) {
  const std::vector<std::string> ids = idsArgument(body);
  const std::string target = stringArgument(body, "targetAccountId");
  Change change(context);
  return done(context.store.update([&](const AppData& document) {
    return moveOperations(document, ids, target, change.context);
  }));
}

Json addInternalTransferCommand(const Json& body, RouteContext& context) {
  TransferRequest request;
  request.accountId = stringArgument(body, "accountId");
  request.destinationAccountId = stringArgument(body, "destinationAccountId");
  request.date = dateArgument(body, "date");
  request.label = stringArgument(body, "label");
  request.categoryId = stringArgument(body, "categoryId", std::string(kInternalTransferCategoryId));
  request.type = typeArgument(body);
  const std::optional<Cents> amount = newAmountArgument(body);
  if (!amount) return failure("invalidAmount", "errors.invalidAmount");
  request.amount = *amount;
  Change change(context);
  const std::uint64_t revision = context.store.update([&](const AppData& document) {
    if (!buildInternalTransfer(document, request, change.context)) {
      throw BadRequest("the transfer needs two distinct accounts that take operations");
    }
    return addInternalTransfer(document, request, change.context);
  });
  return done(revision);
}

}  // namespace

void addAccountRoutes(RouteTable& table) {
  table.views.emplace("accounts", accountsScreen);
  table.views.emplace("accountDialog", accountDialog);
  table.views.emplace("formatAmountField", amountField);
  table.views.emplace("amountValue", amountValue);
  table.commands.emplace("saveAccount", saveAccountCommand);
  table.commands.emplace("deleteAccount", deleteAccountCommand);
  table.commands.emplace("setInitialBalance", setInitialBalanceCommand);
  table.commands.emplace("addOperation", addOperationCommand);
  table.commands.emplace("upsertOperation", upsertOperationCommand);
  table.commands.emplace("deleteOperations", deleteOperationsCommand);
  table.commands.emplace("pointOperations", pointOperationsCommand);
  table.commands.emplace("moveOperations", moveOperationsCommand);
  table.commands.emplace("addInternalTransfer", addInternalTransferCommand);
}

}  // namespace calepa
