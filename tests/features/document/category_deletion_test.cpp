/*
 * Checks what deleting a category does to the records that refer to it. A settled document is
 * built in which one category is used by operations, budget lines, a recurring operation and a
 * budget, next to a second category with records of its own. The deletion must drop the category
 * and its budget, keep the operations without their links, and leave the second category's records
 * as they were. The result is then settled again, to show that the former budget lines are now
 * ordinary operations.
 */
#include "features/document/category_deletion.h"

#include <gtest/gtest.h>

#include <string>

#include "features/commands/command.h"
#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

// The extra members come first and the category is appended, so callers must not put a categoryId
// in extra.
Json ofCategory(std::string id, std::string categoryId, JsonObject extra = {}) {
  extra.emplace_back("categoryId", Json(categoryId));
  return operation(id, "courant", "2025-03-10", "expense", Cents{1000}, std::move(extra));
}

// Both dates are set to kEarlier, which lets a test see from updatedAt whether the deletion
// changed the record.
Json recurring(std::string id, std::string categoryId) {
  return Json(JsonObject{{"id", Json(id)},
                         {"accountId", Json("courant")},
                         {"label", Json("Loyer")},
                         {"categoryId", Json(categoryId)},
                         {"type", Json("expense")},
                         {"amount", Json(80000)},
                         {"dayOfMonth", Json(5)},
                         {"active", Json(true)},
                         {"createdAt", Json(kEarlier)},
                         {"updatedAt", Json(kEarlier)}});
}

// Groceries used by 3 operations, 1 recurring operation and 1 budget with 2
// lines; leisure by one operation and a budget of its own.
AppData groceriesEverywhere() {
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking")};
  parts.categories = {category("courses", "Courses", "expense"),
                      category("loisirs", "Loisirs", "expense")};
  parts.budgets = {budget("b", "courant", "courses", Cents{30000}),
                   budget("other", "courant", "loisirs", Cents{5000})};
  // The tests rely on these positions: line-march is at index 3 and line-april at index 4. No
  // label is given for line-april here, yet the deletion test expects it to read Courses.
  parts.operations = {
      ofCategory("o1", "courses"),
      ofCategory("o2", "courses"),
      ofCategory("o3", "courses"),
      ofCategory("line-march", "courses", {{"budgetId", Json("b")}, {"label", Json("Courses")}}),
      operation("line-april", "courant", "2025-04-30", "expense", Cents{30000},
                {{"categoryId", Json("courses")}, {"budgetId", Json("b")}}),
      ofCategory("cinema", "loisirs"),
      ofCategory("loisirs-line", "loisirs", {{"budgetId", Json("other")}}),
  };
  parts.recurringOperations = {recurring("rent", "courses"), recurring("gym", "loisirs")};
  parts.monthAdditions = {Json(JsonObject{
      {"accountId", Json("courant")}, {"month", Json("2025-03")}, {"addedAt", Json(kEarlier)}})};
  Changes changes;
  // Settling first means that later differences come from the deletion and not from a document
  // still to be put in order. The changes recorded here are dropped; each test starts its own.
  return settleDocument({}, document(parts), changes.context);
}

TEST(DeleteCategory, RemovesBudgetsAndClearsOperationsAndRecurringOperations) {
  const AppData data = groceriesEverywhere();
  Changes changes;
  const AppData after = deleteCategory(data, "courses", changes.context);

  ASSERT_EQ(after.categories.size(), 1u);
  EXPECT_EQ(after.categories[0]->id, "loisirs");
  ASSERT_EQ(after.budgets.size(), 1u);
  EXPECT_EQ(after.budgets[0]->id, "other");

  // Counts the cleared operations: o1, o2, o3 and the two lines make 5. Without the count, the
  // loop would also pass if the deletion had removed them.
  int withoutCategory = 0;
  for (const auto& operation : after.operations) {
    if (operation->id == "cinema" || operation->id == "loisirs-line") {
      // Another category's records are the same records.
      EXPECT_EQ(operation, *std::find(data.operations.begin(), data.operations.end(), operation));
      continue;
    }
    ++withoutCategory;
    EXPECT_FALSE(operation->categoryId.has_value()) << operation->id;
    // The budget link has to go with the budget, or the operation would point to a record that is
    // gone.
    EXPECT_FALSE(operation->budgetId.has_value()) << operation->id;
    EXPECT_EQ(operation->updatedAt, kNow) << operation->id;
  }
  EXPECT_EQ(withoutCategory, 5);
  // The former lines keep their last amount and label.
  const Operation& april = *after.operations[4];
  EXPECT_EQ(april.amount, Cents{30000});
  EXPECT_EQ(april.label, "Courses");

  EXPECT_FALSE(after.recurringOperations[0]->categoryId.has_value());
  EXPECT_EQ(after.recurringOperations[0]->updatedAt, kNow);
  EXPECT_EQ(after.recurringOperations[1], data.recurringOperations[1]);
  // The record that March was added to the account stays, as do the category headers.
  EXPECT_EQ(after.monthAdditions, data.monthAdditions);
  EXPECT_EQ(after.categoryHeaders, data.categoryHeaders);

  // Settled, the former lines stay as they were: they are no longer lines.
  const AppData settled = settleDocument(data, after, changes.context);
  EXPECT_EQ(settled.operations[4], after.operations[4]);
  EXPECT_EQ(settled.operations[3], after.operations[3]);
}

TEST(DeleteCategory, UnknownIdChangesNothing) {
  const AppData data = groceriesEverywhere();
  Changes changes;
  // An id that matches nothing must leave the records as they are, with no new update time.
  EXPECT_TRUE(sameRecords(deleteCategory(data, "nope", changes.context), data));
}

}  // namespace
}  // namespace calepa
