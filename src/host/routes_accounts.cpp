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
#include "features/operations/field_views.h"
#include "features/operations/operation.h"
#include "features/operations/operations_ops.h"
#include "host/route_helpers.h"
#include "host/view_route.h"
#include "screens/accounts/accounts_view.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

// ---- Views ----

ViewRoute accountsRoute() {
  // The view takes the whole document version rather than one account, and the day comes from the
  // scope, so the figures follow the day the scope gives and not a clock read here.
  return {.summary =
              "The accounts screen: the accounts by type, as cards with their figures at "
              "today's date.",
          .params = {param::text("q", "the search text")},
          .build = [](const ViewArgs& args, const ViewScope& scope) {
            return accountsView(*scope.snapshot().version, scope.today(), args.text("q"));
          }};
}

// One route serves both adding and editing: the id goes to the view as it came, and only the view
// tells an empty id from a known one.
ViewRoute accountDialogRoute() {
  return {.summary = "The account dialog: its mode, title, choices and initial field texts.",
          .params = {param::id("id", "the account; empty: add")},
          .build = [](const ViewArgs& args, const ViewScope& scope) {
            Json view = accountDialogView(*scope.snapshot().version, args.text("id"));
            // A null view is the sign that the id matches nothing. It is turned into a bad request
            // here so that the page never receives null as a dialog.
            if (view.isNull()) throw BadRequest("no account has this id");
            return view;
          }};
}

// The scope is left unnamed because the answer depends on the typed text alone, not on the
// document or the day. Null is a normal answer here, unlike in the account dialog: a half-typed
// amount is no error.
ViewRoute formatAmountFieldRoute() {
  return {.summary =
              "The form an amount field takes when it loses the focus (\"1 234,50\"), or "
              "null when the text is not an amount.",
          .params = {param::text("text", "the typed amount")},
          .build = [](const ViewArgs& args, const ViewScope&) {
            return amountFieldView(args.text("text"));
          }};
}

// Kept apart from formatAmountField because the two answer different things for the same text:
// this one gives a number of cents, the other the text to show in the field. For "1 234,50" the
// value in cents is 123450.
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

}  // namespace

// The keys are the names under which the views are found, so renaming one here also means changing
// whoever asks for it.
void addAccountRoutes(RouteTable& table) {
  table.views.emplace("accounts", accountsRoute());
  table.views.emplace("accountDialog", accountDialogRoute());
  table.views.emplace("formatAmountField", formatAmountFieldRoute());
  table.views.emplace("amountValue", amountValueRoute());
}

}  // namespace calepa
