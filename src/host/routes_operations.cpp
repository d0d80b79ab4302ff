/*
 * Answers what the account screen asks for: its frame, its operations as a list or a calendar, and
 * help while a label is typed. Each view decodes its arguments into a query and hands it to a view
 * function with data from the scope's snapshot. The list and the calendar share their filter
 * parameters and the function that reads them, so the two must be changed together. The list alone
 * keeps state between requests, a memory of recent answers that lets it send only what changed.
 */
#include "host/routes_operations.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/month.h"
#include "features/document/document.h"
#include "features/operations/calendar_view.h"
#include "features/operations/operations_list.h"
#include "features/operations/suggestions.h"
#include "host/route_helpers.h"
#include "host/view_route.h"
#include "screens/account/account_screen_view.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

// The list's and the calendar's filters, between the parameters before and after them.
std::vector<ViewParam> withFilterParams(std::vector<ViewParam> params,
                                        std::vector<ViewParam> after = {}) {
  // The names pushed here are the ones filtersOf reads back. For the list the final order is id,
  // month, monthFilter, q, category, type, checked, n, since.
  params.push_back(param::text("q", "the search text"));
  params.push_back(param::id("category", "the category filter; empty: every category"));
  params.push_back(
      param::choice("type", {"expense", "income"}, "", "the type filter; empty: both types"));
  params.push_back(param::choice("checked", {"checked", "unchecked"}, "",
                                 "the checked filter; empty: every operation"));
  // The vector was taken by value, so its elements can be moved out without touching anything of
  // the caller's.
  for (ViewParam& param : after) params.push_back(std::move(param));
  return params;
}

// Works only for routes whose parameters went through withFilterParams, since it reads all four
// filter names.
OperationFilters filtersOf(const ViewArgs& args) {
  OperationFilters filters;
  filters.search = args.text("q");
  filters.categoryId = args.text("category");
  // This dereference and the next are unchecked: the parsers must know each declared choice and
  // also the empty text, which stands for no filter.
  filters.type = *parseTypeFilter(args.text("type"));
  filters.checked = *parseCheckedFilter(args.text("checked"));
  return filters;
}

ViewRoute accountScreenRoute() {
  return {.summary =
              "The account screen's header, tabs, Détails lines and the choices that do "
              "not depend on the filters; an unknown id answers \"found\": false.",
          .params = {param::id("id", "the account")},
          .build = [](const ViewArgs& args, const ViewScope& scope) {
            const std::string& id = args.text("id");
            // Kept in a local because the view below receives a raw pointer, which does not keep
            // the ledger alive. It may be null for an unknown id; that is passed on, not refused,
            // so that the view can answer that the account was not found.
            const auto operations = scope.snapshot().version->accountOperations(id);
            return accountScreenView(*scope.snapshot().data, id, scope.today(), operations.get());
          }};
}

// The stamp of the list view the page holds; 0 for none.
std::uint64_t sinceParameter(const std::string& text) {
  std::uint64_t stamp = 0;
  // For an unsigned target from_chars takes digits only, with no leading space or sign, and stops
  // at the first character that does not fit instead of failing.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), stamp);
  // Both tests are needed. "12a" parses as 12 without an error but stops before the end, while
  // "99999999999999999999" is read to the end but overflows 64 bits and sets the error. An empty
  // text or "-1" sets the error too.
  if (end != text.data() + text.size() || error != std::errc()) {
    throw BadRequest("since must be a whole number");
  }
  return stamp;
}

ViewRoute operationsListRoute() {
  return {.summary =
              "The latest n rows of the account that pass the filters, oldest first, "
              "with their headings and running balances.",
          .params = withFilterParams(
              {
                  param::account("id", "the account"),
                  param::month("month", "the shown month"),
                  param::optionalMonth("monthFilter",
                                       "the month the rows are limited to (none: every month)"),
              },
              {param::count("n", kPageSize, "how many of the latest rows to send"),
               param::text("since",
                           "the stamp of the list view the page holds (a whole number; 0: "
                           "none): the answer leaves out the rows it holds unchanged")}),
          .build =
              [](const ViewArgs& args, const ViewScope& scope) {
                OperationsListQuery list;
                list.accountId = args.text("id");
                list.month = args.month("month").key();
                // The filter is separate from the shown month: without it the query's monthFilter
                // is left at its initial state and rows of every month can pass.
                if (const std::optional<Month> filter = args.optionalMonth("monthFilter")) {
                  list.monthFilter = filter->key();
                }
                list.filters = filtersOf(args);
                list.count = args.count("n");
                // The rows of the latest answers, so that an answer to a page
                // holding one of them sends only what changed.
                static ListViewMemory memory;
                // The memory above is static, so one instance serves all calls of this route,
                // whatever the account or page. Its content is lost when the program ends.
                const std::string& since = args.text("since");
                const DocumentVersion& version = *scope.snapshot().version;
                // An empty since takes the path without the memory. A since of "0" takes the other
                // path with the stamp 0: the page holds no view yet but wants to receive
                // differences later.
                std::optional<Json> view =
                    since.empty() ? version.operationsList(list, scope.today())
                                  : version.operationsList(list, scope.today(), &memory,
                                                           sinceParameter(since));
                // An empty optional means an unknown account and is checked before the dereference
                // below. An account without matching rows is a different case and still gives a
                // view.
                if (!view) throw BadRequest("no account has this id");
                // Moving the optional first lets the view be moved out of it rather than copied,
                // which matters for a long list of rows.
                return *std::move(view);
              },
          .navigatorMonth = "month"};
}

ViewRoute operationsCalendarRoute() {
  return {.summary =
              "The month's cells, whole weeks from Monday, with the day balances over "
              "every operation of the account and the pills that pass the filters.",
          .params = withFilterParams({
              param::account("id", "the account"),
              param::month("month", "the shown month"),
          }),
          .build =
              [](const ViewArgs& args, const ViewScope& scope) {
                // The filters travel inside the query, while the ledger is passed whole: the day
                // balances need every operation, including those whose pills are filtered out.
                CalendarQuery calendar;
                calendar.accountId = args.text("id");
                calendar.month = args.month("month").key();
                calendar.filters = filtersOf(args);
                const auto operations =
                    scope.snapshot().version->accountOperations(calendar.accountId);
                // The view takes a reference, so the null of an unknown account has to be refused
                // before it is dereferenced.
                if (operations == nullptr) throw BadRequest("no account has this id");
                return operationsCalendarView(*scope.snapshot().data, *operations, calendar,
                                              scope.today());
              },
          .navigatorMonth = "month"};
}

ViewRoute labelSuggestionsRoute() {
  return {.summary = "The earlier labels that begin with the typed text, with their folded forms.",
          .params = {param::text("q", "the typed label")},
          .build = [](const ViewArgs& args, const ViewScope& scope) {
            // The suggestions belong to the document version and not to one account, so no account
            // id is asked for.
            return labelSuggestionsView(*scope.snapshot().version->suggestions(), args.text("q"));
          }};
}

ViewRoute suggestCategoryRoute() {
  return {
      .summary = "The category last used with the label that fits the type, or null.",
      .params = {param::text("label", "the typed label"),
                 param::choice("type", {"expense", "income"}, "expense", "the operation's type")},
      .build = [](const ViewArgs& args, const ViewScope& scope) {
        // The categories are passed beside the suggestions so that the view can judge whether a
        // remembered category fits the type. The dereferenced type relies on both declared choices
        // being known to parseOperationType.
        return suggestCategoryView(*scope.snapshot().version->suggestions(),
                                   scope.snapshot().data->categories, args.text("label"),
                                   *parseOperationType(args.text("type")));
      }};
}

}  // namespace

// Only views are registered here; the operations' own commands do not pass through this function.
void addOperationRoutes(RouteTable& table) {
  table.views.emplace("accountScreen", accountScreenRoute());
  table.views.emplace("operationsList", operationsListRoute());
  table.views.emplace("operationsCalendar", operationsCalendarRoute());
  table.views.emplace("labelSuggestions", labelSuggestionsRoute());
  table.views.emplace("suggestCategory", suggestCategoryRoute());
}

}  // namespace calepa
