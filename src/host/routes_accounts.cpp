// Views: accounts, accountDialog, formatAmountField, amountValue.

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
#include "screens/accounts/accounts_view.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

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

}  // namespace

void addAccountRoutes(RouteTable& table) {
  table.views.emplace("accounts", accountsScreen);
  table.views.emplace("accountDialog", accountDialog);
  table.views.emplace("formatAmountField", amountField);
  table.views.emplace("amountValue", amountValue);
}

}  // namespace calepa
