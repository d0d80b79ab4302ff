// Views: situation, formatWholeAmountField, expenseDetailSum. Commands:
// saveIncome, deleteIncome, saveExpense, deleteExpense, setAccountWealth,
// saveProperty, deleteProperty.

#include "host/routes_situation.h"

#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/money.h"
#include "features/accounts/situation_view.h"
#include "features/commands/command.h"
#include "features/situation/field_views.h"
#include "features/situation/household_changes.h"
#include "host/route_helpers.h"
#include "host/view_route.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

ViewRoute situationRoute() {
  return {.summary =
              "The household situation: the net worth, the incomes and expenses, the "
              "wealth at today's date and the indicators.",
          .params = {},
          .build = [](const ViewArgs&, const ViewScope& scope) {
            return situationView(*scope.snapshot().data, scope.today());
          }};
}

ViewRoute formatWholeAmountFieldRoute() {
  return {.summary =
              "The form a whole-euro field takes when it loses the focus (\"1 235\"), or "
              "null when the text is not an amount.",
          .params = {param::text("text", "the typed amount")},
          .build = [](const ViewArgs& args, const ViewScope&) {
            return wholeEuroFieldView(args.text("text"));
          }};
}

ViewRoute expenseDetailSumRoute() {
  return {.summary =
              "The expense dialog's disabled amount while detail lines are typed: the sum "
              "in whole euros of the amounts that parse and are above 0, or \"\".",
          .params = {param::text("amounts", "the typed detail amounts, one per line")},
          .build = [](const ViewArgs& args, const ViewScope&) {
            return expenseDetailSumView(args.text("amounts"));
          }};
}

std::string requiredText(const Json& body, std::string_view name) {
  const Json* value = body.find(name);
  if (value == nullptr || !value->isString() || value->asString().empty()) {
    throw BadRequest(std::string(name) + " must be a non-empty text");
  }
  return std::string(value->asString());
}

IncomeRole roleArgument(const Json& body) {
  const std::optional<IncomeRole> role = incomeRoleFromKey(stringArgument(body, "role", "salary"));
  if (!role) throw BadRequest("role must be \"salary\", \"rent\" or \"other\"");
  return *role;
}

std::vector<ExpenseDetailFields> detailsArgument(const Json& body) {
  std::vector<ExpenseDetailFields> details;
  const Json* list = body.find("details");
  if (list == nullptr || list->isNull()) return details;
  if (!list->isArray()) throw BadRequest("details must be a list");
  for (const Json& line : list->asArray()) {
    if (!line.isObject()) throw BadRequest("each detail must be an object");
    details.push_back({stringArgument(line, "id"), stringArgument(line, "label"),
                       stringArgument(line, "amount")});
  }
  return details;
}

Json saveIncomeCommand(const Json& body, RouteContext& context) {
  return execute(context,
                 SaveIncomeCommand{stringArgument(body, "id"),
                                   {.label = stringArgument(body, "label"),
                                    .amount = stringArgument(body, "amount"),
                                    .months = stringArgument(body, "months"),
                                    .role = roleArgument(body),
                                    .rentCushion = boolArgument(body, "rentCushion")}},
                 Answer::WithId);
}

Json deleteIncomeCommand(const Json& body, RouteContext& context) {
  return execute(context, DeleteIncomeCommand{requiredText(body, "id")});
}

Json saveExpenseCommand(const Json& body, RouteContext& context) {
  return execute(context,
                 SaveExpenseCommand{stringArgument(body, "id"),
                                    {.label = stringArgument(body, "label"),
                                     .amount = stringArgument(body, "amount"),
                                     .months = stringArgument(body, "months"),
                                     .inDebtRatio = boolArgument(body, "inDebtRatio"),
                                     .details = detailsArgument(body)}},
                 Answer::WithId);
}

Json deleteExpenseCommand(const Json& body, RouteContext& context) {
  return execute(context, DeleteExpenseCommand{requiredText(body, "id")});
}

Json setAccountWealthCommand(const Json& body, RouteContext& context) {
  const std::optional<WealthClass> wealthClass =
      wealthClassFromKey(stringArgument(body, "wealthClass"));
  if (!wealthClass) throw BadRequest("wealthClass must be one of the five classes");
  return execute(context, SetAccountWealthCommand{requiredText(body, "accountId"), *wealthClass,
                                                  stringArgument(body, "holder")});
}

Json savePropertyCommand(const Json& body, RouteContext& context) {
  return execute(context,
                 SavePropertyCommand{stringArgument(body, "id"),
                                     {.name = stringArgument(body, "name"),
                                      .estimate = stringArgument(body, "estimate"),
                                      .holder = stringArgument(body, "holder"),
                                      .creditAccountId = stringArgument(body, "creditAccountId"),
                                      .rentLineId = stringArgument(body, "rentLineId"),
                                      .primaryResidence = boolArgument(body, "primaryResidence")}},
                 Answer::WithId);
}

Json deletePropertyCommand(const Json& body, RouteContext& context) {
  return execute(context, DeletePropertyCommand{requiredText(body, "id")});
}

}  // namespace

void addSituationRoutes(RouteTable& table) {
  table.views.emplace("situation", situationRoute());
  table.views.emplace("formatWholeAmountField", formatWholeAmountFieldRoute());
  table.views.emplace("expenseDetailSum", expenseDetailSumRoute());
  table.commands.emplace("saveIncome", saveIncomeCommand);
  table.commands.emplace("deleteIncome", deleteIncomeCommand);
  table.commands.emplace("saveExpense", saveExpenseCommand);
  table.commands.emplace("deleteExpense", deleteExpenseCommand);
  table.commands.emplace("setAccountWealth", setAccountWealthCommand);
  table.commands.emplace("saveProperty", savePropertyCommand);
  table.commands.emplace("deleteProperty", deletePropertyCommand);
}

}  // namespace calepa
