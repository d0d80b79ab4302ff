/*
 * Checks which lists in a document make documentHasContent report content. Each table row names a
 * case, a function that fills an AppData and the expected answer; one loop applies the function to
 * a copy of the default document and compares. Accounts, operations, recurring operations and
 * budgets count, while categories and month additions do not.
 */
#include "features/settings/settings.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "features/accounts/account.h"
#include "features/budgets/budget.h"
#include "features/document/document.h"
#include "features/operations/operation.h"
#include "features/recurring/recurring.h"

namespace calepa {
namespace {

TEST(DocumentHasContent, CountsAccountsOperationsRecurringOperationsAndBudgets) {
  const Json record(JsonObject{{"id", Json("x")}});
  const AppData empty = defaultDocument("2026-03-05T10:00:00.000Z");
  struct Case {
    const char* name;
    std::function<void(AppData&)> fill;
    bool expected;
  };
  const std::vector<Case> cases{
      {"default document", [](AppData&) {}, false},
      {"an account",
       [&](AppData& d) {
         d.accounts.push_back(std::make_shared<const Account>(Account::fromJson(record)));
       },
       true},
      {"an operation",
       [&](AppData& d) {
         d.operations.push_back(std::make_shared<const Operation>(Operation::fromJson(record)));
       },
       true},
      {"a stored element that is not a record",
       [&](AppData& d) {
         // An operation built from the bare number 3 still counts: being in the list is enough.
         d.operations.push_back(std::make_shared<const Operation>(Operation::fromJson(Json(3))));
       },
       true},
      {"a recurring operation",
       [&](AppData& d) {
         d.recurringOperations.push_back(
             std::make_shared<const RecurringOperation>(RecurringOperation::fromJson(record)));
       },
       true},
      {"a budget",
       [&](AppData& d) {
         d.budgets.push_back(std::make_shared<const Budget>(Budget::fromJson(record)));
       },
       true},
      {"only categories and month additions",
       [&](AppData& d) {
         d.monthAdditions.push_back(
             std::make_shared<const MonthAddition>(MonthAddition::fromJson(record)));
       },
       false},
  };
  // Without categories in the default document, the rows expecting false would prove nothing about
  // categories being ignored.
  ASSERT_FALSE(empty.categories.empty());
  for (const Case& c : cases) {
    // A fresh copy for each row keeps one fill from leaking into the next.
    AppData document = empty;
    c.fill(document);
    EXPECT_EQ(documentHasContent(document), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace calepa
