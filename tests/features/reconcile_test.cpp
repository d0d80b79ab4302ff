/*
 * Checks that the amount of a budget line follows what its budget has left once the real expenses
 * of the same account, category and month are taken off. The arithmetic comes first, then the
 * monthly sum, then reconcileBudgetLines on whole documents. The last test goes through the
 * functions that enter, edit, point, move and delete operations, and expects the line to be up to
 * date in the document they return. Amounts are in cents.
 */
#include "features/budgets/reconcile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/accounts/operations_ops.h"
#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

const JsonObject kCourses{{"categoryId", Json("courses")}};

// The month of the date decides which expenses count against the line, and the amount is only what
// is stored before reconciling.
Json line(std::string_view id, std::string_view budgetId, std::string_view date,
          std::int64_t amount, std::string_view account = "courant") {
  return operation(
      id, account, date, "expense", amount,
      {{"label", Json("Courses")}, {"categoryId", Json("courses")}, {"budgetId", Json(budgetId)}});
}

// The first number is what is left and the second the overrun. At most one of them is above zero,
// and both are 0 when the budget is spent exactly.
TEST(BudgetRemainder, CountsWhatIsLeftOrTheOverrun) {
  EXPECT_EQ(budgetRemainder(60000, 45000), (BudgetRemainder{15000, 0}));
  EXPECT_EQ(budgetRemainder(60000, 60000), (BudgetRemainder{0, 0}));
  EXPECT_EQ(budgetRemainder(60000, 70000), (BudgetRemainder{0, 10000}));
}

// Gives 45000 + 100 = 45100: the day within the month and being pointed make no difference. The
// receipt is ignored rather than subtracted, and the budget line is left out although its account,
// category and month all match.
TEST(SpentInMonth, CountsRealExpensesOfTheAccountCategoryAndMonth) {
  DocumentParts parts;
  parts.operations = {
      operation("counted", "courant", "2025-03-01", "expense", 45000, kCourses),
      operation("pointed-future", "courant", "2025-03-30", "expense", 100,
                {{"categoryId", Json("courses")}, {"checked", Json(true)}}),
      operation("receipt", "courant", "2025-03-02", "income", 9999, kCourses),
      operation("other-account", "livret", "2025-03-02", "expense", 9999, kCourses),
      operation("other-month", "courant", "2025-04-01", "expense", 9999, kCourses),
      operation("other-category", "courant", "2025-03-02", "expense", 9999,
                {{"categoryId", Json("loisirs")}}),
      line("line", "b", "2025-03-31", 9999),
  };
  const AppData data = document(parts);
  EXPECT_EQ(spentInMonth(data.operations, "courant", "courses", "2025-03"), 45100);
}

// The operations are added to a document that already holds the line of a 60000 budget; expected
// is the amount of that line after reconciling.
struct Scenario {
  const char* name;
  JsonArray operations;
  Cents expected;
};

TEST(ReconcileBudgetLines, KeepsTheLineAtTheBudgetsRemainder) {
  // With 45000 spent the line falls to 60000 - 45000 = 15000. With 70000 spent it stops at 0
  // instead of going to -10000.
  const Scenario scenarios[] = {
      {"part spent", {operation("e", "courant", "2025-03-10", "expense", 45000, kCourses)}, 15000},
      {"overrun stops at 0",
       {operation("e", "courant", "2025-03-10", "expense", 70000, kCourses)},
       0},
      {"receipts and other months do not count",
       {operation("r", "courant", "2025-03-10", "income", 45000, kCourses),
        operation("e", "courant", "2025-02-10", "expense", 45000, kCourses)},
       60000},
      {"another line never counts", {line("other", "b", "2025-03-31", 30000)}, 60000},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    Changes changes;
    DocumentParts parts;
    parts.accounts = {account("courant", "Courant", "checking")};
    parts.categories = {category("courses", "Courses", "expense")};
    parts.budgets = {budget("b", "courant", "courses", 60000)};
    // Stored at the full budget, so the scenarios expecting 60000 check that nothing is taken off,
    // and the others that the amount is rewritten.
    parts.operations = {line("line", "b", "2025-03-31", 60000)};
    for (const Json& o : s.operations) parts.operations.push_back(o);
    const AppData next = reconcileBudgetLines(document(parts), changes.context);
    EXPECT_EQ(findOperation(next, "line")->amount, s.expected);
  }
}

TEST(ReconcileBudgetLines, RetargetsLinesAndLeavesTheRestAlone) {
  Changes changes;
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking")};
  parts.categories = {category("courses", "Alimentation", "expense")};
  parts.budgets = {budget("b", "courant", "courses", 60000),
                   budget("nocat", "courant", "disparue", 1000)};
  parts.operations = {
      // The budget's category was renamed and its amount changed; the line
      // stored without category and as an income is brought back.
      operation("line", "courant", "2025-03-31", "income", 60000,
                {{"label", Json("Courses")}, {"budgetId", Json("b")}, {"x", Json(1)}}),
      line("orphan", "deleted-budget", "2025-03-31", 1234),
      operation("missing-category", "courant", "2025-03-31", "expense", 5,
                {{"label", Json("Ancien")},
                 {"categoryId", Json("disparue")},
                 {"budgetId", Json("nocat")}}),
      operation("ordinary", "courant", "2025-03-10", "expense", 100, kCourses),
  };
  const AppData data = document(parts);
  const AppData next = reconcileBudgetLines(data, changes.context);
  const Operation& retargeted = *next.operations[0];
  // The ordinary expense of 100 is in the same month, so 60000 - 100 is left.
  EXPECT_EQ(retargeted.amount, 59900);
  EXPECT_EQ(retargeted.type, OperationType::Expense);
  EXPECT_EQ(retargeted.categoryId, "courses");
  EXPECT_EQ(retargeted.label, "Alimentation");
  EXPECT_EQ(retargeted.updatedAt, kNow);
  // The category that was missing is inserted between label and type, not appended, and the
  // unknown member x is kept at the end.
  EXPECT_EQ(
      memberNames(retargeted.json),
      (std::vector<std::string>{"id", "accountId", "date", "label", "categoryId", "type", "amount",
                                "checked", "budgetId", "createdAt", "updatedAt", "x"}));
  // The same pointer as before: a line whose budget no longer exists is neither changed nor
  // removed.
  EXPECT_EQ(next.operations[1], data.operations[1]);  // its budget is gone
  // A missing category keeps the line's own label.
  EXPECT_EQ(next.operations[2]->label, "Ancien");
  // The amount still follows the budget when the category is missing: nothing was spent, so the
  // stored 5 becomes the full 1000.
  EXPECT_EQ(next.operations[2]->amount, 1000);
  EXPECT_EQ(next.operations[3], data.operations[3]);

  // Once in line, nothing changes and the same document comes back.
  EXPECT_TRUE(sameDocument(reconcileBudgetLines(next, changes.context), next));
}

TEST(ReconcileBudgetLines, FollowsChangesOfRealExpenses) {
  Changes changes;
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking"),
                    account("livret", "Livret", "savings")};
  parts.categories = {category("courses", "Courses", "expense")};
  parts.budgets = {budget("b", "courant", "courses", 60000)};
  parts.operations = {line("line", "b", "2025-03-31", 60000)};
  const AppData data = reconcileBudgetLines(document(parts), changes.context);
  // Dereferences the result of findOperation directly, so it may only be used on documents that
  // still hold the line.
  const auto lineAmount = [](const AppData& d) { return findOperation(d, "line")->amount; };

  const Operation expense = newOperation({.accountId = "courant",
                                          .date = "2025-03-10",
                                          .label = "Marché",
                                          .categoryId = "courses",
                                          .type = OperationType::Expense,
                                          .amount = 20000},
                                         changes.context);
  // No separate call to reconcileBudgetLines is needed: upsertOperation returns a document whose
  // line already reads 60000 - 20000 = 40000.
  const AppData entered = upsertOperation(data, expense, changes.context);
  EXPECT_EQ(lineAmount(entered), 40000);
  // The patched expense keeps its id and so replaces the first version. Only 30000 counts; adding
  // both versions would leave 10000.
  const AppData edited = upsertOperation(
      entered, patchOperation(expense, {.amount = 30000}, changes.context), changes.context);
  EXPECT_EQ(lineAmount(edited), 30000);
  // Pointing does not alter what was spent, so the line must remain the very same record, not an
  // equal copy. This and the checks below all start from edited, so they do not affect one
  // another.
  const AppData pointed = pointOperations(edited, {std::string(expense.id)}, changes.context);
  EXPECT_EQ(findOperation(pointed, "line"), findOperation(edited, "line"));
  // The budget belongs to courant, so an expense moved to livret no longer counts and the line
  // returns to the full 60000.
  EXPECT_EQ(
      lineAmount(moveOperations(edited, {std::string(expense.id)}, "livret", changes.context)),
      60000);
  EXPECT_EQ(lineAmount(deleteOperations(edited, {std::string(expense.id)}, changes.context)),
            60000);
  // Deleting the line itself leaves the expense.
  const AppData noLine = deleteOperations(edited, {"line"}, changes.context);
  // Also shows that the deleted line is not created again, although its budget is still in the
  // document.
  EXPECT_EQ(operationIds(noLine.operations), (std::vector<std::string>{std::string(expense.id)}));
}

}  // namespace
}  // namespace calepa
