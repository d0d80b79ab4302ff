// Views: creditScreen, creditCalendar, creditInstallment, formatRateField.

#include "host/routes_credits.h"

#include <optional>
#include <string>

#include "features/credits/field_views.h"
#include "host/route_helpers.h"
#include "host/view_route.h"
#include "screens/credit/credit_calendar.h"
#include "screens/credit/credit_screen_view.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

// An unknown id is not an error here: the view answers it, so this route has no null check and
// throws nothing of its own.
ViewRoute creditScreenRoute() {
  return {.summary =
              "The credit screen: the account, its facts, the credit bar and the schedule; "
              "an unknown id answers \"found\": false.",
          .params = {param::id("id", "the credit account")},
          .build = [](const ViewArgs& args, const ViewScope& scope) {
            // The day is passed in because the position in the schedule depends on it, not only on
            // the account.
            return creditScreenView(*scope.snapshot().version, args.text("id"), scope.today());
          }};
}

ViewRoute creditCalendarRoute() {
  return {
      .summary = "The credits' calendar: each credit's bar over the years, with the years' sums.",
      .params = {},
      .build = [](const ViewArgs&, const ViewScope& scope) {
        // Every credit is covered, so there is no id to give, and the day comes from the scope.
        return creditCalendarView(*scope.snapshot().version, scope.today());
      }};
}

// Works from the texts as typed, before any account exists, so neither the document nor the scope
// is used. All four go in raw, and the view decides whether they are enough to give a line.
ViewRoute creditInstallmentRoute() {
  return {.summary =
              "The \"Mensualité\" line of the account dialog while the terms are typed: "
              "its text, or null while it is hidden.",
          .params = {param::text("amount", "the typed amount borrowed"),
                     param::text("annualRate", "the typed annual rate"),
                     param::text("installments", "the typed number of installments"),
                     param::text("insurance", "the typed monthly insurance")},
          .build = [](const ViewArgs& args, const ViewScope&) {
            // The fields are filled by name because all four are texts: a swap of the rate and the
            // number of installments would not be caught by the compiler.
            CreditFormFields fields;
            fields.amount = args.text("amount");
            fields.annualRate = args.text("annualRate");
            fields.installments = args.text("installments");
            fields.insurance = args.text("insurance");
            // Null is a valid answer, meaning that the line stays hidden, so it must not be turned
            // into a bad request as a dialog's null view is.
            return installmentView(fields);
          }};
}

// The counterpart of formatAmountField for rates. A text that is not a rate gives null and not an
// error, because the field may be left at any point of typing.
ViewRoute formatRateFieldRoute() {
  return {.summary =
              "The form a rate field takes when it loses the focus (\"3,50\"), or null "
              "when the text is not a rate.",
          .params = {param::text("text", "the typed rate")},
          .build = [](const ViewArgs& args, const ViewScope&) {
            return rateFieldView(args.text("text"));
          }};
}

}  // namespace

// These names are shared by two screens' needs: the first two serve whole screens, the last two
// are asked while the account dialog is being filled in.
void addCreditRoutes(RouteTable& table) {
  table.views.emplace("creditScreen", creditScreenRoute());
  table.views.emplace("creditCalendar", creditCalendarRoute());
  table.views.emplace("creditInstallment", creditInstallmentRoute());
  table.views.emplace("formatRateField", formatRateFieldRoute());
}

}  // namespace calepa
