/*
 * Builds the JSON of the analysis screen for one account: a month's income and expense split by
 * category as ring charts, and one category's twelve monthly bars with the operations of a chosen
 * month. Operations are filtered, summed per category, named and sorted, and only then given
 * slices, colours and shares by position. Both views have two overloads, one scanning the
 * document's operations and one using an account's presorted AccountOperations; both feed the same
 * builders. No state is kept between calls, and the operation pointers passed around are borrowed,
 * so the records must outlive them.
 */
#include "features/analysis/analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <utility>

#include "core/collation.h"
#include "core/dates.h"
#include "core/texts.h"
#include "features/categories/catalogue.h"
#include "features/operations/operations_list.h"
#include "features/operations/operations_ops.h"

namespace calepa {
namespace {

// With the centre at 100 and an outer radius of 78, the ring spans 22 to 178 on both axes.
// Changing one of these values moves the drawing within whatever area shows it.
constexpr double kCentre = 100.0;
constexpr double kOuterRadius = 78.0;
constexpr double kInnerRadius = 50.0;
constexpr double kFullTurn = 2.0 * std::numbers::pi;
// A slice this close to a whole turn is the only one and is drawn as a ring.
constexpr double kFullRingTolerance = 0.001;

// The empty key stands for "no category". An operation whose category id is an empty text falls
// into the same group as one without any id.
std::string_view categoryKey(const Operation& operation) {
  return operation.categoryId.value_or(std::string_view());
}

// The one test of what enters the analysis when the whole document is scanned. The overload of
// analysisOperations for AccountOperations repeats its first two conditions, so a change here must
// be made there too.
bool counts(const Operation& operation, std::string_view accountId) {
  return operation.isRecord() && !operation.isBudgetLine() && operation.accountId == accountId;
}

// A coordinate rounded to two decimals, written in its shortest form (100,
// 177.5, 22.03); never "-0".
// The value with two decimals, a dot between ("33.33").
std::string twoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Trailing zeros are cut only as far as the dot, which "%.2f" always writes, so 100 goes from
// "100.00" to "100." to "100" and keeps its own zeros.
std::string coordinate(double value) {
  double rounded = std::round(value * 100.0) / 100.0;
  // Minus zero compares equal to zero, so this assignment replaces it with plain zero. A value of
  // -0.001 rounds to minus zero and would otherwise be written with a sign.
  if (rounded == 0.0) rounded = 0.0;
  std::string text = twoDecimals(rounded);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// Angles start at the top and grow clockwise, because y grows downwards in SVG: at radius 78,
// angle 0 gives "100 22" and a quarter turn gives "178 100".
std::string point(double radius, double angle) {
  return coordinate(kCentre + radius * std::sin(angle)) + " " +
         coordinate(kCentre - radius * std::cos(angle));
}

// An SVG arc whose two ends coincide draws nothing, so each circle is made of two half turns, top
// to bottom and back. Both circles run the same way, so the hole appears only under the "evenodd"
// fill rule that directionBlock sets for a full ring.
std::string fullRingPath() {
  const std::string outer = coordinate(kOuterRadius);
  const std::string inner = coordinate(kInnerRadius);
  const auto circle = [](double radius, const std::string& r) {
    const std::string top = point(radius, 0.0);
    const std::string bottom = point(radius, std::numbers::pi);
    return "M " + top + " A " + r + " " + r + " 0 1 1 " + bottom + " A " + r + " " + r + " 0 1 1 " +
           top + " Z";
  };
  return circle(kOuterRadius, outer) + " " + circle(kInnerRadius, inner);
}

// Follows the outer arc clockwise, steps in to the inner radius and returns counter-clockwise. The
// large-arc flag is needed beyond half a turn, or the shorter arc would be drawn. The first
// quarter gives "M 100 22 A 78 78 0 0 1 178 100 L 150 100 A 50 50 0 0 0 100 50 Z".
std::string slicePath(double start, double end) {
  const std::string largeArc = end - start > std::numbers::pi ? "1" : "0";
  const std::string outer = coordinate(kOuterRadius);
  const std::string inner = coordinate(kInnerRadius);
  return "M " + point(kOuterRadius, start) + " A " + outer + " " + outer + " 0 " + largeArc +
         " 1 " + point(kOuterRadius, end) + " L " + point(kInnerRadius, end) + " A " + inner + " " +
         inner + " 0 " + largeArc + " 0 " + point(kInnerRadius, start) + " Z";
}

std::string_view directionName(OperationType type) {
  return type == OperationType::Income ? "income" : "expense";
}

std::string directionHeading(OperationType type) {
  return translate(type == OperationType::Income ? "analysis.income" : "analysis.expense");
}

// An amount in the income style (no sign) or the expense style ("−" always).
std::string styledAmount(Cents amount, OperationType type) {
  // Only the size of the amount is formatted, since the sign shown comes from the direction: -500
  // and 500 cents read the same within one direction.
  const std::string text = formatAmount(amount < Cents{0} ? -amount : amount);
  return type == OperationType::Income ? text : "\u2212" + text;
}

Json amountJson(Cents amount, OperationType type) {
  return Json(
      JsonObject{{"text", Json(styledAmount(amount, type))}, {"kind", Json(directionName(type))}});
}

// A category's icon id: its own id, or null for the group without category,
// which shows no icon.
Json iconOf(std::string_view categoryId) { return categoryId.empty() ? Json() : Json(categoryId); }

// Both outcomes fill the same keys, so the reader of the JSON finds "total", "chartLabel" and
// "categories" even when the month has nothing in this direction.
Json directionBlock(const AppData& document, const std::vector<const Operation*>& operations,
                    OperationType type) {
  std::vector<NamedTotal> totals;
  for (CategoryTotal& total : totalsByCategory(operations, type)) {
    std::string name = categoryDisplayName(document.categories, total.categoryId);
    totals.push_back({std::move(total.categoryId), std::move(name), total.amount});
  }
  // Must come before the loops below: the position in this order decides a category's colour, its
  // slice and its place in the chart label.
  sortLegend(totals);

  JsonObject block{{"direction", Json(directionName(type))},
                   {"heading", Json(directionHeading(type))}};
  if (totals.empty()) {
    block.emplace_back("empty", Json(true));
    block.emplace_back("emptyText",
                       Json(translate(type == OperationType::Income ? "analysis.noIncome"
                                                                    : "analysis.noExpense")));
    block.emplace_back(
        "total", Json(JsonObject{{"text", Json(formatAmount(Cents{0}))}, {"kind", Json("plain")}}));
    block.emplace_back("chartLabel", Json(""));
    block.emplace_back("categories", Json(JsonArray{}));
    return Json(std::move(block));
  }

  Cents total = Cents{0};
  std::vector<Cents> amounts;
  std::string chartLabel;
  for (const NamedTotal& each : totals) {
    total = addSaturating(total, each.amount);
    amounts.push_back(each.amount);
    if (!chartLabel.empty()) chartLabel += ", ";
    chartLabel += each.name;
  }
  // Gives one slice per amount, which makes slices[i] below valid: totals is not empty here, and
  // totalsByCategory has dropped every amount that is not positive, so the sum is above zero.
  const std::vector<RingSlice> slices = ringSlices(amounts);
  JsonArray categories;
  for (std::size_t i = 0; i < totals.size(); ++i) {
    const NamedTotal& each = totals[i];
    categories.emplace_back(JsonObject{
        {"categoryId", Json(each.categoryId)},
        {"name", Json(each.name)},
        {"icon", iconOf(each.categoryId)},
        {"colour", Json(sliceColour(i))},
        {"share", Json(shareText(each.amount, total))},
        {"amount", amountJson(each.amount, type)},
        {"path", Json(slices[i].path)},
        {"fillRule", Json(slices[i].fullRing ? "evenodd" : "nonzero")},
    });
  }
  block.emplace_back("empty", Json(false));
  block.emplace_back("emptyText", Json());
  block.emplace_back("total", amountJson(total, type));
  block.emplace_back("chartLabel", Json(std::move(chartLabel)));
  block.emplace_back("categories", Json(std::move(categories)));
  return Json(std::move(block));
}

// A bar's height in percent of the column, to two decimals.
double barHeight(Cents value, Cents max) {
  // Also guards the division, as max is zero when no month has a positive total.
  if (value <= Cents{0} || max <= Cents{0}) return 0.0;
  // Scaling by 10000 before rounding and by 100 after keeps two decimals of the percentage: 1 of 3
  // gives 3333.33, then 3333, then 33.33.
  return std::round(static_cast<double>(value.value()) / static_cast<double>(max.value()) *
                    10000.0) /
         100.0;
}

}  // namespace

std::vector<const Operation*> analysisOperations(const RecordList<Operation>& operations,
                                                 std::string_view accountId,
                                                 std::string_view month) {
  std::vector<const Operation*> found;
  for (const auto& operation : operations) {
    if (counts(*operation, accountId) && isInMonth(operation->date, month)) {
      found.push_back(operation.get());
    }
  }
  // Operations that compare equal keep the order they have in the document, so the rows do not
  // change places from one request to the next.
  std::stable_sort(found.begin(), found.end(), [](const Operation* a, const Operation* b) {
    return compareOperations(*a, *b);
  });
  return found;
}

std::vector<CategoryTotal> totalsByCategory(const std::vector<const Operation*>& operations,
                                            OperationType type) {
  std::vector<CategoryTotal> totals;
  for (const Operation* operation : operations) {
    if (operation->type != type) continue;
    const std::string_view key = categoryKey(*operation);
    // A linear search over the categories met so far. The result is in order of first appearance,
    // which sortLegend later replaces.
    auto found = std::find_if(totals.begin(), totals.end(),
                              [&](const CategoryTotal& total) { return total.categoryId == key; });
    if (found == totals.end()) {
      totals.push_back({std::string(key), operation->amount});
    } else {
      found->amount = addSaturating(found->amount, operation->amount);
    }
  }
  // Filters the sums and not the single operations, so a negative amount still counts against its
  // category: 50 and -20 leave 30, while 50 and -50 remove the category. The ring cannot draw a
  // zero or negative share.
  std::erase_if(totals, [](const CategoryTotal& total) { return total.amount <= Cents{0}; });
  return totals;
}

std::string categoryDisplayName(const RecordList<Category>& categories,
                                std::string_view categoryId) {
  if (categoryId.empty()) return translate("analysis.uncategorized");
  const Category* category = categories.findRecord(categoryId);
  // An id without a record is shown as it is, so its total still appears under a label and the
  // shares still add up against the whole.
  return category != nullptr ? category->name : std::string(categoryId);
}

std::string_view sliceColour(std::size_t position) {
  // The colours start again once the palette is used up, so two distant categories may share one.
  return sliceColours[position % sliceColours.size()];
}

// Largest amount first, then French name order. The id settles categories that share both, and as
// each id occurs once in the totals, the order is fully determined.
void sortLegend(std::vector<NamedTotal>& totals) {
  std::stable_sort(totals.begin(), totals.end(), [](const NamedTotal& a, const NamedTotal& b) {
    if (a.amount != b.amount) return a.amount > b.amount;
    if (const int order = compareFrench(a.name, b.name); order != 0) return order < 0;
    return a.categoryId < b.categoryId;
  });
}

// Oldest month first, with the given month last: a count of 3 ending in March gives January,
// February, March. A count of zero or less gives an empty list.
std::vector<std::string> monthsEnding(std::string_view month, int count) {
  std::vector<std::string> months;
  for (int back = count - 1; back >= 0; --back) months.push_back(shiftMonth(month, -back));
  return months;
}

// Unlike totalsByCategory, this keeps a zero or negative sum, so a caller has to expect one.
Cents categoryMonthTotal(const RecordList<Operation>& operations, std::string_view accountId,
                         std::string_view month, OperationType type, std::string_view categoryId) {
  Cents total = Cents{0};
  for (const auto& operation : operations) {
    if (counts(*operation, accountId) && operation->type == type &&
        categoryKey(*operation) == categoryId && isInMonth(operation->date, month)) {
      total = addSaturating(total, operation->amount);
    }
  }
  return total;
}

// Walks the operations once and drops each into its month, instead of scanning the whole list
// again for every month. The result runs parallel to months.
std::vector<Cents> categoryMonthTotals(const RecordList<Operation>& operations,
                                       std::string_view accountId,
                                       const std::vector<std::string>& months, OperationType type,
                                       std::string_view categoryId) {
  std::vector<Cents> totals(months.size(), Cents{0});
  for (const auto& operation : operations) {
    if (!counts(*operation, accountId) || operation->type != type ||
        categoryKey(*operation) != categoryId) {
      continue;
    }
    for (std::size_t i = 0; i < months.size(); ++i) {
      if (isInMonth(operation->date, months[i])) {
        totals[i] = addSaturating(totals[i], operation->amount);
        // An operation is added to the first matching month only, so a month listed twice would
        // leave its second entry at zero.
        break;
      }
    }
  }
  return totals;
}

std::string shareText(Cents amount, Cents total) {
  // A total that is not positive gives "0,00 %" instead of a division by zero. Shares are rounded
  // one by one, so three equal parts each show "33,33 %" and add up to 99,99.
  const double share = total > Cents{0} ? static_cast<double>(amount.value()) /
                                              static_cast<double>(total.value()) * 100.0
                                        : 0.0;
  std::string text = twoDecimals(share);
  std::replace(text.begin(), text.end(), '.', ',');
  return text + " %";
}

std::vector<RingSlice> ringSlices(const std::vector<Cents>& amounts) {
  // Summed as double, so large amounts cannot overflow an integer. An empty list or a sum that is
  // not positive returns no slices at all, so callers may index the result only when the sum is
  // positive.
  double total = 0.0;
  for (Cents amount : amounts) total += static_cast<double>(amount.value());
  std::vector<RingSlice> slices;
  if (total <= 0.0) return slices;
  double start = 0.0;
  for (std::size_t i = 0; i < amounts.size(); ++i) {
    // The last slice ends at exactly a full turn, so rounding errors gathered along the way leave
    // no gap. Amounts 1, 1 and 2 end at a quarter turn, a half turn and the full turn.
    const double end = i + 1 == amounts.size()
                           ? kFullTurn
                           : start + static_cast<double>(amounts[i].value()) / total * kFullTurn;
    // slicePath would place both ends of such a slice on nearly the same point, and the arc
    // between them would vanish, hence the separate ring path.
    if (end - start >= kFullTurn - kFullRingTolerance) {
      slices.push_back({fullRingPath(), true});
    } else {
      slices.push_back({slicePath(start, end), false});
    }
    start = end;
  }
  return slices;
}

namespace {

Json analysisViewOf(const AppData& document, const std::vector<const Operation*>& operations,
                    std::string_view month, std::string_view currentMonth) {
  return Json(JsonObject{
      {"month", Json(month)},
      {"currentMonth", Json(currentMonth)},
      {"isCurrentMonth", Json(month == currentMonth)},
      {"title", Json(formatMonthLabel(month, currentMonth))},
      {"directions", Json(JsonArray{directionBlock(document, operations, OperationType::Income),
                                    directionBlock(document, operations, OperationType::Expense)})},
  });
}

// Expects months and values to be of equal length, with the same index for the same month. The
// listed operations cover the whole month and are narrowed to the category here.
Json categoryDetailOf(const AppData& document, const CategoryDetailQuery& query,
                      std::string_view currentMonth, const std::vector<std::string>& months,
                      const std::vector<Cents>& values,
                      const std::vector<const Operation*>& listed) {
  const std::string name = categoryDisplayName(document.categories, query.categoryId);
  // Dereferencing max_element needs at least one value; both callers pass twelve months. The floor
  // of zero makes all bars flat when no month has a positive total.
  const Cents max = std::max(Cents{0}, *std::max_element(values.begin(), values.end()));
  JsonArray bars;
  // Heights are relative to the tallest bar of this window: totals of 50, 100 and 0 give 50, 100
  // and a flat bar. No bar is pressed when the listed month lies outside the window.
  for (std::size_t i = 0; i < months.size(); ++i) {
    bars.emplace_back(JsonObject{
        {"month", Json(months[i])},
        {"label", Json(formatMonthLabel(months[i], currentMonth))},
        {"name", Json(formatMonthYear(months[i]) + ", " + name)},
        {"height", Json(barHeight(values[i], max))},
        {"flat", Json(values[i] <= Cents{0} || max <= Cents{0})},
        {"pressed", Json(months[i] == query.listedMonth)},
    });
  }

  JsonArray rows;
  for (const Operation* operation : listed) {
    // Uses the same type and key test as the monthly totals, so the rows are the operations summed
    // in the listed month's bar.
    if (operation->type != query.type || categoryKey(*operation) != query.categoryId) continue;
    rows.emplace_back(JsonObject{
        {"id", Json(operation->id)},
        {"date", Json(formatDayLabel(operation->date))},
        {"label", Json(shownLabel(*operation))},
        {"amount", amountJson(operation->amount, query.type)},
    });
  }
  // Taken before rows is moved into the result.
  const bool none = rows.empty();
  return Json(JsonObject{
      {"direction", Json(directionName(query.type))},
      {"categoryId", Json(query.categoryId)},
      {"heading", Json(name + ", " + directionHeading(query.type))},
      {"listedMonth", Json(query.listedMonth)},
      {"listedTitle", Json(formatMonthYear(query.listedMonth))},
      {"bars", Json(std::move(bars))},
      {"emptyText", none ? Json(translate("analysis.noOperations")) : Json()},
      {"rows", Json(std::move(rows))},
  });
}

}  // namespace

// Reads the half-open index range of the month from the sorted list, so neither a sort nor a date
// test is needed. The account is not tested either, since the list holds a single account's
// operations.
std::vector<const Operation*> analysisOperations(const AccountOperations& operations,
                                                 std::string_view month) {
  const auto [first, last] = operations.monthRange(month);
  std::vector<const Operation*> found;
  for (std::size_t i = first; i < last; ++i) {
    const Operation* operation = operations.sorted()[i];
    if (operation->isRecord() && !operation->isBudgetLine()) found.push_back(operation);
  }
  return found;
}

std::vector<Cents> categoryMonthTotals(const AccountOperations& operations,
                                       const std::vector<std::string>& months, OperationType type,
                                       std::string_view categoryId) {
  std::vector<Cents> totals;
  for (const std::string& month : months) {
    Cents total = Cents{0};
    // Visits only the month's own range on each turn. A month listed twice gets its full total
    // both times, unlike in the overload that scans the document.
    for (const Operation* operation : analysisOperations(operations, month)) {
      if (operation->type == type && categoryKey(*operation) == categoryId) {
        total = addSaturating(total, operation->amount);
      }
    }
    totals.push_back(total);
  }
  return totals;
}

Json analysisView(const AppData& document, std::string_view accountId, std::string_view month,
                  std::string_view currentMonth) {
  return analysisViewOf(document, analysisOperations(document.operations, accountId, month), month,
                        currentMonth);
}

// Category names come from the document and amounts from operations, so both should stem from the
// same document version.
Json analysisView(const AppData& document, const AccountOperations& operations,
                  std::string_view month, std::string_view currentMonth) {
  return analysisViewOf(document, analysisOperations(operations, month), month, currentMonth);
}

Json categoryDetailView(const AppData& document, const CategoryDetailQuery& query,
                        std::string_view currentMonth) {
  // The window ends at query.month, while query.listedMonth picks the rows on its own, so choosing
  // another bar changes the list without shifting the bars.
  const std::vector<std::string> months = monthsEnding(query.month, 12);
  return categoryDetailOf(
      document, query, currentMonth, months,
      categoryMonthTotals(document.operations, query.accountId, months, query.type,
                          query.categoryId),
      analysisOperations(document.operations, query.accountId, query.listedMonth));
}

Json categoryDetailView(const AppData& document, const AccountOperations& operations,
                        const CategoryDetailQuery& query, std::string_view currentMonth) {
  const std::vector<std::string> months = monthsEnding(query.month, 12);
  return categoryDetailOf(document, query, currentMonth, months,
                          categoryMonthTotals(operations, months, query.type, query.categoryId),
                          analysisOperations(operations, query.listedMonth));
}

}  // namespace calepa
