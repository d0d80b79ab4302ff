// Views: creditScreen, creditCalendar, creditInstallment, formatRateField.

#include "host/routes_credits.h"

#include <optional>
#include <string>

#include "core/clock.h"
#include "core/money.h"
#include "features/credits/loan.h"
#include "host/http.h"
#include "host/route_helpers.h"
#include "screens/credit/credit_calendar.h"
#include "screens/credit/credit_screen_view.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

Json creditScreen(std::string_view query, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  return creditScreenView(*snapshot.data, queryParameter(query, "id"), todayDate(context.clock))
      .with("revision", revisionOf(snapshot.revision));
}

Json creditCalendar(std::string_view, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  return creditCalendarView(*snapshot.data, todayDate(context.clock))
      .with("revision", revisionOf(snapshot.revision));
}

// The "Mensualité" line of the account dialog while the terms are typed:
// {"text": "854,22 €"}, or null while it is hidden.
Json creditInstallment(std::string_view query, RouteContext&) {
  CreditFormFields fields;
  fields.amount = queryParameter(query, "amount");
  fields.annualRate = queryParameter(query, "annualRate");
  fields.installments = queryParameter(query, "installments");
  fields.insurance = queryParameter(query, "insurance");
  const std::optional<Cents> installment = typedInstallment(fields);
  return Json(JsonObject{{"text", installment ? Json(formatAmount(*installment)) : Json()}});
}

// The form a rate field takes when it loses the focus ("3,50"), or null when
// the text is not a rate.
Json rateField(std::string_view query, RouteContext&) {
  const std::optional<std::int64_t> rate = parseRate(queryParameter(query, "text"));
  return Json(JsonObject{{"text", rate ? Json(formatRate(*rate, false)) : Json()}});
}

}  // namespace

CreditFormFields creditFieldsArgument(const Json& body) {
  const Json* credit = body.find("credit");
  if (credit == nullptr || credit->isNull()) return {};
  if (!credit->isObject()) throw BadRequest("credit must be an object");
  return {stringArgument(*credit, "contractNumber"), stringArgument(*credit, "amount"),
          stringArgument(*credit, "annualRate"),     stringArgument(*credit, "installments"),
          stringArgument(*credit, "startDate"),      stringArgument(*credit, "insurance")};
}

void addCreditRoutes(RouteTable& table) {
  table.views.emplace("creditScreen", creditScreen);
  table.views.emplace("creditCalendar", creditCalendar);
  table.views.emplace("creditInstallment", creditInstallment);
  table.views.emplace("formatRateField", rateField);
}

}  // namespace calepa
