// Views: accounts, accountDialog, formatAmountField, amountValue. Commands:
// addOperation, upsertOperation, deleteOperations, pointOperations,
// moveOperations, addInternalTransfer.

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
#include "features/accounts/banks.h"
#include "features/budgets/operation_changes.h"
#include "features/categories/catalogue.h"
#include "features/document/change.h"
#include "features/document/document.h"
#include "features/operations/operation.h"
#include "features/operations/operations_ops.h"
#include "host/http.h"
#include "host/route_helpers.h"
#include "host/routes_credits.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

// The typed "amountText" of a command body, when present.
std::optional<std::string> amountTextArgument(const Json& body) {
  if (body.find("amountText") == nullptr) return std::nullopt;
  return stringArgument(body, "amountText");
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

// ---- Commands: each decodes its body, runs through the store, and answers ----

Json addOperationCommand(const Json& body, RouteContext& context) {
  AddOperationCommand command;
  NewOperation& values = command.values;
  values.accountId = stringArgument(body, "accountId");
  std::optional<std::string> date = typedDateArgument(body, "date");
  if (!date) return failure("invalidDate", "errors.invalidDate");
  values.date = *std::move(date);
  values.label = stringArgument(body, "label");
  values.categoryId = nullableTextArgument(body, "categoryId");
  values.type = typeArgument(body);
  values.checked = boolArgument(body, "checked");
  command.amountText = amountTextArgument(body);
  if (!command.amountText) values.amount = positiveCentsArgument(body, "amount");
  return execute(context, command, Answer::WithId);
}

// An inline edit of one operation: the members present are changed.
Json upsertOperationCommand(const Json& body, RouteContext& context) {
  UpsertOperationCommand command;
  command.id = stringArgument(body, "id");
  OperationPatch& patch = command.patch;
  if (body.find("date") != nullptr) {
    std::optional<std::string> date = typedDateArgument(body, "date");
    if (!date) return failure("invalidDate", "errors.invalidDate");
    patch.date = *std::move(date);
  }
  if (body.find("label") != nullptr) patch.label = stringArgument(body, "label");
  if (body.find("categoryId") != nullptr)
    patch.categoryId = nullableTextArgument(body, "categoryId");
  command.amountText = amountTextArgument(body);
  if (!command.amountText && body.find("amount") != nullptr) {
    patch.amount = positiveCentsArgument(body, "amount");
  }
  if (body.find("checked") != nullptr) patch.checked = boolArgument(body, "checked");
  return execute(context, command);
}

Json deleteOperationsCommand(const Json& body, RouteContext& context) {
  return execute(context, DeleteOperationsCommand{idsArgument(body)});
}

Json pointOperationsCommand(const Json& body, RouteContext& context) {
  return execute(context, PointOperationsCommand{idsArgument(body)});
}

Json moveOperationsCommand(const Json& body, RouteContext& context) {
  return execute(context,
                 MoveOperationsCommand{idsArgument(body), stringArgument(body, "targetAccountId")});
}

Json addInternalTransferCommand(const Json& body, RouteContext& context) {
  AddInternalTransferCommand command;
  TransferRequest& request = command.request;
  request.accountId = stringArgument(body, "accountId");
  request.destinationAccountId = stringArgument(body, "destinationAccountId");
  std::optional<std::string> date = typedDateArgument(body, "date");
  if (!date) return failure("invalidDate", "errors.invalidDate");
  request.date = *std::move(date);
  request.label = stringArgument(body, "label");
  request.categoryId = stringArgument(body, "categoryId", std::string(kInternalTransferCategoryId));
  request.type = typeArgument(body);
  command.amountText = amountTextArgument(body);
  if (!command.amountText) request.amount = positiveCentsArgument(body, "amount");
  return execute(context, command);
}

}  // namespace

void addAccountRoutes(RouteTable& table) {
  table.views.emplace("accounts", accountsScreen);
  table.views.emplace("accountDialog", accountDialog);
  table.views.emplace("formatAmountField", amountField);
  table.views.emplace("amountValue", amountValue);
  table.commands.emplace("addOperation", addOperationCommand);
  table.commands.emplace("upsertOperation", upsertOperationCommand);
  table.commands.emplace("deleteOperations", deleteOperationsCommand);
  table.commands.emplace("pointOperations", pointOperationsCommand);
  table.commands.emplace("moveOperations", moveOperationsCommand);
  table.commands.emplace("addInternalTransfer", addInternalTransferCommand);
}

}  // namespace calepa
