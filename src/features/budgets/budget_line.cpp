/*
 * Turns a budget line of the operations list into what its row shows and what the search reads.
 * BudgetLines looks up the line's budget; its row then sums the month's spending from the
 * account's sorted operations, and consumedPercent and budgetLinePhrase make a percentage and a
 * phrase of the amounts. A line whose budget is not found falls back to its own label and
 * category. No result is kept between calls, so the document and the operations passed in must
 * describe the same state.
 */
#include "features/budgets/budget_line.h"

#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "core/dates.h"
#include "core/texts.h"
#include "features/budgets/reconcile.h"

namespace calepa {
namespace {

__extension__ using Wide = __int128;

// The first budget of the document with the id. Scans, as the look-ups of
// the operations list do (operations_list.cpp): this runs once per row drawn.
const Budget* findBudget(const AppData& document, std::string_view id) {
  for (const auto& budget : document.budgets) {
    if (budget->isRecord() && budget->id == id) return budget.get();
  }
  return nullptr;
}

const Category* findCategory(const AppData& document, std::string_view id) {
  for (const auto& category : document.categories) {
    if (category->id == id) return category.get();
  }
  return nullptr;
}

// The name of the line's own category, or "—".
std::string categoryNameOf(const AppData& document, const Operation& line) {
  // An id that is present but empty counts as no category, like an absent one.
  if (line.categoryId && !line.categoryId->empty()) {
    const Category* category = findCategory(document, *line.categoryId);
    if (category != nullptr && !category->name.empty()) return category->name;
  }
  return translate("operations.none");
}

class BudgetLines final : public BudgetLineView {
 public:
  std::optional<std::string> searchedText(const AppData& document,
                                          std::string_view budgetId) const override {
    const Budget* budget = findBudget(document, budgetId);
    if (budget == nullptr) return std::nullopt;
    return budgetLinePhrase(*budget, document.categories);
  }

  Json row(const AppData& document, const AccountOperations& operations,
           const Operation& line) const override {
    // A line without a budget id and a line whose budget is gone take the same branch below, where
    // the percentage and the overrun are null.
    const Budget* budget = line.budgetId ? findBudget(document, *line.budgetId) : nullptr;
    if (budget == nullptr) {
      return Json(JsonObject{{"exists", Json(false)},
                             {"markName", Json(translate("budgets.line"))},
                             {"text", Json(shownLabel(line))},
                             {"percent", Json()},
                             {"percentText", Json("")},
                             {"categoryName", Json(categoryNameOf(document, line))},
                             {"overrun", Json()}});
    }
    const std::string phrase = budgetLinePhrase(*budget, document.categories);
    // The month's operations of the line's account are all the spending can count.
    const std::string month = monthOf(line.date);
    // Positions in sorted(), with `last` exclusive: last - first is the number of operations in
    // the month.
    const auto [first, last] = operations.monthRange(month);
    // Borrowed pointers: the document owns the operations.
    const std::size_t start = first;  // a lambda cannot name a structured binding everywhere
    // Each element is an aliasing shared_ptr with an empty owner: it points at the operation but
    // neither counts nor frees it. The list is therefore only usable while `operations` and its
    // document live, which holds as it stays inside this call.
    const auto monthOperations = RecordList<Operation>::generated(last - first, [&](std::size_t i) {
      return std::shared_ptr<const Operation>(std::shared_ptr<const Operation>(),
                                              operations.sorted()[start + i]);
    });
    const Cents spent = spentInMonth(monthOperations, line.accountId, budget->categoryId, month);
    const std::int64_t percent = consumedPercent(spent, budget->amount);
    const Cents overrun = budgetRemainder(budget->amount, spent).overrun;
    std::string categoryName;
    if (const Category* category = findCategory(document, budget->categoryId)) {
      categoryName = category->name;
    }
    if (categoryName.empty()) categoryName = translate("operations.none");
    return Json(JsonObject{
        {"exists", Json(true)},
        {"markName", Json(phrase)},
        {"text", Json(phrase)},
        {"percent", Json(percent)},
        {"percentText", Json(std::to_string(percent) + " %")},
        {"categoryName", Json(categoryName)},
        {"overrun", overrun > Cents{0}
                        ? Json(translate("budgets.overrun") + " " + formatAmount(overrun))
                        : Json()},
    });
  }
};

}  // namespace

std::int64_t consumedPercent(Cents spent, Cents amount) {
  // Also keeps the division below from a zero denominator.
  if (amount <= Cents{0}) return 0;
  // floor(spent × 100 / amount + 1/2), exact in 128 bits whatever the amounts.
  const Wide numerator = static_cast<Wide>(spent.value()) * 200 + amount.value();
  const Wide denominator = static_cast<Wide>(amount.value()) * 2;
  Wide quotient = numerator / denominator;
  // Integer division truncates towards zero, so a negative inexact quotient is lowered by one to
  // get the floor: for -30 of 1000, -5000 / 2000 gives -2 and becomes -3.
  if (numerator % denominator != 0 && numerator < 0) --quotient;
  const Wide limit = std::numeric_limits<std::int64_t>::max();
  if (quotient > limit) return std::numeric_limits<std::int64_t>::max();
  if (quotient < -limit) return -std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(quotient);
}

std::string budgetLinePhrase(const Budget& budget, const RecordList<Category>& categories) {
  std::string name;
  // The first category with the id decides: if its name is empty, the search stops all the same
  // and the placeholder is used.
  for (const auto& category : categories) {
    if (category->id == budget.categoryId) {
      name = category->name;
      break;
    }
  }
  if (name.empty()) name = translate("operations.none");
  return translate("budgets.line") + " \u00B7 " + name + " \u00B7 " +
         formatWholeAmount(budget.amount);
}

const BudgetLineView& budgetLineView() {
  static const BudgetLines lines;
  return lines;
}

}  // namespace calepa
