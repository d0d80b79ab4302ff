// Views: budgetsTab, recurringDialog, budgetDialog.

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

}  // namespace

void addBudgetRoutes(RouteTable& table) {
  table.views.emplace("budgetsTab", budgetsTab);
  table.views.emplace("recurringDialog", recurringDialog);
  table.views.emplace("budgetDialog", budgetDialog);
}

}  // namespace calepa
