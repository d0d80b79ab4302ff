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
#include "features/accounts/banks.h"
#include "features/budgets/operation_changes.h"
#include "features/categories/catalogue.h"
#include "features/document/change.h"
#include "features/document/document.h"
#include "features/operations/field_views.h"
#include "features/operations/operation.h"
#include "features/operations/operations_ops.h"
#include "host/route_helpers.h"
#include "host/routes_credits.h"
#include "host/view_route.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

// The typed "amountText" of a command body, when present.
std::optional<std::string> amountTextArgument(const Json& body) {
  if (body.find("amountText") == nullptr) return std::nullopt;
  return stringArgument(body, "amountText");
}

// The savings fields of the account dialog, as typed; missing members count
// as "".
SavingsFormFields savingsFieldsArgument(const Json& body) {
  const Json* savings = body.find("savings");
  if (savings == nullptr || savings->isNull()) return {};
  if (!savings->isObject()) throw BadRequest("savings must be an object");
  return {stringArgument(*savings, "contractNumber"), stringArgument(*savings, "contractType"),
          stringArgument(*savings, "annualRate")};
}

// ---- Views ----

ViewRoute accountsRoute() {
  return {.summary =
              "The accounts screen: the accounts by type, as cards with their figures at "
              "today's date.",
          .params = {param::text("q", "the search text")},
          .build = [](const ViewArgs& args, const ViewScope& scope) {
            return accountsView(*scope.snapshot().data, scope.today(), args.text("q"));
          }};
}

ViewRoute accountDialogRoute() {
  return {.summary = "The account dialog: its mode, title, choices and initial field texts.",
          .params = {param::id("id", "the account; empty: add")},
          .build = [](const ViewArgs& args, const ViewScope& scope) {
            Json view = accountDialogView(*scope.snapshot().data, args.text("id"));
            if (view.isNull()) throw BadRequest("no account has this id");
            return view;
          }};
}

ViewRoute formatAmountFieldRoute() {
  return {.summary =
              "The form an amount field takes when it loses the focus (\"1 234,50\"), or "
              "null when the text is not an amount.",
          .params = {param::text("text", "the typed amount")},
          .build = [](const ViewArgs& args, const ViewScope&) {
            return amountFieldView(args.text("text"));
          }};
}

ViewRoute amountValueRoute() {
  return {.summary =
              "What the host reads in an amount as it is typed: its cents, or null when "
              "the text is not an amount.",
          .params = {param::text("text", "the typed amount")},
          .build = [](const ViewArgs& args, const ViewScope&) {
            return amountValueView(args.text("text"));
          }};
}

// ---- Commands: each decodes its body, runs through the store, and answers ----

// The bank the dialog's selector offers: a catalogue id, none yet (the form
// says the bank is required), or the one the edited account already holds.
std::string bankIdArgument(const Json& body, std::string_view accountId, RouteContext& context) {
  std::string bankId = stringArgument(body, "bankId");
  if (bankId.empty()) return bankId;
  for (const Bank& bank : bankCatalogue()) {
    if (bank.id == bankId) return bankId;
  }
  if (!accountId.empty()) {
    const Account* stored = findAccount(*context.store.snapshot().data, accountId);
    if (stored != nullptr && stored->bankId == bankId) return bankId;
  }
  throw BadRequest("bankId must be a bank of the catalogue");
}

// One of the account types the dialog offers.
std::string accountTypeArgument(const Json& body) {
  std::string name = stringArgument(body, "accountType", "checking");
  const Json typeName(name);
  if (!parseAccountType(&typeName)) {
    throw BadRequest("accountType must be checking, savings, investment or credit");
  }
  return name;
}

Json saveAccountCommand(const Json& body, RouteContext& context) {
  const std::string id = stringArgument(body, "id");
  return execute(
      context,
      SaveAccountCommand{id,
                         {stringArgument(body, "name"), bankIdArgument(body, id, context),
                          accountTypeArgument(body), stringArgument(body, "iban"),
                          stringArgument(body, "initialBalance"), creditFieldsArgument(body),
                          savingsFieldsArgument(body)}},
      Answer::WithId);
}

Json deleteAccountCommand(const Json& body, RouteContext& context) {
  const std::string id = stringArgument(body, "id");
  if (id.empty()) throw BadRequest("id must name an account");
  return execute(context, DeleteAccountCommand{id});
}

Json setInitialBalanceCommand(const Json& body, RouteContext& context) {
  SetInitialBalanceCommand command{stringArgument(body, "id"), std::nullopt, 0};
  if (body.find("text") != nullptr) {
    command.text = stringArgument(body, "text");
  } else {
    command.amount = centsArgument(body, "amount");
  }
  return execute(context, command);
}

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
  table.views.emplace("accounts", accountsRoute());
  table.views.emplace("accountDialog", accountDialogRoute());
  table.views.emplace("formatAmountField", formatAmountFieldRoute());
  table.views.emplace("amountValue", amountValueRoute());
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
