// Views: budgetsTab, recurringDialog, budgetDialog. Commands:
// createRecurringOperation, upsertRecurringOperation, deleteRecurringOperation,
// setRecurringOperationActive, saveBudget, deleteBudget, setBudgetActive,
// addPlanToMonth.

#include "host/routes_budgets.h"

#include <string>

#include "core/clock.h"
#include "core/dates.h"
#include "features/commands/command.h"
#include "host/route_helpers.h"
#include "screens/account/budgets_tab_view.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

// A month key YYYY-MM; the current month when missing or empty.
std::string monthArgument(std::string month, const RouteContext& context, std::string_view name) {
  if (month.empty()) return currentMonth(context.clock);
  if (month.size() != 7 || !parseIsoDate(month + "-01")) {
    throw BadRequest(std::string(name) + " must be a month YYYY-MM");
  }
  return month;
}

Json budgetsTab(std::string_view query, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  const std::string spending = monthArgument(queryParameter(query, "month"), context, "month");
  const std::string add = monthArgument(queryParameter(query, "addMonth"), context, "addMonth");
  return budgetsTabView(*snapshot.data, queryParameter(query, "id"), todayDate(context.clock),
                        spending, add)
      .with("revision", revisionOf(snapshot.revision));
}

Json recurringDialog(std::string_view query, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  Json view = recurringDialogView(*snapshot.data, queryParameter(query, "accountId"),
                                  queryParameter(query, "id"));
  if (view.isNull()) throw BadRequest("no recurring operation of a current account has this id");
  return view.with("revision", revisionOf(snapshot.revision));
}

Json budgetDialog(std::string_view query, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  Json view = budgetDialogView(*snapshot.data, queryParameter(query, "accountId"),
                               queryParameter(query, "id"));
  if (view.isNull()) throw BadRequest("no budget of a current account has this id");
  return view.with("revision", revisionOf(snapshot.revision));
}

// The recurring dialog's fields as typed; the host reads every one of them.
RecurringFormFields recurringFields(const Json& body) {
  return {.label = stringArgument(body, "label"),
          .type = typeArgument(body) == OperationType::Income ? "income" : "expense",
          .categoryId = stringArgument(body, "categoryId"),
          .destinationAccountId = stringArgument(body, "destinationAccountId"),
          .day = stringArgument(body, "day"),
          .amount = stringArgument(body, "amount")};
}

std::string requiredId(const Json& body) {
  std::string id = stringArgument(body, "id");
  if (id.empty()) throw BadRequest("id must name a record");
  return id;
}

bool requiredBool(const Json& body, std::string_view name) {
  const Json* value = body.find(name);
  if (value == nullptr || !value->isBool()) throw BadRequest(std::string(name) + " must be a bool");
  return value->asBool();
}

Json createRecurringCommand(const Json& body, RouteContext& context) {
  return execute(
      context,
      CreateRecurringOperationCommand{stringArgument(body, "accountId"), recurringFields(body)},
      Answer::WithId);
}

Json upsertRecurringCommand(const Json& body, RouteContext& context) {
  return execute(context, UpsertRecurringOperationCommand{requiredId(body), recurringFields(body)});
}

Json deleteRecurringCommand(const Json& body, RouteContext& context) {
  return execute(context, DeleteRecurringOperationCommand{requiredId(body)});
}

Json setRecurringActiveCommand(const Json& body, RouteContext& context) {
  return execute(
      context, SetRecurringOperationActiveCommand{requiredId(body), requiredBool(body, "active")});
}

Json saveBudgetCommand(const Json& body, RouteContext& context) {
  return execute(
      context,
      SaveBudgetCommand{stringArgument(body, "id"),
                        stringArgument(body, "accountId"),
                        {stringArgument(body, "categoryId"), stringArgument(body, "amount")}},
      Answer::WithId);
}

Json deleteBudgetCommand(const Json& body, RouteContext& context) {
  return execute(context, DeleteBudgetCommand{requiredId(body)});
}

Json setBudgetActiveCommand(const Json& body, RouteContext& context) {
  return execute(context, SetBudgetActiveCommand{requiredId(body), requiredBool(body, "active")});
}

Json addPlanToMonthCommand(const Json& body, RouteContext& context) {
  return execute(
      context,
      AddPlanToMonthCommand{stringArgument(body, "accountId"),
                            monthArgument(stringArgument(body, "month"), context, "month")},
      Answer::WithWarning);
}

}  // namespace

void addBudgetRoutes(RouteTable& table) {
  table.views.emplace("budgetsTab", budgetsTab);
  table.views.emplace("recurringDialog", recurringDialog);
  table.views.emplace("budgetDialog", budgetDialog);
  table.commands.emplace("createRecurringOperation", createRecurringCommand);
  table.commands.emplace("upsertRecurringOperation", upsertRecurringCommand);
  table.commands.emplace("deleteRecurringOperation", deleteRecurringCommand);
  table.commands.emplace("setRecurringOperationActive", setRecurringActiveCommand);
  table.commands.emplace("saveBudget", saveBudgetCommand);
  table.commands.emplace("deleteBudget", deleteBudgetCommand);
  table.commands.emplace("setBudgetActive", setBudgetActiveCommand);
  table.commands.emplace("addPlanToMonth", addPlanToMonthCommand);
}

}  // namespace calepa
