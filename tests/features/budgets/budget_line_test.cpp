/*
 * Checks the percentage of a budget already consumed and the short phrase that describes a budget
 * line. Both take amounts in cents and round halves upwards, one to a whole percent and the other
 * to a whole euro.
 */
#include "features/budgets/budget_line.h"

#include <gtest/gtest.h>

#include <limits>

#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

TEST(ConsumedPercent, RoundsHalvesUpwardsAndMayExceedAHundred) {
  // Multiplying this amount by 100 would overflow, so the last case expects the result to stop at
  // the largest value.
  constexpr Cents kMax = std::numeric_limits<Cents>::max();
  struct Case {
    Cents spent, amount;
    std::int64_t percent;
  };
  const Case cases[] = {
      {0, 30000, 0}, {15000, 30000, 50}, {39000, 30000, 130}, {1, 200, 1},
      {1, 201, 0},   {1, 400, 0},        {3, 200, 2},         {-1, 200, 0},
      {-3, 200, -1}, {5000, 0, 0},       {5000, -100, 0},     {kMax, 1, kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(consumedPercent(c.spent, c.amount), c.percent) << c.spent << " / " << c.amount;
  }
}

TEST(BudgetLinePhrase, NamesTheCategoryAndTheWholeAmount) {
  const RecordList<Category> categories = recordsFromJson<Category>(
      {category("courses", "Courses", "expense"), category("sans-nom", "", "expense")});
  // An unknown category and one with an empty name both give a dash. 5049 cents round to 50 €,
  // 5050 to 51 €.
  const auto phrase = [&](std::string_view categoryId, Cents amount) {
    return budgetLinePhrase(Budget::fromJson(budget("b", "a", categoryId, amount)), categories);
  };
  EXPECT_EQ(phrase("courses", 30000), "Budget \u00B7 Courses \u00B7 300\u00A0€");
  EXPECT_EQ(phrase("courses", 123450), "Budget \u00B7 Courses \u00B7 1\u00A0235\u00A0€");
  EXPECT_EQ(phrase("inconnue", 5049), "Budget \u00B7 — \u00B7 50\u00A0€");
  EXPECT_EQ(phrase("sans-nom", 5050), "Budget \u00B7 — \u00B7 51\u00A0€");
}

}  // namespace
}  // namespace calepa
