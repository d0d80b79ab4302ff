// Views: budgetsTab, recurringDialog, budgetDialog. Commands:
// createRecurringOperation, upsertRecurringOperation, deleteRecurringOperation,
// setRecurringOperationActive, saveBudget, deleteBudget, setBudgetActive,
// addPlanToMonth.

#include "host/routes_budgets.h"

#include <string>

#include "core/clock.h"
#include "core/month.h"
#include "features/accounts/budgets_tab_view.h"
#include "features/commands/command.h"
#include "host/route_helpers.h"
#include "host/view_route.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

// A month key YYYY-MM; the current month when missing or empty.
std::string monthArgument(std::string month, const RouteContext& context, std::string_view name) {
  if (month.empty()) return currentMonth(context.clock);
  if (!Month::parse(month)) throw BadRequest(std::string(name) + " must be a month YYYY-MM");
  return month;
}

ViewRoute budgetsTabRoute() {
  return {.summary =
              "The current account's recurring operations and budgets, the budgets' "
              "spending in a month, the plan totals and the add-to-month frame; another "
              "account answers \"found\": false.",
          .params = {param::id("id", "the account"),
                     param::month("month", "the month of the budgets' spending"),
                     param::month("addMonth", "the month the plan is added to")},
          .build = [](const ViewArgs& args, const ViewScope& scope) {
            return budgetsTabView(*scope.snapshot().data, args.text("id"), scope.today(),
                                  args.month("month").key(), args.month("addMonth").key());
          }};
}

ViewRoute recurringDialogRoute() {
  return {.summary =
              "The recurring operation's dialog: its title, initial field texts and "
              "offered choices.",
          .params = {param::id("accountId", "the current account"),
                     param::id("id", "the recurring operation; empty: add")},
          .build = [](const ViewArgs& args, const ViewScope& scope) {
            Json view = recurringDialogView(*scope.snapshot().data, args.text("accountId"),
                                            args.text("id"));
            if (view.isNull()) {
              throw BadRequest("no recurring operation of a current account has this id");
            }
            return view;
          }};
}

ViewRoute budgetDialogRoute() {
  return {.summary = "The budget's dialog: its title, initial field texts and offered choices.",
          .params = {param::id("accountId", "the current account"),
                     param::id("id", "the budget; empty: add")},
          .build = [](const ViewArgs& args, const ViewScope& scope) {
            Json view =
                budgetDialogView(*scope.snapshot().data, args.text("accountId"), args.text("id"));
            if (view.isNull()) throw BadRequest("no budget of a current account has this id");
            return view;
          }};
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
  table.views.emplace("budgetsTab", budgetsTabRoute());
  table.views.emplace("recurringDialog", recurringDialogRoute());
  table.views.emplace("budgetDialog", budgetDialogRoute());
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
