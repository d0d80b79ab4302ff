/*
 * Checks that a budget line, an operation carrying a budgetId, is held at what its budget has
 * left: the budget's amount minus the real expenses of the same account, category and month,
 * stopping at 0. The remainder and the monthly sum are tested alone first, then
 * reconcileBudgetLines on whole documents. The last tests cover BudgetLineIndex, which is built
 * from one document, kept across changes, and given each edited document to reconcile. The
 * scanning version serves as the reference: for the same edited document, both must agree.
 */
#include "features/budgets/reconcile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "features/budgets/operation_changes.h"
#include "features/operations/operations_ops.h"
#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

const JsonObject kCourses{{"categoryId", Json("courses")}};

// Builds a budget line in the courses category. It looks like an ordinary expense except for its
// budgetId, which is what keeps it out of the spending sum and makes reconciliation adjust it.
Json line(std::string_view id, std::string_view budgetId, std::string_view date, Cents amount,
          std::string_view account = "courant") {
  return operation(
      id, account, date, "expense", amount,
      {{"label", Json("Courses")}, {"categoryId", Json("courses")}, {"budgetId", Json(budgetId)}});
}

TEST(BudgetRemainder, CountsWhatIsLeftOrTheOverrun) {
  // The first value is what is left and the second the overrun, and neither goes negative. 60000
  // against 45000 leaves 15000, while 60000 against 70000 gives 0 left and 10000 over.
  EXPECT_EQ(budgetRemainder(Cents{60000}, Cents{45000}), (BudgetRemainder{Cents{15000}, Cents{0}}));
  EXPECT_EQ(budgetRemainder(Cents{60000}, Cents{60000}), (BudgetRemainder{Cents{0}, Cents{0}}));
  EXPECT_EQ(budgetRemainder(Cents{60000}, Cents{70000}), (BudgetRemainder{Cents{0}, Cents{10000}}));
}

TEST(SpentInMonth, CountsRealExpensesOfTheAccountCategoryAndMonth) {
  DocumentParts parts;
  // The first two operations match and add up to 45000 + 100 = 45100; a late date or a checked
  // flag does not exclude one. The others, at 9999 each, miss on a single point: type, account,
  // month, category, or carrying a budgetId. Counting one by mistake would therefore show in the
  // total.
  parts.operations = {
      operation("counted", "courant", "2025-03-01", "expense", Cents{45000}, kCourses),
      operation("pointed-future", "courant", "2025-03-30", "expense", Cents{100},
                {{"categoryId", Json("courses")}, {"checked", Json(true)}}),
      operation("receipt", "courant", "2025-03-02", "income", Cents{9999}, kCourses),
      operation("other-account", "livret", "2025-03-02", "expense", Cents{9999}, kCourses),
      operation("other-month", "courant", "2025-04-01", "expense", Cents{9999}, kCourses),
      operation("other-category", "courant", "2025-03-02", "expense", Cents{9999},
                {{"categoryId", Json("loisirs")}}),
      line("line", "b", "2025-03-31", Cents{9999}),
  };
  const AppData data = document(parts);
  EXPECT_EQ(spentInMonth(data.operations, "courant", "courses", "2025-03"), Cents{45100});
}

struct Scenario {
  const char* name;
  // These are added to a document that already holds the line under test; expected is that line's
  // amount afterwards.
  JsonArray operations;
  Cents expected = Cents{0};
};

TEST(ReconcileBudgetLines, KeepsTheLineAtTheBudgetsRemainder) {
  // The line starts at the full 60000 in each scenario. With 45000 spent it must drop to 15000;
  // with 70000 spent the difference is negative and it stops at 0. In the last scenario the second
  // line's 30000 is a plan, not spending, so the first stays at 60000.
  const Scenario scenarios[] = {
      {"part spent",
       {operation("e", "courant", "2025-03-10", "expense", Cents{45000}, kCourses)},
       Cents{15000}},
      {"overrun stops at 0",
       {operation("e", "courant", "2025-03-10", "expense", Cents{70000}, kCourses)},
       Cents{0}},
      {"receipts and other months do not count",
       {operation("r", "courant", "2025-03-10", "income", Cents{45000}, kCourses),
        operation("e", "courant", "2025-02-10", "expense", Cents{45000}, kCourses)},
       Cents{60000}},
      {"another line never counts", {line("other", "b", "2025-03-31", Cents{30000})}, Cents{60000}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    Changes changes;
    DocumentParts parts;
    parts.accounts = {account("courant", "Courant", "checking")};
    parts.categories = {category("courses", "Courses", "expense")};
    parts.budgets = {budget("b", "courant", "courses", Cents{60000})};
    parts.operations = {line("line", "b", "2025-03-31", Cents{60000})};
    // The expenses come after the line in the list, so the sum has to cover the whole list and not
    // only what precedes the line.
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
  // The second budget points to a category that the document does not contain, for the case where
  // no category name is available.
  parts.budgets = {budget("b", "courant", "courses", Cents{60000}),
                   budget("nocat", "courant", "disparue", Cents{1000})};
  parts.operations = {
      // The budget's category was renamed and its amount changed; the line
      // stored without category and as an income is brought back.
      operation("line", "courant", "2025-03-31", "income", Cents{60000},
                {{"label", Json("Courses")}, {"budgetId", Json("b")}, {"x", Json(1)}}),
      line("orphan", "deleted-budget", "2025-03-31", Cents{1234}),
      operation("missing-category", "courant", "2025-03-31", "expense", Cents{5},
                {{"label", Json("Ancien")},
                 {"categoryId", Json("disparue")},
                 {"budgetId", Json("nocat")}}),
      operation("ordinary", "courant", "2025-03-10", "expense", Cents{100}, kCourses),
  };
  const AppData data = document(parts);
  const AppData next = reconcileBudgetLines(data, changes.context);
  const Operation& retargeted = *next.operations[0];
  // The ordinary March expense of 100 counts against the budget: 60000 - 100 = 59900.
  EXPECT_EQ(retargeted.amount, Cents{59900});
  EXPECT_EQ(retargeted.type, OperationType::Expense);
  EXPECT_EQ(retargeted.categoryId, "courses");
  EXPECT_EQ(retargeted.label, "Alimentation");
  EXPECT_EQ(retargeted.updatedAt, kNow);
  // The missing categoryId is inserted between label and type rather than at the end, and the
  // unknown member x survives. The budgetId stays as well, so the operation remains a line for
  // later reconciliations.
  EXPECT_EQ(
      memberNames(retargeted.json),
      (std::vector<std::string>{"id", "accountId", "date", "label", "categoryId", "type", "amount",
                                "checked", "budgetId", "createdAt", "updatedAt", "x"}));
  EXPECT_EQ(next.operations[1], data.operations[1]);  // its budget is gone
  // A missing category keeps the line's own label.
  EXPECT_EQ(next.operations[2]->label, "Ancien");
  // The missing category does not block the amount: nothing was spent in it, so the line goes from
  // 5 to the budget's full 1000.
  EXPECT_EQ(next.operations[2]->amount, Cents{1000});
  // An operation without a budgetId is only read for the sum, and keeps its record.
  EXPECT_EQ(next.operations[3], data.operations[3]);

  // Once in line, nothing changes and the same document comes back.
  EXPECT_TRUE(sameDocument(reconcileBudgetLines(next, changes.context), next));
}

// The commands give the same documents whether they reconcile by scanning or
// through an index kept beside the document.
TEST(ReconcileBudgetLines, FollowsChangesOfRealExpenses) {
  for (const bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "through an index" : "scanning");
    Changes changes;
    DocumentParts parts;
    parts.accounts = {account("courant", "Courant", "checking"),
                      account("livret", "Livret", "savings")};
    parts.categories = {category("courses", "Courses", "expense")};
    parts.budgets = {budget("b", "courant", "courses", Cents{60000})};
    parts.operations = {line("line", "b", "2025-03-31", Cents{60000})};
    // Settle the document before the changes begin, so that later differences in the line come
    // from the expense alone.
    const AppData data = reconcileBudgetLines(document(parts), changes.context);
    BudgetLineIndex index(data);
    // The index is captured by reference and lives through all the calls below, so whatever it
    // remembers from one document is put to the test by the next.
    const auto settle = [&](AppData next) {
      return indexed ? index.reconcile(std::move(next), changes.context)
                     : reconcileBudgetLines(std::move(next), changes.context);
    };
    const auto lineAmount = [](const AppData& d) { return findOperation(d, "line")->amount; };

    const Operation expense = newOperation({.accountId = "courant",
                                            .date = "2025-03-10",
                                            .label = "Marché",
                                            .categoryId = "courses",
                                            .type = OperationType::Expense,
                                            .amount = Cents{20000}},
                                           changes.context);
    const std::vector<std::string> ids = {std::string(expense.id)};
    // The expense is entered without any reconciliation of its own, and settle then brings the
    // line to 60000 - 20000 = 40000.
    const AppData entered = settle(*withOperation(data, expense));
    EXPECT_EQ(lineAmount(entered), Cents{40000});
    const AppData edited = settle(*withOperation(
        entered, patchOperation(expense, {.amount = Cents{30000}}, changes.context)));
    EXPECT_EQ(lineAmount(edited), Cents{30000});
    // Pointing the expense leaves its amount alone, so the line must come back unchanged.
    const AppData pointed = settle(pointOperations(edited, ids, changes.context));
    EXPECT_EQ(findOperation(pointed, "line"), findOperation(edited, "line"));
    // This and the following steps start again from edited, not from the latest result. The index
    // must therefore cope with a document that does not derive from the one it saw last. In livret
    // the expense is outside the budget's account, so the full 60000 is back.
    EXPECT_EQ(lineAmount(settle(*withOperationsMoved(edited, ids, "livret", changes.context))),
              Cents{60000});
    EXPECT_EQ(lineAmount(settle(withoutOperations(edited, ids))), Cents{60000});
    // Deleting the line itself leaves the expense.
    const AppData noLine = settle(withoutOperations(edited, {"line"}));
    // Reconciliation adjusts the lines it finds but does not create a deleted one again.
    EXPECT_EQ(operationIds(noLine.operations), (std::vector<std::string>{std::string(expense.id)}));
  }
}

// Edits of a document that reconcile nothing themselves.
struct Edit {
  const char* name;
  // Changes the document in place, so the caller passes a copy when it still needs the old one.
  std::function<void(AppData&)> apply;
};

// Each call creates a new object. A rewritten operation thus differs from the old one as a pointer
// even if its values are equal, while operations left alone stay shared with the previous
// document.
std::shared_ptr<const Operation> record(Json json) {
  return std::make_shared<const Operation>(Operation::fromJson(std::move(json)));
}

// Records are const, so an edit swaps in a new record at the same position. An id that is not in
// the list changes nothing, which lets the same edits run on starting documents that lack some of
// the lines.
void replaceOperation(AppData& data, std::string_view id, const std::function<Json(Json)>& edit) {
  for (auto& operation : data.operations) {
    if (operation->id == id) operation = record(edit(operation->json));
  }
}

Json member(Json json, std::string_view name, Json value) {
  return json.with(name, std::move(value));
}

// The edits are meant to run in this order, each on the result of the one before. The expense "e"
// must be inserted before it can be edited and deleted, and clearing the budgets comes last
// because nothing would be left to reconcile after it.
std::vector<Edit> edits() {
  const auto expense = [](std::string_view id, std::string_view date, std::string_view category) {
    return record(
        operation(id, "courant", date, "expense", Cents{10000}, {{"categoryId", Json(category)}}));
  };
  // Removes all entries with the id, which matters for the expense that is listed twice.
  const auto erase = [](AppData& data, std::string_view id) {
    erase_if(data.operations, [&](const auto& o) { return o->id == id; });
  };
  const auto setBudgetAmount = [](AppData& data, std::string_view id, Cents amount) {
    for (auto& b : data.budgets) {
      if (b->id == id) {
        b = std::make_shared<const Budget>(Budget::fromJson(b->json.with("amount", Json(amount))));
      }
    }
  };
  // Lambdas that use the helpers above capture them by value, because the returned functions
  // outlive this call.
  return {
      {"insert an expense",
       [=](AppData& d) { d.operations.push_back(expense("e", "2025-03-10", "courses")); }},
      {"edit its amount",
       [](AppData& d) {
         // With old-expense at 30000 in the same month, line-march should now hold 60000 - 30000 -
         // 25000 = 5000 in the document that has lines.
         replaceOperation(d, "e", [](Json j) { return member(j, "amount", Json(25000)); });
       }},
      {"change its category",
       [](AppData& d) {
         // One edit affects two budgets: courses gets its 25000 back, while loisirs has 20000 -
         // 2500 - 25000, below zero, so its line falls to 0.
         replaceOperation(d, "e", [](Json j) { return member(j, "categoryId", Json("loisirs")); });
       }},
      {"move it to another account",
       [](AppData& d) {
         replaceOperation(d, "e", [](Json j) { return member(j, "accountId", Json("livret")); });
       }},
      {"change its month",
       [](AppData& d) {
         // The account goes back to courant along with the new date, so the expense matches a
         // budget's account again, but in April.
         replaceOperation(d, "e", [](Json j) {
           return member(member(j, "accountId", Json("courant")), "date", Json("2025-04-02"));
         });
       }},
      {"make it an income",
       [](AppData& d) {
         replaceOperation(d, "e", [](Json j) { return member(j, "type", Json("income")); });
       }},
      {"delete it", [=](AppData& d) { erase(d, "e"); }},
      {"insert a second line in the middle",
       [](AppData& d) {
         // Inserting at index 1 shifts the position of all that follows. The amount of 1 is a
         // placeholder that reconciliation must correct, and where the document had no line this
         // is its first.
         d.operations.insert(d.operations.begin() + 1,
                             record(line("line-2", "b", "2025-03-31", Cents{1})));
       }},
      {"the same expense twice",
       [=](AppData& d) {
         // The same shared record is appended twice, so neither its id nor its pointer tells the
         // two entries apart.
         const auto twice = expense("twice", "2025-03-12", "courses");
         d.operations.push_back(twice);
         d.operations.push_back(twice);
       }},
      {"swap two operations",
       [](AppData& d) { std::swap(d.operations.front(), d.operations.back()); }},
      {"edit a line by hand",
       [](AppData& d) {
         // No expense or budget changes here; the line itself is wrong and has to be brought back
         // to its remainder, provided its budget exists.
         replaceOperation(d, "line-march", [](Json j) { return member(j, "amount", Json(5)); });
       }},
      {"edit the budget", [=](AppData& d) { setBudgetAmount(d, "b", Cents{45000}); }},
      {"rename the category",
       [](AppData& d) {
         // Only a category changes, so no sum moves, yet the lines of its budget must take the new
         // name as their label.
         for (auto& c : d.categories) {
           if (c->id == "courses") {
             c = std::make_shared<const Category>(
                 Category::fromJson(c->json.with("name", Json("Épicerie"))));
           }
         }
       }},
      {"delete two operations far apart",
       [=](AppData& d) {
         // The earlier swap left one copy of "twice" at the front and the other near the end, so
         // this opens gaps at both places before index 1 goes too.
         erase(d, "twice");
         if (d.operations.size() > 2) d.operations.erase(d.operations.begin() + 1);
       }},
      {"replace one and append one",
       [=](AppData& d) {
         // The budget is at 45000 by now. 70000 spent in March pushes that month's line to 0, and
         // the appended 10000 leaves 45000 - 10000 = 35000 on line-april where it exists.
         replaceOperation(d, "old-expense",
                          [](Json j) { return member(j, "amount", Json(70000)); });
         d.operations.push_back(expense("late", "2025-04-20", "courses"));
       }},
      {"delete a line", [=](AppData& d) { erase(d, "line-april"); }},
      {"every operation rewritten",
       [](AppData& d) {
         // No record stays shared with the previous document, although nothing that matters to a
         // budget has changed.
         for (auto& o : d.operations) o = record(member(o->json, "note", Json("relu")));
       }},
      {"remove every budget", [](AppData& d) { d.budgets.clear(); }},
  };
}

// After each edit in turn, reconciling through the index gives exactly what a
// reconciliation by scanning gives.
TEST(BudgetLineIndex, ReconcilesAsAFullScanAfterEachChange) {
  DocumentParts withLines;
  withLines.accounts = {account("courant", "Courant", "checking"),
                        account("livret", "Livret", "savings")};
  withLines.categories = {category("courses", "Courses", "expense"),
                          category("loisirs", "Loisirs", "expense")};
  withLines.budgets = {budget("b", "courant", "courses", Cents{60000}),
                       budget("b-loisirs", "courant", "loisirs", Cents{20000})};
  withLines.operations = {
      operation("old-expense", "courant", "2025-03-02", "expense", Cents{30000}, kCourses),
      line("line-march", "b", "2025-03-31", Cents{60000}),
      operation("ordinary", "livret", "2025-03-05", "income", Cents{500}),
      line("line-april", "b", "2025-04-30", Cents{60000}),
      operation("leisure", "courant", "2025-03-03", "expense", Cents{2500},
                {{"categoryId", Json("loisirs")}}),
      operation("leisure-line", "courant", "2025-03-31", "expense", Cents{20000},
                {{"categoryId", Json("loisirs")}, {"budgetId", Json("b-loisirs")}}),
  };
  DocumentParts withoutLines = withLines;
  // Indexes 0, 2 and 4 are the operations without a budgetId, so the index starts with budgets but
  // no line to maintain.
  withoutLines.operations = {withLines.operations[0], withLines.operations[2],
                             withLines.operations[4]};
  // The lines stay in this document while their budgets are gone, so they must be left as they
  // are.
  DocumentParts withoutBudgets = withLines;
  withoutBudgets.budgets = {};

  const std::pair<const char*, DocumentParts> starts[] = {
      {"with budget lines", withLines},
      {"with budgets and no line", withoutLines},
      {"without budgets", withoutBudgets}};
  for (const auto& [startName, parts] : starts) {
    SCOPED_TRACE(startName);
    Changes changes;
    AppData current = reconcileBudgetLines(document(parts), changes.context);
    BudgetLineIndex index(current);
    for (const Edit& edit : edits()) {
      SCOPED_TRACE(edit.name);
      // The copy keeps current intact and shares its records, so only what the edit touches gets
      // new ones.
      AppData edited = current;
      edit.apply(edited);
      const AppData expected = reconcileBudgetLines(edited, changes.context);
      // The result becomes the start of the next edit, so a mistake kept inside the index can also
      // surface in a later step.
      current = index.reconcile(edited, changes.context);
      // Whole records are compared in list order, so labels, categories and update stamps must
      // agree as well as amounts.
      EXPECT_EQ(Json(recordsToJson(current.operations)), Json(recordsToJson(expected.operations)));
    }
  }
}

// Sums that reach the limits of amounts saturate in the order of the list, as
// a scan adds them: two refunds stored as expenses of -9e18 saturate, and an
// expense of 9e18 then lifts the sum far from the exact -9e18.
TEST(BudgetLineIndex, SaturatedSpendingIsSummedInListOrder) {
  Changes changes;
  DocumentParts parts;
  parts.categories = {category("courses", "Courses", "expense")};
  parts.budgets = {budget("b", "courant", "courses", Cents{60000})};
  // The huge amount is given as a JSON number among the extra members, in place of the Cents{0}
  // argument.
  const auto huge = [](std::string_view id, double amount) {
    return operation(id, "courant", "2025-03-01", "expense", Cents{0},
                     {{"categoryId", Json("courses")}, {"amount", Json(amount)}});
  };
  parts.operations = {line("line", "b", "2025-03-31", Cents{60000}), huge("a", -9.0e18),
                      huge("b", -9.0e18)};
  AppData data = document(parts);
  // The index is built while only the two refunds are present; the third amount arrives
  // afterwards, at the end of the list. Order matters: adding a, c, b would pass through 0 and end
  // at -9e18 without saturating.
  BudgetLineIndex index(data);
  data.operations.push_back(record(huge("c", 9.0e18)));
  const AppData expected = reconcileBudgetLines(data, changes.context);
  const AppData actual = index.reconcile(data, changes.context);
  // The expected amount comes from the scan instead of a written figure, since agreement between
  // the two is what is tested.
  EXPECT_EQ(findOperation(actual, "line")->amount, findOperation(expected, "line")->amount);
}

}  // namespace
}  // namespace calepa
