// Views: situation, formatWholeAmountField, expenseDetailSum.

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

}  // namespace

void addSituationRoutes(RouteTable& table) {
  table.views.emplace("situation", situation);
  table.views.emplace("formatWholeAmountField", wholeEuroField);
  table.views.emplace("expenseDetailSum", expenseDetailSum);
}

}  // namespace calepa
