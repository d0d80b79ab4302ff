#include "host/routes_operations.h"

#include <charconv>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "core/clock.h"
#include "core/dates.h"
#include "features/accounts/account_screen_view.h"
#include "features/document/document.h"
#include "features/operations/calendar_view.h"
#include "features/operations/operations_list.h"
#include "features/operations/suggestions.h"
#include "host/http.h"
#include "host/route_helpers.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

// A month key YYYY-MM; the current month when empty.
std::string monthParameter(std::string_view query, std::string_view name,
                           const RouteContext& context) {
  std::string month = queryParameter(query, name);
  if (month.empty()) return currentMonth(context.clock);
  if (month.size() != 7 || !parseIsoDate(month + "-01")) {
    throw BadRequest(std::string(name) + " must be a month YYYY-MM");
  }
  return month;
}

OperationFilters filtersParameter(std::string_view query) {
  OperationFilters filters;
  filters.search = queryParameter(query, "q");
  filters.categoryId = queryParameter(query, "category");
  const std::optional<TypeFilter> type = parseTypeFilter(queryParameter(query, "type"));
  if (!type) throw BadRequest("type must be \"expense\", \"income\" or empty");
  filters.type = *type;
  const std::optional<CheckedFilter> checked = parseCheckedFilter(queryParameter(query, "checked"));
  if (!checked) throw BadRequest("checked must be \"checked\", \"unchecked\" or empty");
  filters.checked = *checked;
  return filters;
}

// How many rows to send: 50 when missing or below 1.
std::size_t countParameter(std::string_view query) {
  const std::string text = queryParameter(query, "n");
  if (text.empty()) return kPageSize;
  std::int64_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (end != text.data() + text.size() || error == std::errc::invalid_argument) {
    throw BadRequest("n must be a whole number");
  }
  if (error == std::errc::result_out_of_range) {
    return text.front() == '-' ? kPageSize : std::numeric_limits<std::size_t>::max();
  }
  return count < 1 ? kPageSize : static_cast<std::size_t>(count);
}

// The stamp of the list view the page holds; 0 for none.
std::uint64_t sinceParameter(const std::string& text) {
  std::uint64_t stamp = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), stamp);
  if (end != text.data() + text.size() || error != std::errc()) {
    throw BadRequest("since must be a whole number");
  }
  return stamp;
}

std::string accountParameter(std::string_view query, const AppData& document) {
  std::string id = queryParameter(query, "id");
  if (findAccount(document, id) == nullptr) throw BadRequest("no account has this id");
  return id;
}

// The months the navigator's previous and next buttons go to.
Json withNeighbourMonths(const Json& view, std::string_view month) {
  return view.with("previousMonth", shiftMonth(month, -1)).with("nextMonth", shiftMonth(month, 1));
}

Json accountScreen(std::string_view query, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  const std::string id = queryParameter(query, "id");
  const auto operations = snapshot.version->accountOperations(id);
  return accountScreenView(*snapshot.data, id, todayDate(context.clock), operations.get())
      .with("revision", revisionOf(snapshot.revision));
}

Json operationsList(std::string_view query, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  OperationsListQuery list;
  list.accountId = accountParameter(query, *snapshot.data);
  list.month = monthParameter(query, "month", context);
  if (!queryParameter(query, "monthFilter").empty()) {
    list.monthFilter = monthParameter(query, "monthFilter", context);
  }
  list.filters = filtersParameter(query);
  list.count = countParameter(query);
  // With `since`, the stamp of the view the page holds (0: none), the answer
  // leaves out the rows the page holds unchanged.
  static ListViewMemory memory;
  const std::string since = queryParameter(query, "since");
  std::optional<Json> view = since.empty()
                                 ? snapshot.version->operationsList(list, todayDate(context.clock))
                                 : snapshot.version->operationsList(list, todayDate(context.clock),
                                                                    &memory, sinceParameter(since));
  if (!view) throw BadRequest("no account has this id");
  return withNeighbourMonths(*view, list.month).with("revision", revisionOf(snapshot.revision));
}

Json operationsCalendar(std::string_view query, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  CalendarQuery calendar;
  calendar.accountId = accountParameter(query, *snapshot.data);
  calendar.month = monthParameter(query, "month", context);
  calendar.filters = filtersParameter(query);
  const auto operations = snapshot.version->accountOperations(calendar.accountId);
  if (operations == nullptr) throw BadRequest("no account has this id");
  return withNeighbourMonths(operationsCalendarView(*snapshot.data, *operations, calendar,
                                                    todayDate(context.clock)),
                             calendar.month)
      .with("revision", revisionOf(snapshot.revision));
}

Json labelSuggestionsView(std::string_view query, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  const std::string typed = queryParameter(query, "q");
  // The folded forms let the compose line find the suggestion that is the
  // typed label, compared as the suggestions themselves are found.
  JsonArray suggestions;
  JsonArray folded;
  for (std::string& label : snapshot.version->suggestions()->labels(typed)) {
    folded.emplace_back(normaliseLabel(label));
    suggestions.emplace_back(std::move(label));
  }
  return Json(JsonObject{{"suggestions", Json(std::move(suggestions))},
                         {"folded", Json(std::move(folded))},
                         {"foldedQuery", Json(normaliseLabel(typed))},
                         {"revision", revisionOf(snapshot.revision)}});
}

Json suggestCategoryView(std::string_view query, RouteContext& context) {
  const std::string typeText = queryParameter(query, "type");
  if (!typeText.empty() && typeText != "expense" && typeText != "income") {
    throw BadRequest("type must be \"expense\" or \"income\"");
  }
  const OperationType type = typeText == "income" ? OperationType::Income : OperationType::Expense;
  const AppSnapshot snapshot = context.store.snapshot();
  const std::optional<std::string> category = snapshot.version->suggestions()->category(
      snapshot.data->categories, queryParameter(query, "label"), type);
  return Json(JsonObject{{"categoryId", optionalText(category)},
                         {"revision", revisionOf(snapshot.revision)}});
}

}  // namespace

void addOperationRoutes(RouteTable& table) {
  table.views.emplace("accountScreen", accountScreen);
  table.views.emplace("operationsList", operationsList);
  table.views.emplace("operationsCalendar", operationsCalendar);
  table.views.emplace("labelSuggestions", labelSuggestionsView);
  table.views.emplace("suggestCategory", suggestCategoryView);
}

}  // namespace calepa
