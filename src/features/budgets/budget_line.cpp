#include "features/budgets/budget_line.h"

#include <limits>

#include "core/texts.h"

namespace calepa {
namespace {

__extension__ using Wide = __int128;

}  // namespace

std::int64_t consumedPercent(Cents spent, Cents amount) {
  if (amount <= 0) return 0;
  // floor(spent × 100 / amount + 1/2), exact in 128 bits whatever the amounts.
  const Wide numerator = static_cast<Wide>(spent) * 200 + amount;
  const Wide denominator = static_cast<Wide>(amount) * 2;
  Wide quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0) --quotient;
  const Wide limit = std::numeric_limits<std::int64_t>::max();
  if (quotient > limit) return std::numeric_limits<std::int64_t>::max();
  if (quotient < -limit) return -std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(quotient);
}

std::string budgetLinePhrase(const Budget& budget, const RecordList<Category>& categories) {
  std::string name;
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

}  // namespace calepa
