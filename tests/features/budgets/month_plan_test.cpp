/*
 * Checks how the monthly plan of a current account, its recurring operations and budgets, becomes
 * operations of one month. addPlanToMonth appends the operations and records the addition for the
 * account and month. settleDocument then reduces budget lines to what is left to spend, so amounts
 * differ before and after it. Transfers that cannot be made are left out and reported by
 * skippedTransferLabels. Around this, the tests cover the plan's totals, the checks of the budget
 * form, the time a month was added and the deletion of a budget. Nearly all of them start from the
 * document parts of planned().
 */
#include "features/budgets/month_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/commands/command.h"
#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

// Builds an active item on courant. The extra members are applied last, so they can replace a
// default such as active or accountId as well as add a category or destination.
Json recurring(std::string_view id, std::string_view label, std::int64_t day, std::string_view type,
               Cents amount, JsonObject extra = {}) {
  Json json(JsonObject{{"id", Json(id)},
                       {"accountId", Json("courant")},
                       {"label", Json(label)},
                       {"type", Json(type)},
                       {"amount", Json(amount)},
                       {"dayOfMonth", Json(day)},
                       {"active", Json(true)},
                       {"createdAt", Json(kEarlier)},
                       {"updatedAt", Json(kEarlier)}});
  for (auto& [name, value] : extra) json = json.with(name, value);
  return json;
}

// An expense with a destination account is what makes a recurring item a transfer.
JsonObject transferTo(std::string_view destination) {
  return {{"categoryId", Json("virement-interne")}, {"destinationAccountId", Json(destination)}};
}

// A current account's plan: rent on day 31, a salary, a standing transfer to
// the savings book, two transfers that cannot be made (to a loan, to a deleted
// account), an inactive item, a budget of 400 € on groceries (120 € already
// spent in April 2026) and an inactive budget.
DocumentParts planned() {
  DocumentParts parts = threeAccounts();
  parts.categories = {category("courses", "Courses", "expense"),
                      category("loyer", "Loyer", "expense"),
                      category("loisirs", "Loisirs", "expense"),
                      category("virement-interne", "Virement interne", "both")};
  // The items are not in order of their day: r-gone on day 20 stands before r-pret on day 15. That
  // lets the tests tell document order from day order.
  parts.recurringOperations = {
      recurring("r-loyer", "Loyer", 31, "expense", Cents{80000}, {{"categoryId", Json("loyer")}}),
      recurring("r-salaire", "Salaire", 1, "income", Cents{250000}),
      recurring("r-off", "Ancien", 10, "expense", Cents{999}, {{"active", Json(false)}}),
      recurring("r-epargne", "Épargne", 5, "expense", Cents{10000}, transferTo("livret")),
      recurring("r-gone", "Assurance vie", 20, "expense", Cents{5000}, transferTo("ferme")),
      recurring("r-pret", "Prêt auto", 15, "expense", Cents{5000}, transferTo("pret")),
  };
  parts.budgets = {
      budget("b-courses", "courant", "courses", Cents{40000}),
      withMembers(budget("b-off", "courant", "loisirs", Cents{7000}), {{"active", Json(false)}})};
  // The purchase is the first operation of the document, so operations added by the plan start at
  // index 1.
  parts.operations = {operation("achat", "courant", "2026-04-10", "expense", Cents{12000},
                                {{"categoryId", Json("courses")}})};
  return parts;
}

// Turns the operations from index from onwards into one line of text each. The r= and b= parts
// appear only when the operation has the id concerned, so a line without them also proves that the
// id is missing.
std::vector<std::string> describe(const RecordList<Operation>& operations, std::size_t from) {
  std::vector<std::string> rows;
  for (std::size_t index = from; index < operations.size(); ++index) {
    const Operation& o = *operations[index];
    rows.push_back(std::string(o.accountId) + " " + std::string(o.date) + " " +
                   std::string(o.label) + " " + std::to_string(o.amount.value()) +
                   (o.recurringOperationId ? " r=" + std::string(*o.recurringOperationId) : "") +
                   (o.budgetId ? " b=" + std::string(*o.budgetId) : ""));
  }
  return rows;
}

TEST(AddPlanToMonth, AddsTheActiveItemsOnTheirDayClampedIntoTheMonth) {
  // rentDate is day 31 moved back to the last day of a shorter month. lastDay is where the
  // budget's line goes. They agree in these cases but come from different rules.
  struct Case {
    const char* month;
    const char* rentDate;
    const char* lastDay;
  };
  const Case cases[] = {
      {"2026-04", "2026-04-30", "2026-04-30"},  // 31 in a 30-day month
      {"2024-02", "2024-02-29", "2024-02-29"},  // leap February
      {"2025-02", "2025-02-28", "2025-02-28"},
      {"2026-01", "2026-01-31", "2026-01-31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month);
    const AppData before = document(planned());
    Changes changes;
    // The document is not settled here, so the budget line still shows the full 40000 even in
    // April, where 12000 has already been spent.
    const AppData after = addPlanToMonth(before, "courant", c.month, changes.context);
    const std::string m = c.month;
    // Document order; the inactive item, the inactive budget and the two
    // impossible transfers add nothing; the receiving side has no recurring id.
    EXPECT_EQ(describe(after.operations, 1),
              (std::vector<std::string>{
                  "courant " + std::string(c.rentDate) + " Loyer 80000 r=r-loyer",
                  "courant " + m + "-01 Salaire 250000 r=r-salaire",
                  "courant " + m + "-05 Épargne 10000 r=r-epargne",
                  "livret " + m + "-05 Virement reçu de Courant 10000",
                  "courant " + std::string(c.lastDay) + " Courses 40000 b=b-courses",
              }));
    // The month is recorded once however many operations were added.
    ASSERT_EQ(after.monthAdditions.size(), 1U);
    EXPECT_EQ(after.monthAdditions[0]->month, c.month);
    EXPECT_EQ(after.monthAdditions[0]->addedAt, kNow);
  }
}

TEST(AddPlanToMonth, ASecondPressAddsAFullNewSetAndMovesTheAdditionsTime) {
  Changes first;
  // Settles after adding, so the budget line of the first press is already reduced when the second
  // press begins.
  const AppData once = settleDocument(
      addPlanToMonth(document(planned()), "courant", "2026-04", first.context), first.context);
  SequentialIdSource ids(100);
  // The second press has its own ids and a later time, which is what the addition must show
  // afterwards.
  const ChangeContext later{"2026-04-02T08:00:00.000Z", ids};
  const AppData twice = settleDocument(addPlanToMonth(once, "courant", "2026-04", later), later);

  // One purchase from the start, then five operations for each press: rent, salary, two sides of
  // the transfer and a budget line.
  EXPECT_EQ(twice.operations.size(), 1 + 2 * 5U);
  // An account and month have a single addition. A second press moves its time instead of adding
  // another record.
  ASSERT_EQ(twice.monthAdditions.size(), 1U);
  EXPECT_EQ(twice.monthAdditions[0]->addedAt, "2026-04-02T08:00:00.000Z");
  // Both lines of the budget show the same remainder: 400 € less 120 € spent.
  std::vector<Cents> lines;
  for (const auto& operation : twice.operations) {
    if (operation->budgetId) lines.push_back(operation->amount);
  }
  // 40000 - 12000 = 28000 on both lines. A budget line does not count as spending, otherwise the
  // first would use up the remainder of the second.
  EXPECT_EQ(lines, (std::vector<Cents>{Cents{28000}, Cents{28000}}));
}

TEST(AddPlanToMonth, LeavesTheDocumentWhenNothingCanBeAdded) {
  DocumentParts onlySkipped = planned();
  // The only item left is a transfer to the loan, which can never be made.
  onlySkipped.recurringOperations = {
      recurring("r-pret", "Prêt auto", 15, "expense", Cents{5000}, transferTo("pret"))};
  onlySkipped.budgets = {};
  DocumentParts savings = planned();
  // The plan is moved to the savings account, so it is the type of the account that stops the
  // addition, not the lack of items.
  for (Json& item : savings.recurringOperations) item = item.with("accountId", Json("livret"));
  for (Json& item : savings.budgets) item = item.with("accountId", Json("livret"));

  for (const auto& [name, parts, account] :
       {std::tuple{"only skipped transfers", onlySkipped, "courant"},
        std::tuple{"not a current account", savings, "livret"}}) {
    SCOPED_TRACE(name);
    const AppData before = document(parts);
    Changes changes;
    const AppData after = addPlanToMonth(before, account, "2026-04", changes.context);
    // Not even an addition may be recorded; otherwise the month would count as added with nothing
    // in it.
    EXPECT_TRUE(sameDocument(before, after));
  }
}

TEST(SkippedTransferLabels, NamesTheImpossibleTransfersInTableOrder) {
  const AppData data = document(planned());
  const std::vector<std::string> labels = skippedTransferLabels(data, "courant");
  // The labels go by day of the month: 15 for the loan, then 20 for the life insurance, the
  // reverse of their order in the document.
  EXPECT_EQ(labels, (std::vector<std::string>{"Prêt auto", "Assurance vie"}));
  // The verb and participle follow the number of labels: plural here, singular for the single
  // label below.
  EXPECT_EQ(skippedTransferWarning(labels),
            "Prêt auto et Assurance vie n\u2019ont pas été ajoutés : choisissez un compte "
            "de destination.");
  EXPECT_EQ(skippedTransferWarning({"Prêt auto"}),
            "Prêt auto n\u2019a pas été ajouté : choisissez un compte de destination.");
  // Without skipped transfers there is no warning at all, rather than an empty text.
  EXPECT_EQ(skippedTransferWarning({}), std::nullopt);
}

TEST(JoinLabels, JoinsTheLastWithEt) {
  using Labels = std::vector<std::string>;
  // Fewer than two labels need no joining word, and an empty list gives an empty text instead of
  // failing.
  EXPECT_EQ(joinLabels(Labels{}), "");
  EXPECT_EQ(joinLabels(Labels{"A"}), "A");
  EXPECT_EQ(joinLabels(Labels{"A", "B"}), "A et B");
  EXPECT_EQ(joinLabels(Labels{"A", "B", "C"}), "A, B et C");
}

TEST(PlanTotals, CountsTheAccountsActiveItems) {
  struct Case {
    const char* name;
    JsonArray recurringOperations;
    JsonArray budgets;
    // The three amounts are income, expenses and the difference between them, which may be
    // negative.
    PlanTotals expected;
  };
  // A transfer counts as an expense: 80000 + 10000 = 90000, which leaves 160000 of 250000. Budgets
  // count with their full amount, so 40000 + 5000 without income leaves -45000. In the last case
  // the text "true" does not make a budget active, so only the income of 100 remains.
  const Case cases[] = {
      {"nothing", {}, {}, {Cents{0}, Cents{0}, Cents{0}}},
      {"recurring by type, transfers too",
       {recurring("a", "Salaire", 1, "income", Cents{250000}),
        recurring("b", "Loyer", 5, "expense", Cents{80000}),
        recurring("c", "Épargne", 5, "expense", Cents{10000}, transferTo("livret"))},
       {},
       {Cents{250000}, Cents{90000}, Cents{160000}}},
      {"budgets are expenses",
       {},
       {budget("b1", "courant", "courses", Cents{40000}),
        budget("b2", "courant", "loisirs", Cents{5000})},
       {Cents{0}, Cents{45000}, Cents{-45000}}},
      {"inactive items and other accounts are left out",
       {recurring("a", "Salaire", 1, "income", Cents{250000}, {{"active", Json(false)}}),
        recurring("b", "Loyer", 5, "expense", Cents{80000}, {{"accountId", Json("livret")}}),
        recurring("c", "Prime", 5, "income", Cents{100})},
       {withMembers(budget("b1", "courant", "courses", Cents{40000}), {{"active", Json("true")}}),
        budget("b2", "livret", "courses", Cents{5000})},
       {Cents{100}, Cents{0}, Cents{100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentParts parts = threeAccounts();
    parts.recurringOperations = c.recurringOperations;
    parts.budgets = c.budgets;
    const AppData data = document(parts);
    EXPECT_EQ(planTotals(data.recurringOperations, data.budgets, "courant"), c.expected);
  }
}

TEST(CheckBudgetForm, RunsTheChecksInOrder) {
  DocumentParts parts = planned();
  // The category is inactive, so the form must not offer it.
  parts.categories.push_back(category("cadeaux", "Cadeaux", "expense", false));
  // A budgeted category moved under an income header since.
  parts.categories.push_back(category("primes", "Primes", "income"));
  parts.budgets.push_back(budget("b-primes", "courant", "primes", Cents{5000}));
  const AppData data = document(parts);
  // Points into data, which stays unchanged while the cases run.
  const Budget* courses = findBudget(data, "b-courses");
  const Budget* primes = findBudget(data, "b-primes");
  struct Case {
    const char* name;
    BudgetFormFields fields;
    // The budget being edited, or null for a new one. It decides whether a category that is
    // already taken or no longer fits is still accepted.
    const Budget* edited;
    const char* errorKey;  // "" when valid; "-" when the category is not offered
  };
  // The second case has both a taken category and an amount that cannot be read, and must report
  // the duplicate: the category is checked before the amount. An amount that does not read is told
  // apart from one that reads as zero or less. The exception for an unsuitable category holds for
  // the budget that already has it, not for another one.
  const Case cases[] = {
      {"no category", {"", "10"}, nullptr, "budgets.categoryRequired"},
      {"a second budget on the category", {"courses", "abc"}, nullptr, "budgets.duplicateBudget"},
      {"the edited budget keeps its category", {"courses", "12,50"}, courses, ""},
      {"an inactive budget takes the category too",
       {"loisirs", "10"},
       nullptr,
       "budgets.duplicateBudget"},
      {"an amount that does not read", {"loyer", "12,3,4"}, nullptr, "errors.invalidAmount"},
      {"an empty amount", {"loyer", ""}, nullptr, "errors.invalidAmount"},
      {"zero", {"loyer", "0"}, nullptr, "errors.amountPositive"},
      {"negative", {"loyer", "-5"}, nullptr, "errors.amountPositive"},
      {"valid", {"loyer", "300"}, nullptr, ""},
      {"a category of both types", {"virement-interne", "10"}, nullptr, "-"},
      {"an inactive category", {"cadeaux", "10"}, nullptr, "-"},
      {"an unknown category", {"nope", "10"}, nullptr, "-"},
      {"an edited budget keeps a category that no longer fits", {"primes", "60"}, primes, ""},
      {"which a new budget cannot choose", {"primes", "60"}, nullptr, "-"},
      {"nor another edited budget", {"primes", "60"}, courses, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BudgetFormResult result = checkBudgetForm(data, "courant", c.fields, c.edited);
    // A category that is not offered makes the result invalid without a particular error key being
    // required.
    if (std::string_view(c.errorKey) == "-") {
      EXPECT_FALSE(result.offered);
      EXPECT_FALSE(result.ok());
    } else {
      EXPECT_TRUE(result.offered);
      EXPECT_EQ(result.errorKey, c.errorKey);
      // With an offered category, the result is valid exactly when there is no error key.
      EXPECT_EQ(result.ok(), std::string_view(c.errorKey).empty());
    }
  }
  EXPECT_TRUE(isBudgetTaken(data, "courant", "courses"));
  // Leaving out the budget's own id keeps an edit from colliding with itself.
  EXPECT_FALSE(isBudgetTaken(data, "courant", "courses", "b-courses"));
  // A category is taken per account, so the same one is still free on livret.
  EXPECT_FALSE(isBudgetTaken(data, "livret", "courses"));
}

TEST(MonthAddedAt, PrefersTheAdditionThenThePlansLatestOperation) {
  DocumentParts parts = planned();
  // Three operations of May, created in April: one from a recurring item, one budget line and a
  // plain one. The plain one was created last, so it would give the wrong time if it were counted.
  parts.operations = {
      operation("r1", "courant", "2026-05-01", "income", Cents{1},
                {{"recurringOperationId", Json("r-salaire")},
                 {"createdAt", Json("2026-04-20T10:00:00.000Z")}}),
      operation("l1", "courant", "2026-05-31", "expense", Cents{1},
                {{"budgetId", Json("b-courses")}, {"createdAt", Json("2026-04-21T10:00:00.000Z")}}),
      operation("plain", "courant", "2026-05-02", "expense", Cents{1},
                {{"createdAt", Json("2026-04-30T10:00:00.000Z")}}),
  };
  // June has an addition but no operations, so its time can only come from this record.
  parts.monthAdditions = {Json(JsonObject{{"accountId", Json("courant")},
                                          {"month", Json("2026-06")},
                                          {"addedAt", Json("2026-05-01T09:00:00.000Z")}})};
  const AppData data = document(parts);
  EXPECT_EQ(monthAddedAt(data, "courant", "2026-06"), "2026-05-01T09:00:00.000Z");
  // May has no addition, so the later of the two plan operations decides: 21 April for the budget
  // line, not 20 April for the salary nor 30 April for the plain expense.
  EXPECT_EQ(monthAddedAt(data, "courant", "2026-05"), "2026-04-21T10:00:00.000Z");
  EXPECT_EQ(monthAddedAt(data, "courant", "2026-07"), std::nullopt);
  // The operations of courant must not make the month count as added on another account.
  EXPECT_EQ(monthAddedAt(data, "livret", "2026-05"), std::nullopt);
}

TEST(DeleteBudget, LeavesItsLinesAsTheyAre) {
  Changes changes;
  // The document is settled first, so the budget's line already stands at the remainder of 28000.
  const AppData added = settleDocument(
      addPlanToMonth(document(planned()), "courant", "2026-04", changes.context), changes.context);
  // Settling again after the deletion is the point at which the line could be recalculated or
  // removed, now that its budget is gone.
  const AppData deleted = settleDocument(deleteBudget(added, "b-courses"), changes.context);
  EXPECT_EQ(deleted.budgets.size(), 1U);
  // The operations must match as a whole, so the line keeps its amount as well as its budgetId.
  EXPECT_EQ(deleted.operations, added.operations);
}

}  // namespace
}  // namespace calepa
