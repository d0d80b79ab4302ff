// Views: situation, formatWholeAmountField, expenseDetailSum. Commands:
// saveIncome, deleteIncome, saveExpense, deleteExpense, setAccountWealth,
// saveProperty, deleteProperty.

#include "host/routes_situation.h"

#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/money.h"
#include "features/commands/command.h"
#include "features/situation/household_changes.h"
#include "host/http.h"
#include "host/route_helpers.h"
#include "screens/situation/situation_view.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

Json situation(std::string_view, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  return situationView(*snapshot.data, todayDate(context.clock))
      .with("revision", revisionOf(snapshot.revision));
}

// The form of a whole-euro field once it loses the focus ("1 235"), or null
// when the text is not an amount.
Json wholeEuroField(std::string_view query, RouteContext&) {
  const std::optional<Cents> amount = parseTypedAmount(queryParameter(query, "text"));
  return Json(JsonObject{{"text", amount ? Json(formatWholeAmountField(*amount)) : Json()}});
}

// What the expense dialog's disabled amount shows while detail lines are
// typed: the sum of the amounts (one per line of "amounts") that parse and are
// above 0, in whole euros, or "" when none does.
Json expenseDetailSum(std::string_view query, RouteContext&) {
  std::vector<std::string> amounts;
  const std::string joined = queryParameter(query, "amounts");
  std::size_t start = 0;
  while (start <= joined.size()) {
    const std::size_t end = joined.find('\n', start);
    amounts.push_back(joined.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return Json(JsonObject{{"text", Json(detailSumText(amounts))}});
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
  table.views.emplace("situation", situation);
  table.views.emplace("formatWholeAmountField", wholeEuroField);
  table.views.emplace("expenseDetailSum", expenseDetailSum);
  table.commands.emplace("saveIncome", saveIncomeCommand);
  table.commands.emplace("deleteIncome", deleteIncomeCommand);
  table.commands.emplace("saveExpense", saveExpenseCommand);
  table.commands.emplace("deleteExpense", deleteExpenseCommand);
  table.commands.emplace("setAccountWealth", setAccountWealthCommand);
  table.commands.emplace("saveProperty", savePropertyCommand);
  table.commands.emplace("deleteProperty", deletePropertyCommand);
}

}  // namespace calepa
