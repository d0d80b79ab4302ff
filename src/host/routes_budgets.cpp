// Views: budgetsTab, recurringDialog, budgetDialog.

#include "host/routes_budgets.h"

#include <string>

#include "core/clock.h"
#include "core/month.h"
#include "features/commands/command.h"
#include "host/route_helpers.h"
#include "host/view_route.h"
#include "screens/account/budgets_tab_view.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

// An account that is not a current one is answered by the view itself and not refused, unlike in
// the two dialogs below, which throw.
ViewRoute budgetsTabRoute() {
  return {.summary =
              "The current account's recurring operations and budgets, the budgets' "
              "spending in a month, the plan totals and the add-to-month frame; another "
              "account answers \"found\": false.",
          .params = {param::id("id", "the account"),
                     param::month("month", "the month of the budgets' spending"),
                     param::month("addMonth", "the month the plan is added to")},
          .build = [](const ViewArgs& args, const ViewScope& scope) {
            // The two months are independent: one selects the spending shown against the budgets,
            // the other is the target of the add-to-month frame. Swapping the last two arguments
            // would still compile if both keys have the same type, so their order matters.
            return budgetsTabView(*scope.snapshot().version, args.text("id"), scope.today(),
                                  args.month("month").key(), args.month("addMonth").key());
          }};
}

// The account id is required alongside the operation's id because adding has no operation from
// which to find the account.
ViewRoute recurringDialogRoute() {
  return {.summary =
              "The recurring operation's dialog: its title, initial field texts and "
              "offered choices.",
          .params = {param::id("accountId", "the current account"),
                     param::id("id", "the recurring operation; empty: add")},
          .build = [](const ViewArgs& args, const ViewScope& scope) {
            Json view = recurringDialogView(*scope.snapshot().version, args.text("accountId"),
                                            args.text("id"));
            // Null covers several cases at once: the account is unknown, it is not a current
            // account, or the id names none of its recurring operations. An empty id asks for a
            // blank dialog and is not one of them.
            if (view.isNull()) {
              throw BadRequest("no recurring operation of a current account has this id");
            }
            return view;
          }};
}

// Follows the same pattern as the recurring dialog: the view decides what the pair of ids means,
// and the route only turns null into a bad request.
ViewRoute budgetDialogRoute() {
  return {.summary = "The budget's dialog: its title, initial field texts and offered choices.",
          .params = {param::id("accountId", "the current account"),
                     param::id("id", "the budget; empty: add")},
          .build = [](const ViewArgs& args, const ViewScope& scope) {
            Json view = budgetDialogView(*scope.snapshot().version, args.text("accountId"),
                                         args.text("id"));
            // The check comes before the return so that a null view reaches the page as an error
            // and not as an empty dialog.
            if (view.isNull()) throw BadRequest("no budget of a current account has this id");
            return view;
          }};
}

}  // namespace

// The views are built once, at registration; each build function then runs with the arguments and
// scope it is given.
void addBudgetRoutes(RouteTable& table) {
  table.views.emplace("budgetsTab", budgetsTabRoute());
  table.views.emplace("recurringDialog", recurringDialogRoute());
  table.views.emplace("budgetDialog", budgetDialogRoute());
}

}  // namespace calepa
