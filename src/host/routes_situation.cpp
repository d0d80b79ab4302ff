// Views: situation, formatWholeAmountField, expenseDetailSum.

#include "host/routes_situation.h"

#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/money.h"
#include "features/commands/command.h"
#include "features/situation/field_views.h"
#include "features/situation/household_changes.h"
#include "host/route_helpers.h"
#include "host/view_route.h"
#include "screens/situation/situation_view.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

// Takes the version from the scope's snapshot and the date from the same scope, so one request
// shows one state of the store on one day. The build function captures nothing and keeps nothing
// between requests.
ViewRoute situationRoute() {
  return {.summary =
              "The household situation: the net worth, the incomes and expenses, the "
              "wealth at today's date and the indicators.",
          .params = {},
          .build = [](const ViewArgs&, const ViewScope& scope) {
            return situationView(*scope.snapshot().version, scope.today());
          }};
}

// The scope stays unnamed because the answer depends on the typed text alone, so no snapshot is
// taken. A missing parameter arrives as "", which the view has to handle too.
ViewRoute formatWholeAmountFieldRoute() {
  return {.summary =
              "The form a whole-euro field takes when it loses the focus (\"1 235\"), or "
              "null when the text is not an amount.",
          .params = {param::text("text", "the typed amount")},
          .build = [](const ViewArgs& args, const ViewScope&) {
            return wholeEuroFieldView(args.text("text"));
          }};
}

// The detail amounts travel as one text with line breaks, since no parameter kind holds a list;
// splitting and adding them is left to expenseDetailSumView.
ViewRoute expenseDetailSumRoute() {
  return {.summary =
              "The expense dialog's disabled amount while detail lines are typed: the sum "
              "in whole euros of the amounts that parse and are above 0, or \"\".",
          .params = {param::text("amounts", "the typed detail amounts, one per line")},
          .build = [](const ViewArgs& args, const ViewScope&) {
            return expenseDetailSumView(args.text("amounts"));
          }};
}

}  // namespace

// Each factory runs once, here; the stored route then serves every request for its view.
void addSituationRoutes(RouteTable& table) {
  table.views.emplace("situation", situationRoute());
  table.views.emplace("formatWholeAmountField", formatWholeAmountFieldRoute());
  table.views.emplace("expenseDetailSum", expenseDetailSumRoute());
}

}  // namespace calepa
