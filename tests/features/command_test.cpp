/*
 * Exercises applyCommand over the commands for accounts, operations, the month plan and the
 * household situation. Tables pair a command with the outcome kind and the text expected from it;
 * separate tests then follow effects that reach beyond the record a command names. After a command
 * the document is settled, so budget lines are recomputed and links to removed accounts disappear
 * from the situation. The fixtures prepare a consistent document for this, and the commands return
 * a new document without altering the one passed in.
 */
#include "features/commands/command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/budgets/reconcile.h"
#include "features/situation/household.h"
#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace testing;
using Kind = CommandOutcome::Kind;

// A current account with one expense, a savings account, a loan, and a budget
// of 600 € on groceries whose line holds what remains of it in March.
AppData fixture() {
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking"),
                    account("livret", "Livret", "savings"), account("pret", "Prêt", "credit")};
  parts.categories = {category("courses", "Courses", "expense")};
  parts.budgets = {budget("b", "courant", "courses", Cents{60000})};
  // "achat" has no category, so its 15 € do not count against the groceries budget and the line
  // stays at the full 600 €.
  parts.operations = {
      operation("achat", "courant", "2025-03-02", "expense", Cents{1500}),
      operation("line", "courant", "2025-03-31", "expense", Cents{60000},
                {{"categoryId", Json("courses")}, {"budgetId", Json("b")}}),
  };
  Changes changes;
  // Reconciled here so that the tests start from a line that already agrees with its budget. A
  // later change of its amount then comes from the command under test.
  return reconcileBudgetLines(document(parts), changes.context);
}

// 200 € of groceries dated within the month of the budget line. The lower-case label lets the
// tests see that the stored label is put in capitals.
NewOperation groceries(std::string accountId) {
  return {.accountId = std::move(accountId),
          .date = "2025-03-10",
          .label = "carrefour",
          .categoryId = "courses",
          .type = OperationType::Expense,
          .amount = Cents{20000}};
}

// The source is the current account in each case; the destination decides whether the transfer is
// accepted. The expected undo label "ÉPARGNE" shows that capitals apply to accented letters as
// well.
TransferRequest transfer(std::string destination) {
  return {.accountId = "courant",
          .destinationAccountId = std::move(destination),
          .date = "2025-03-10",
          .label = "Épargne",
          .categoryId = std::string(kInternalTransferCategoryId),
          .type = OperationType::Expense,
          .amount = Cents{5000}};
}

// For every command: a change with its undo label, what it refuses, and what
// changes nothing (no new version).
TEST(ApplyCommand, ChangesRefusalsAndNoOps) {
  // Shared by the case that creates an account and the one that edits a missing id, so the second
  // fails because of the id and not because of its fields.
  const AccountFormFields valid{"Joint", "lcl", "checking", "", "0"};
  // Bad typed amounts are treated in two ways. Adding an operation or a transfer refuses them with
  // a message, while the inline edits of an opening balance or an amount ignore them, so "abc" and
  // "-3" leave the document unchanged. Where the typed text is nullopt, the amount already given
  // in cents is used. Unknown ids follow a pattern too: invalid for an edit, a no-op for a
  // deletion.
  const struct {
    const char* name;
    Command command;
    Kind kind;
    std::string detail;  // the label, the refusal's code, or the invalid message
  } cases[] = {
      {"new account", SaveAccountCommand{"", valid}, Kind::Changed, "ajout du compte Joint"},
      {"edited account", SaveAccountCommand{"livret", {"Livret A", "lcl", "savings", "", "0"}},
       Kind::Changed, "modification du compte Livret A"},
      {"account without a name", SaveAccountCommand{"", {"  ", "lcl", "checking", "", "0"}},
       Kind::Refused, "nameRequired"},
      {"edit of a missing account", SaveAccountCommand{"nope", valid}, Kind::Invalid,
       "no account has this id"},
      {"deleted account", DeleteAccountCommand{"livret"}, Kind::Changed,
       "suppression du compte Livret"},
      {"deletion of a missing account", DeleteAccountCommand{"nope"}, Kind::Unchanged, ""},
      {"typed opening balance", SetInitialBalanceCommand{"courant", "12,50", Cents{0}},
       Kind::Changed, "modification du solde de début de Courant"},
      {"same opening balance", SetInitialBalanceCommand{"courant", std::nullopt, Cents{0}},
       Kind::Unchanged, ""},
      {"opening balance that is no amount", SetInitialBalanceCommand{"courant", "abc", Cents{0}},
       Kind::Unchanged, ""},
      {"opening balance of a loan", SetInitialBalanceCommand{"pret", std::nullopt, Cents{100}},
       Kind::Unchanged, ""},
      {"typed operation", AddOperationCommand{groceries("courant"), "200"}, Kind::Changed,
       "ajout de l\u2019opération CARREFOUR"},
      {"operation with a bad amount", AddOperationCommand{groceries("courant"), "0"}, Kind::Refused,
       "invalidAmount"},
      {"operation on a loan", AddOperationCommand{groceries("pret"), std::nullopt}, Kind::Invalid,
       "a credit account takes no operations"},
      {"operation on a missing account", AddOperationCommand{groceries("nope"), std::nullopt},
       Kind::Invalid, "no account has this id"},
      {"inline edit", PatchOperationCommand{"achat", {.label = "boulangerie"}, std::nullopt},
       Kind::Changed, "modification de l\u2019opération BOULANGERIE"},
      {"inline edit with only a bad amount", PatchOperationCommand{"achat", {}, "-3"},
       Kind::Unchanged, ""},
      {"inline edit of a missing operation",
       PatchOperationCommand{"nope", {.checked = true}, std::nullopt}, Kind::Invalid,
       "no operation has this id"},
      {"one deletion", DeleteOperationsCommand{{"achat"}}, Kind::Changed,
       "suppression de l\u2019opération ACHAT"},
      {"two deletions", DeleteOperationsCommand{{"achat", "line"}}, Kind::Changed,
       "suppression de 2 opérations"},
      {"deletion of nothing known", DeleteOperationsCommand{{"nope"}}, Kind::Unchanged, ""},
      {"pointing", PointOperationsCommand{{"achat"}}, Kind::Changed,
       "pointage de l\u2019opération ACHAT"},
      {"pointing of nothing", PointOperationsCommand{{}}, Kind::Unchanged, ""},
      {"move", MoveOperationsCommand{{"achat"}, "livret"}, Kind::Changed,
       "transfert de l\u2019opération ACHAT"},
      {"move to a loan", MoveOperationsCommand{{"achat"}, "pret"}, Kind::Unchanged, ""},
      {"move to no account", MoveOperationsCommand{{"achat"}, "nope"}, Kind::Invalid,
       "no account has this id"},
      {"transfer", AddInternalTransferCommand{transfer("livret"), std::nullopt}, Kind::Changed,
       "ajout du virement ÉPARGNE"},
      {"transfer with a bad amount", AddInternalTransferCommand{transfer("livret"), "x"},
       Kind::Refused, "invalidAmount"},
      {"transfer to a loan", AddInternalTransferCommand{transfer("pret"), std::nullopt},
       Kind::Invalid, "the transfer needs two distinct accounts that take operations"},
  };
  // One document serves the whole table. No case depends on an earlier one, because applyCommand
  // leaves its input as it was.
  const AppData data = fixture();
  for (const auto& c : cases) {
    Changes changes;
    const CommandOutcome outcome = applyCommand(data, c.command, changes.context);
    // The switch below goes by the expected kind, which is right only once the outcome is known to
    // have that kind.
    ASSERT_EQ(outcome.kind, c.kind) << c.name;
    switch (c.kind) {
      case Kind::Changed:
        ASSERT_NE(outcome.document, nullptr) << c.name;
        // Guards against an outcome that reports a change while its document holds the same
        // records.
        EXPECT_FALSE(sameRecords(*outcome.document, data)) << c.name;
        EXPECT_EQ(outcome.label, c.detail) << c.name;
        break;
      case Kind::Refused:
        EXPECT_EQ(outcome.code, c.detail) << c.name;
        // For these commands the text key is the refusal's code under the "errors." prefix, for
        // example "errors.nameRequired".
        EXPECT_EQ(outcome.textKey, "errors." + c.detail) << c.name;
        break;
      case Kind::Invalid:
        EXPECT_EQ(outcome.message, c.detail) << c.name;
        break;
      case Kind::Unchanged:
        // A null document tells the caller that there is no new version to store.
        EXPECT_EQ(outcome.document, nullptr) << c.name;
        break;
    }
  }
}

// The budget line follows every change of its month's spending, whichever
// command made it: reconciliation runs once, after the command.
TEST(ApplyCommand, BudgetLinesAreSettledAfterEveryCommand) {
  // Dereferences the lookup directly, so the line must exist in each document passed in. It does:
  // the commands of this test add and move another operation.
  const auto lineAmount = [](const AppData& data) { return findOperation(data, "line")->amount; };
  const AppData data = fixture();
  ASSERT_EQ(lineAmount(data), Cents{60000});
  Changes changes;
  const CommandOutcome added =
      applyCommand(data, AddOperationCommand{groceries("courant"), std::nullopt}, changes.context);
  ASSERT_TRUE(added.changed());
  // 600 € budgeted less the 200 € just added leaves 400 €.
  EXPECT_EQ(lineAmount(*added.document), Cents{40000});
  // Applied to the document that the first command returned, since the added operation does not
  // exist in the original data. Its id comes from that outcome.
  const CommandOutcome moved = applyCommand(
      *added.document, MoveOperationsCommand{{added.recordId}, "livret"}, changes.context);
  ASSERT_TRUE(moved.changed());
  // The budget is on the current account, so spending moved to the savings account no longer
  // counts and the line is back at 600 €.
  EXPECT_EQ(lineAmount(*moved.document), Cents{60000});
}

// However a change removes an account, the situation forgets it: its wealth
// entry and the property's link to it as its loan.
TEST(SettleDocument, TheSituationForgetsARemovedAccount) {
  Changes changes;
  DocumentParts parts;
  parts.accounts = {account("a", "A", "checking"), account("b", "B", "savings"),
                    account("loan", "Prêt", "credit")};
  // The property names "a" as its loan although "a" is a current account. The link is cleared by
  // comparing ids, whatever the type of the account removed.
  parts.situation = parseJson(R"({
    "accountWealth": [{"accountId": "a", "holder": "Léa"}, {"accountId": "b", "wealthClass": "cash"}],
    "properties": [{"id": "p", "name": "Maison", "estimate": 1, "holder": "", "primaryResidence": true,
                    "creditAccountId": "a", "createdAt": "x", "updatedAt": "x"}]})");
  const AppData data = document(parts);
  const CommandOutcome deleted = applyCommand(data, DeleteAccountCommand{"a"}, changes.context);
  ASSERT_TRUE(deleted.changed());
  const Situation& situation = *deleted.document->situation;
  // The entry for "b" survives: forgetting concerns the removed account's id, not the whole list.
  ASSERT_EQ(situation.accountWealth.size(), 1u);
  EXPECT_EQ(situation.accountWealth[0]->accountId, "b");
  ASSERT_EQ(situation.properties.size(), 1u);
  EXPECT_FALSE(situation.properties[0]->creditAccountId.has_value());
  // The link is gone from the stored record as well, as an absent member rather than an empty or
  // null one, and the other members keep their order.
  EXPECT_EQ(memberNames(situation.properties[0]->json),
            (std::vector<std::string>{"id", "name", "estimate", "holder", "primaryResidence",
                                      "createdAt", "updatedAt"}));

  // An account named nowhere in the situation leaves it shared.
  const CommandOutcome withoutLoan =
      applyCommand(data, DeleteAccountCommand{"loan"}, changes.context);
  ASSERT_TRUE(withoutLoan.changed());
  // Compares the two shared pointers, so the situation must be the very same object and not an
  // equal copy.
  EXPECT_EQ(withoutLoan.document->situation, data.situation);

  // The same when the account goes through any other change.
  AppData removed = data;
  // Removes "a", the first account in the list, without going through a command.
  removed.accounts.erase(removed.accounts.begin());
  // The first argument is the document before the change and the second the one after it. With "a"
  // missing from the second, one wealth entry remains, the same as after the deletion command.
  EXPECT_EQ(settleDocument(data, removed, changes.context).situation->accountWealth.size(), 1u);
}

// ---- The month plan ----

// The fixture with a salary due on the 1st, a transfer to a deleted account
// and the groceries budget's spending in April 2025.
AppData planFixture() {
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking"),
                    account("livret", "Livret", "savings"), account("pret", "Prêt", "credit")};
  parts.categories = {category("courses", "Courses", "expense"),
                      category("loisirs", "Loisirs", "expense"),
                      category("virement-interne", "Virement interne", "both")};
  parts.budgets = {budget("b", "courant", "courses", Cents{60000})};
  // Builds a monthly salary of 2 500 € on the current account, then lets the extra members replace
  // or extend it. A later member wins, so the second record below turns the "income" type into
  // "expense".
  const auto item = [](std::string_view id, std::string_view label, JsonObject extra) {
    Json json(JsonObject{{"id", Json(id)},
                         {"accountId", Json("courant")},
                         {"label", Json(label)},
                         {"type", Json("income")},
                         {"amount", Json(250000)},
                         {"dayOfMonth", Json(1)},
                         {"active", Json(true)},
                         {"createdAt", Json(kEarlier)},
                         {"updatedAt", Json(kEarlier)}});
    for (auto& [name, value] : extra) json = json.with(name, value);
    return json;
  };
  // "gone" is a transfer to "ferme", which is no account of this document. Adding the plan
  // therefore has to skip it and warn about it.
  parts.recurringOperations = {item("r", "Salaire", {}),
                               item("gone", "Assurance vie",
                                    {{"categoryId", Json("virement-interne")},
                                     {"destinationAccountId", Json("ferme")},
                                     {"type", Json("expense")}})};
  // 150 € of groceries already spent in April. There is no budget line for that month yet, so
  // adding the plan has to create one.
  parts.operations = {operation("achat", "courant", "2025-04-03", "expense", Cents{15000},
                                {{"categoryId", Json("courses")}})};
  return document(parts);
}

TEST(ApplyCommand, MonthPlanChangesRefusalsAndNoOps) {
  // Day 31 is accepted and 32 is refused further down, so the two cases mark the upper limit of
  // the day.
  const RecurringFormFields rent{.label = "Loyer", .day = "31", .amount = "800"};
  // An edit passes an empty account id, since the stored record already has its account. "2 500"
  // is read as 250000 cents, equal to the stored salary, and changes nothing. Saving budget "b" on
  // its own category is no duplicate, whereas a new budget on that category is. Choices that a
  // dialog does not offer, such as the transfer category or a recurring operation on a savings
  // account, are invalid rather than refused.
  const struct {
    const char* name;
    Command command;
    Kind kind;
    std::string detail;  // the label, the refusal's text key, or the invalid message
  } cases[] = {
      {"new recurring operation", SaveRecurringOperationCommand{"", "courant", rent}, Kind::Changed,
       "ajout de l\u2019opération récurrente Loyer"},
      {"recurring operation on a savings book", SaveRecurringOperationCommand{"", "livret", rent},
       Kind::Invalid, "no current account has this id"},
      {"recurring operation on day 32",
       SaveRecurringOperationCommand{"", "courant", {.label = "Loyer", .day = "32", .amount = "1"}},
       Kind::Refused, "budgets.dayInvalid"},
      {"edited recurring operation", SaveRecurringOperationCommand{"r", "", rent}, Kind::Changed,
       "modification de l\u2019opération récurrente Loyer"},
      {"recurring edit that changes nothing",
       SaveRecurringOperationCommand{
           "r", "", {.label = "Salaire", .type = "income", .day = "1", .amount = "2 500"}},
       Kind::Unchanged, ""},
      {"switched off", SetRecurringOperationActiveCommand{"r", false}, Kind::Changed,
       "désactivation de l\u2019opération récurrente Salaire"},
      {"switched to its own state", SetRecurringOperationActiveCommand{"r", true}, Kind::Unchanged,
       ""},
      {"deleted recurring operation", DeleteRecurringOperationCommand{"r"}, Kind::Changed,
       "suppression de l\u2019opération récurrente Salaire"},
      {"new budget", SaveBudgetCommand{"", "courant", {"loisirs", "50"}}, Kind::Changed,
       "ajout du budget Loisirs"},
      {"second budget on a category", SaveBudgetCommand{"", "courant", {"courses", "50"}},
       Kind::Refused, "budgets.duplicateBudget"},
      {"budget without a category", SaveBudgetCommand{"", "courant", {"", "50"}}, Kind::Refused,
       "budgets.categoryRequired"},
      {"budget on a category the dialog does not offer",
       SaveBudgetCommand{"", "courant", {"virement-interne", "50"}}, Kind::Invalid,
       "the budget dialog does not offer this category"},
      {"edited budget", SaveBudgetCommand{"b", "", {"courses", "700"}}, Kind::Changed,
       "modification du budget Courses"},
      {"budget switched off", SetBudgetActiveCommand{"b", false}, Kind::Changed,
       "désactivation du budget Courses"},
      {"deleted budget", DeleteBudgetCommand{"b"}, Kind::Changed, "suppression du budget Courses"},
      {"deletion of a missing budget", DeleteBudgetCommand{"nope"}, Kind::Unchanged, ""},
      {"plan added to a month", AddPlanToMonthCommand{"courant", "2025-04"}, Kind::Changed,
       "ajout des opérations récurrentes et budgets au mois d\u2019avril 2025"},
      {"plan of a savings book", AddPlanToMonthCommand{"livret", "2025-04"}, Kind::Unchanged, ""},
      {"plan added to no month", AddPlanToMonthCommand{"courant", "2025-13"}, Kind::Invalid,
       "month must be a month YYYY-MM"},
  };
  // Unlike the first fixture, this document is not reconciled beforehand; it has a budget but no
  // budget line to settle.
  const AppData data = planFixture();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Changes changes;
    const CommandOutcome outcome = applyCommand(data, c.command, changes.context);
    // Ends the test on a mismatch, because the fields read below depend on the kind.
    ASSERT_EQ(outcome.kind, c.kind);
    switch (c.kind) {
      case Kind::Changed:
        EXPECT_EQ(outcome.label, c.detail);
        break;
      case Kind::Refused:
        // Compares the full text key, since these refusals come from several families ("budgets."
        // here) and not from "errors." alone.
        EXPECT_EQ(outcome.textKey, c.detail);
        break;
      case Kind::Invalid:
        EXPECT_EQ(outcome.message, c.detail);
        break;
      case Kind::Unchanged:
        EXPECT_EQ(outcome.document, nullptr);
        break;
    }
  }
}

// Adding the plan reconciles the new line at once and names the skipped
// transfer, also when nothing else could be added.
TEST(ApplyCommand, AddPlanToMonthSettlesItsLinesAndWarns) {
  const AppData data = planFixture();
  Changes changes;
  const CommandOutcome added =
      applyCommand(data, AddPlanToMonthCommand{"courant", "2025-04"}, changes.context);
  ASSERT_TRUE(added.changed());
  // New operations are appended, and the budget's line comes last, after the salary.
  const Operation& line = *added.document->operations.back();
  EXPECT_EQ(line.budgetId, "b");
  // The line is dated on the last day of the month, which is the 30th in April.
  EXPECT_EQ(line.date, "2025-04-30");
  EXPECT_EQ(line.amount, Cents{45000});  // 600 € less 150 € spent
  // The warning accompanies a successful change: the skipped transfer does not stop the salary and
  // the budget line from being added.
  EXPECT_EQ(added.warning,
            "Assurance vie n\u2019a pas été ajouté : choisissez un compte de destination.");

  // Read from the inside out: the budget is switched off, then the salary, then the plan is added
  // to what results. The inner outcomes are temporaries, but they live until the end of the full
  // expression, so the documents they own can be dereferenced here.
  const CommandOutcome switchedOff = applyCommand(
      *applyCommand(
           *applyCommand(data, SetBudgetActiveCommand{"b", false}, changes.context).document,
           SetRecurringOperationActiveCommand{"r", false}, changes.context)
           .document,
      AddPlanToMonthCommand{"courant", "2025-04"}, changes.context);
  // The transfer to the missing account is all that is left of the plan. Nothing can be added, so
  // there is no new version, yet the warning is still given.
  EXPECT_EQ(switchedOff.kind, Kind::Unchanged);
  EXPECT_TRUE(switchedOff.warning.has_value());
}

// ---- The household situation ----

AppData situationFixture() {
  AppData data = fixture();
  // Built through the same normalising functions that handle stored data, so members left out here
  // get their defaults. The rent is 50000 cents a month, the "500" that the form cases type.
  data.householdIncomes =
      normaliseIncomes(Json(JsonArray{Json(JsonObject{{"id", Json("loyer")},
                                                      {"label", Json("Loyer studio")},
                                                      {"monthlyAmount", Json(50000)},
                                                      {"monthsInYear", Json(12)},
                                                      {"role", Json("rent")},
                                                      {"rentCushion", Json(true)}})}),
                       kNow);
  data.householdExpenses =
      normaliseExpenses(Json(JsonArray{Json(JsonObject{{"id", Json("eau")},
                                                       {"label", Json("Eau")},
                                                       {"monthlyAmount", Json(4000)},
                                                       {"monthsInYear", Json(12)}})}),
                        kNow);
  // The studio is linked both to the loan "pret" and to the rent line "loyer", which exist in this
  // document. Its estimate of 10000000 cents is 100 000 €.
  data.situation = std::make_shared<const Situation>(normaliseSituation(
      Json(JsonObject{
          {"properties", Json(JsonArray{Json(JsonObject{{"id", Json("studio")},
                                                        {"name", Json("Studio")},
                                                        {"estimate", Json(10000000)},
                                                        {"creditAccountId", Json("pret")},
                                                        {"rentLineId", Json("loyer")}})})}}),
      kNow));
  return data;
}

TEST(ApplyCommand, SituationChangesRefusalsAndNoOps) {
  const IncomeFormFields salary{"Salaire", "2 500", "12", IncomeRole::Salary, false};
  // Repeats the stored expense as the form would show it: 4000 cents becomes "40". The table
  // relies on that match to expect no change.
  const ExpenseFormFields water{"Eau", "40", "12", false, {}};
  // Must mirror the studio of the fixture, with both links. The empty holder and the unset last
  // flag match members that the fixture leaves out, so saving this form changes nothing.
  const PropertyFormFields studio{"Studio", "100000", "", "pret", "loyer", false};
  // An empty amount passes for "Maison", whose detail line supplies 60 €, but is refused for
  // "Eau", which has no detail. An estimate of "0" is valid while an empty one is refused.
  // Classing the savings account as cash with a blank holder changes nothing, as that is already
  // its default; the current account has another default, so the same class is a change there. A
  // property can be linked only to a credit account, so "livret" is invalid.
  const struct {
    const char* name;
    Command command;
    Kind kind;
    std::string detail;  // the label, the refused text key, or the invalid message
  } cases[] = {
      {"new income", SaveIncomeCommand{"", salary}, Kind::Changed, "ajout du revenu Salaire"},
      {"income counted 13 months", SaveIncomeCommand{"", {"Salaire", "2500", "13"}}, Kind::Refused,
       "situation.monthsInvalid"},
      {"edited income", SaveIncomeCommand{"loyer", {"Loyer", "500", "12", IncomeRole::Rent, true}},
       Kind::Changed, "modification du revenu Loyer"},
      {"income saved as it stands",
       SaveIncomeCommand{"loyer", {"Loyer studio", "500", "12", IncomeRole::Rent, true}},
       Kind::Unchanged, ""},
      {"edit of a missing income", SaveIncomeCommand{"nope", salary}, Kind::Invalid,
       "no income has this id"},
      {"deleted income", DeleteIncomeCommand{"loyer"}, Kind::Changed,
       "suppression du revenu Loyer studio"},
      {"deletion of a missing income", DeleteIncomeCommand{"nope"}, Kind::Unchanged, ""},
      {"new expense", SaveExpenseCommand{"", {"Maison", "", "12", true, {{"", "Gaz", "60"}}}},
       Kind::Changed, "ajout de la dépense Maison"},
      {"expense saved as it stands", SaveExpenseCommand{"eau", water}, Kind::Unchanged, ""},
      {"expense without an amount", SaveExpenseCommand{"eau", {"Eau", "", "12", false, {}}},
       Kind::Refused, "errors.invalidAmount"},
      {"deleted expense", DeleteExpenseCommand{"eau"}, Kind::Changed,
       "suppression de la dépense Eau"},
      {"class of an account", SetAccountWealthCommand{"courant", WealthClass::Cash, ""},
       Kind::Changed, "classement du compte Courant dans la situation"},
      {"default class, no holder", SetAccountWealthCommand{"livret", WealthClass::Cash, " "},
       Kind::Unchanged, ""},
      {"class of a loan", SetAccountWealthCommand{"pret", WealthClass::Cash, ""}, Kind::Invalid,
       "no current, savings or investment account has this id"},
      {"new property", SavePropertyCommand{"", {"Maison", "0", "Commun", "", "", true}},
       Kind::Changed, "ajout du bien Maison"},
      {"property saved as it stands", SavePropertyCommand{"studio", studio}, Kind::Unchanged, ""},
      {"property without estimate", SavePropertyCommand{"", {"Maison", "", "", "", "", false}},
       Kind::Refused, "situation.wealth.estimateRequired"},
      {"property linked to an account that is no loan",
       SavePropertyCommand{"", {"Maison", "1", "", "livret", "", false}}, Kind::Invalid,
       "no credit account has this id"},
      {"deleted property", DeletePropertyCommand{"studio"}, Kind::Changed,
       "suppression du bien Studio"},
  };
  const AppData data = situationFixture();
  for (const auto& c : cases) {
    Changes changes;
    const CommandOutcome outcome = applyCommand(data, c.command, changes.context);
    // The branches below read a different field for each kind, so the kind has to be right before
    // they run.
    ASSERT_EQ(outcome.kind, c.kind) << c.name;
    if (c.kind == Kind::Changed) {
      EXPECT_EQ(outcome.label, c.detail) << c.name;
    } else if (c.kind == Kind::Refused) {
      EXPECT_EQ(outcome.textKey, c.detail) << c.name;
    } else if (c.kind == Kind::Invalid) {
      EXPECT_EQ(outcome.message, c.detail) << c.name;
    } else {
      // Only the unchanged kind reaches this branch, and it must not carry a document.
      EXPECT_EQ(outcome.document, nullptr) << c.name;
    }
  }
}

TEST(ApplyCommand, DeletingTheLoanAndTheRentClearsThePropertyLinks) {
  const AppData data = situationFixture();
  Changes changes;
  const CommandOutcome withoutLoan =
      applyCommand(data, DeleteAccountCommand{"pret"}, changes.context);
  ASSERT_TRUE(withoutLoan.changed());
  // Refers to a property inside the first outcome's document. That outcome stays in scope to the
  // end of the test, so the reference remains valid.
  const Property& afterLoan = *withoutLoan.document->situation->properties[0];
  EXPECT_FALSE(afterLoan.creditAccountId.has_value());
  // The two links are independent: removing the loan leaves the rent link in place.
  EXPECT_EQ(afterLoan.rentLineId, "loyer");
  const CommandOutcome withoutRent =
      applyCommand(*withoutLoan.document, DeleteIncomeCommand{"loyer"}, changes.context);
  // Starts from the document without the loan, so at the end the property has lost both links
  // while remaining in the list.
  ASSERT_TRUE(withoutRent.changed());
  EXPECT_FALSE(withoutRent.document->situation->properties[0]->rentLineId.has_value());
}

}  // namespace
}  // namespace calepa
