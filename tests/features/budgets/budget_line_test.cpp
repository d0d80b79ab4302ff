/*
 * Checks the two helpers behind a budget line: the percentage consumed and the phrase that names
 * the category and amount. Both round amounts in cents to whole numbers, so the cases sit on
 * either side of a half.
 */
#include "features/budgets/budget_line.h"

#include <gtest/gtest.h>

#include <limits>

#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

TEST(ConsumedPercent, RoundsHalvesUpwardsAndMayExceedAHundred) {
  constexpr Cents kMax = std::numeric_limits<Cents>::max();
  struct Case {
    Cents spent, amount;
    std::int64_t percent;
  };
  // Halves go towards positive infinity: 0.5 gives 1 and 1.5 gives 2, but -0.5 gives 0 and -1.5
  // gives -1. An amount of 0 or less gives 0, and a percentage too large for the type stops at its
  // maximum.
  const Case cases[] = {
      {Cents{0}, Cents{30000}, 0},       {Cents{15000}, Cents{30000}, 50},
      {Cents{39000}, Cents{30000}, 130}, {Cents{1}, Cents{200}, 1},
      {Cents{1}, Cents{201}, 0},         {Cents{1}, Cents{400}, 0},
      {Cents{3}, Cents{200}, 2},         {Cents{-1}, Cents{200}, 0},
      {Cents{-3}, Cents{200}, -1},       {Cents{5000}, Cents{0}, 0},
      {Cents{5000}, Cents{-100}, 0},     {kMax, Cents{1}, kMax.value()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(consumedPercent(c.spent, c.amount), c.percent) << c.spent << " / " << c.amount;
  }
}

TEST(BudgetLinePhrase, NamesTheCategoryAndTheWholeAmount) {
  const RecordList<Category> categories = recordsFromJson<Category>(
      {category("courses", "Courses", "expense"), category("sans-nom", "", "expense")});
  const auto phrase = [&](std::string_view categoryId, Cents amount) {
    return budgetLinePhrase(Budget::fromJson(budget("b", "a", categoryId, amount)), categories);
  };
  EXPECT_EQ(phrase("courses", Cents{30000}), "Budget \u00B7 Courses \u00B7 300\u00A0€");
  EXPECT_EQ(phrase("courses", Cents{123450}), "Budget \u00B7 Courses \u00B7 1\u00A0235\u00A0€");
  EXPECT_EQ(phrase("inconnue", Cents{5049}), "Budget \u00B7 — \u00B7 50\u00A0€");
  EXPECT_EQ(phrase("sans-nom", Cents{5050}), "Budget \u00B7 — \u00B7 51\u00A0€");
}

}  // namespace
}  // namespace calepa
