/*
 * Builds the JSON for one month of an account's calendar. The month's slice of the sorted
 * operations is filtered and turned into pills grouped by date, then the month grid is walked and
 * each day of the month takes its balance and its pills. Balances come from the whole ledger, so
 * filtering changes the pills but not the figures. Both steps rely on ISO dates, whose text order
 * is their calendar order.
 */
#include "features/operations/calendar_view.h"

#include <array>
#include <map>

#include "core/dates.h"
#include "core/text_fold.h"
#include "core/texts.h"
#include "features/categories/catalogue.h"
#include "features/document/record_fields.h"

namespace calepa {
namespace {

// The French short weekday names without their final full stop, Monday first.
constexpr std::array<std::string_view, 7> kWeekdays = {"Lun", "Mar", "Mer", "Jeu",
                                                       "Ven", "Sam", "Dim"};

// The category name falls back to the "none" text when the operation has no category, when its id
// is not in the document and when the category's name is empty. In the last two cases the id is
// still sent.
Json pill(const AppData& document, const Operation& operation) {
  const std::string text = operationAmountText(operation);
  const std::string_view trimmed = trimText(operation.label);
  const std::string named = trimmed.empty() ? translate("operations.none") : std::string(trimmed);
  Json categoryId;
  std::string categoryName = translate("operations.none");
  if (operation.categoryId && !operation.categoryId->empty()) {
    categoryId = Json(*operation.categoryId);
    for (const auto& category : document.categories) {
      if (category->id == *operation.categoryId) {
        if (!category->name.empty()) categoryName = category->name;
        break;
      }
    }
  }
  const bool income = operation.type == OperationType::Income;
  return Json(JsonObject{
      {"id", Json(operation.id)},
      {"text", Json(text)},
      {"income", Json(income)},
      {"budget", Json(operation.isBudgetLine())},
      {"name", Json(named + " " + text)},
      {"label", Json(shownLabel(operation))},
      {"categoryId", std::move(categoryId)},
      {"categoryName", Json(categoryName)},
      {"typeWord", Json(translate(income ? "operations.income" : "operations.expense"))},
  });
}

}  // namespace

Json operationsCalendarView(const AppData& document, const AccountOperations& operations,
                            const CalendarQuery& query, std::string_view today) {
  const std::string currentMonth = monthOf(today);
  // Folded once here; the labels below must be folded the same way, or letters differing only in
  // case would not match.
  const std::string search = foldText(trimText(query.filters.search), TextFold::LowerCase);

  // The pills of each day, in list order.
  std::map<std::string_view, JsonArray> pills;
  // The range is chosen on the first seven characters of the date, while pills are keyed by the
  // whole date. An operation whose date equals no cell's date therefore gets a pill that no cell
  // picks up.
  const auto [first, last] = operations.monthRange(query.month);
  for (std::size_t i = first; i < last; ++i) {
    const Operation& operation = *operations.sorted()[i];
    if (!passesFieldFilters(operation, query.filters)) continue;
    if (!search.empty() && !foldedContains<TextFold::LowerCase>(operation.label, search)) continue;
    pills[operation.date].push_back(pill(document, operation));
  }

  JsonArray cells;
  for (const MonthGridCell& cell : monthGrid(query.month)) {
    // A default Json is null, which holds the place of a neighbouring month's day and keeps the
    // weekday columns aligned.
    if (!cell.inMonth) {
      cells.emplace_back();
      continue;
    }
    // Today itself is not future, so its tooltip names a balance and not a forecast.
    const bool future = cell.date > today;
    auto dayPills = pills.find(cell.date);
    // The day's pills are moved out of the map, which relies on a date appearing in one cell only.
    cells.emplace_back(JsonObject{
        {"date", Json(cell.date)},
        {"day", Json(parseIsoDate(cell.date)->day)},
        {"balance", balanceFigure(operations.balanceAt(cell.date))},
        {"today", Json(cell.date == today)},
        {"future", Json(future)},
        {"tooltip", Json(translate(future ? "operations.forecastBalance" : "operations.balance"))},
        {"panelTitle",
         Json(translate("operations.dayOperations", {{"date", formatShortDate(cell.date)}}))},
        {"pills", dayPills == pills.end() ? Json(JsonArray{}) : Json(std::move(dayPills->second))},
    });
  }

  JsonArray weekdays;
  for (std::string_view name : kWeekdays) weekdays.emplace_back(name);
  return Json(JsonObject{
      {"today", Json(today)},
      {"title", Json(formatMonthYear(query.month))},
      {"navigatorTitle", Json(formatMonthLabel(query.month, currentMonth))},
      {"isCurrentMonth", Json(query.month == currentMonth)},
      {"weekdays", Json(std::move(weekdays))},
      {"cells", Json(std::move(cells))},
  });
}

}  // namespace calepa
