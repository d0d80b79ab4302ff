#include "screens/account/budgets_tab_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/texts.h"
#include "features/budgets/month_plan.h"
#include "features/budgets/reconcile.h"
#include "features/versions/document_version.h"
#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

// Budgets on groceries, on leisure and on a category that no longer exists;
// groceries spending in May (a receipt and a budget line that do not count);
// plan operations in May and June, June's recorded by a month addition.
DocumentParts tabDocument() {
  DocumentParts parts = threeAccounts();
  parts.categories = {category("courses", "Courses", "expense"),
                      category("loisirs", "Loisirs", "expense")};
  parts.budgets = {budget("b-loisirs", "courant", "loisirs", Cents{5000}),
                   budget("b-courses", "courant", "courses", Cents{40000}),
                   budget("b-gone", "courant", "supprimee", Cents{1000}),
                   budget("b-livret", "livret", "courses", Cents{1000})};
  const auto stamped = [](std::string_view stamp, JsonObject extra) {
    extra.emplace_back("createdAt", Json(stamp));
    return extra;
  };
  parts.operations = {
      operation("s1", "courant", "2026-05-03", "expense", Cents{12000},
                {{"categoryId", Json("courses")}}),
      operation("s2", "courant", "2026-05-20", "expense", Cents{3000},
                {{"categoryId", Json("courses")}}),
      operation("receipt", "courant", "2026-05-21", "income", Cents{999},
                {{"categoryId", Json("courses")}}),
      operation("line", "courant", "2026-05-31", "expense", Cents{25000},
                stamped("2026-04-30T10:00:00.000Z",
                        {{"categoryId", Json("courses")}, {"budgetId", Json("b-courses")}})),
      operation("rent", "courant", "2026-05-05", "expense", Cents{80000},
                stamped("2026-04-29T10:00:00.000Z", {{"recurringOperationId", Json("r")}})),
      operation("june", "courant", "2026-06-05", "expense", Cents{80000},
                stamped("2026-05-29T10:00:00.000Z", {{"recurringOperationId", Json("r")}})),
  };
  parts.monthAdditions = {Json(JsonObject{{"accountId", Json("courant")},
                                          {"month", Json("2026-06")},
                                          {"addedAt", Json("2026-06-01T08:00:00.000Z")}})};
  return parts;
}

std::vector<std::string> texts(const Json& rows, std::string_view member) {
  std::vector<std::string> out;
  for (const Json& row : rows.asArray()) out.emplace_back(row.find(member)->asString());
  return out;
}

// The view reads spending and the time of the latest addition in one pass;
// it must agree with spentInMonth and monthAddedAt.
TEST(BudgetsTabView, AgreesWithThePlainComputations) {
  const AppData data = document(tabDocument());
  for (const char* addMonth : {"2026-05", "2026-06", "2026-07"}) {
    SCOPED_TRACE(addMonth);
    const Json view = budgetsTabView(data, "courant", "2026-05-15", "2026-05", addMonth);
    const std::optional<std::string> expected = monthAddedAt(data, "courant", addMonth);
    const Json* addedOn = view.find("addToMonth")->find("addedOn");
    if (expected) {
      EXPECT_EQ(addedOn->asString(),
                translate("budgets.addedOn", {{"when", formatDateTime(*expected)}}));
    } else {
      EXPECT_TRUE(addedOn->isNull());
    }
  }
  const Json view = budgetsTabView(data, "courant", "2026-05-15", "2026-05", "2026-05");
  const Json& budgets = *view.find("budgets");
  // A missing category sorts as an empty name, first; the livret's budget is not listed.
  EXPECT_EQ(texts(budgets, "label"),
            (std::vector<std::string>{"Budget —", "Budget Courses", "Budget Loisirs"}));
  EXPECT_EQ(spentInMonth(data.operations, "courant", "courses", "2026-05"), Cents{15000});
  EXPECT_EQ(
      texts(budgets, "spentText"),
      (std::vector<std::string>{noBreak("0,00 €"), noBreak("\u2212150,00 €"), noBreak("0,00 €")}));
  EXPECT_TRUE(
      budgetsTabView(data, "livret", "2026-05-15", "2026-05", "2026-05").find("found")->isBool());
  EXPECT_FALSE(
      budgetsTabView(data, "livret", "2026-05-15", "2026-05", "2026-05").find("found")->asBool());
}

// The tab of a version reads the account's ledger, advanced from version to
// version; it shows what the tab of the same document shows, for every month
// asked, through changes that add, move, re-date and remove operations.
TEST(BudgetsTabView, OfAVersionEqualsTheTabOfItsDocument) {
  const auto record = [](Json json) {
    return std::make_shared<const Operation>(Operation::fromJson(std::move(json)));
  };
  const std::vector<std::function<void(AppData&)>> changes = {
      [](AppData&) {},
      [&](AppData& d) {
        d.operations.push_back(record(operation("s3", "courant", "2026-05-30", "expense",
                                                Cents{700}, {{"categoryId", Json("loisirs")}})));
      },
      [&](AppData& d) {
        d.operations.set(0, record(d.operations[0]->json.with("date", Json("2026-06-02"))));
      },
      [&](AppData& d) {
        d.operations.push_back(
            record(operation("plan", "courant", "2026-07-01", "expense", Cents{100},
                             {{"recurringOperationId", Json("r")},
                              {"createdAt", Json("2026-06-30T09:00:00.000Z")}})));
      },
      [&](AppData& d) {
        d.operations.set(1, record(d.operations[1]->json.with("accountId", Json("livret"))));
      },
      [](AppData& d) { d.operations.erase(0); },
      [](AppData& d) { d.monthAdditions.clear(); },
  };
  auto version = std::make_unique<DocumentVersion>(
      std::make_shared<const AppData>(document(tabDocument())), 1);
  for (std::size_t step = 0; step < changes.size(); ++step) {
    AppData next = version->document();
    changes[step](next);
    version = std::make_unique<DocumentVersion>(std::make_shared<const AppData>(std::move(next)),
                                                step + 2, *version);
    for (const char* account : {"courant", "livret", "inconnu"}) {
      for (const char* spending : {"2026-05", "2026-06"}) {
        for (const char* addMonth : {"2026-05", "2026-06", "2026-07"}) {
          SCOPED_TRACE("step " + std::to_string(step) + " " + account + " " + spending + " " +
                       addMonth);
          EXPECT_EQ(budgetsTabView(*version, account, "2026-05-15", spending, addMonth),
                    budgetsTabView(version->document(), account, "2026-05-15", spending, addMonth));
        }
      }
    }
  }
}

// A budgeted category moved under an income header since: the dialog of its
// budget shows it and offers it; a new budget's dialog does not.
TEST(BudgetDialogView, KeepsTheBudgetsOwnCategory) {
  DocumentParts parts = threeAccounts();
  parts.categories = {category("courses", "Courses", "expense"),
                      category("primes", "Primes", "income")};
  parts.budgets = {budget("b-primes", "courant", "primes", Cents{5000})};
  const AppData data = document(parts);
  const auto offered = [](const Json& view) {
    std::vector<std::string> ids;
    for (const Json& group : view.find("categories")->asArray()) {
      for (const Json& option : group.find("options")->asArray()) {
        ids.emplace_back(option.find("value")->asString());
      }
    }
    return ids;
  };
  const Json edit = budgetDialogView(data, "courant", "b-primes");
  EXPECT_EQ(edit.find("values")->find("categoryId")->asString(), "primes");
  EXPECT_EQ(offered(edit), (std::vector<std::string>{"courses", "primes"}));
  const Json add = budgetDialogView(data, "courant", "");
  EXPECT_EQ(add.find("values")->find("categoryId")->asString(), "courses");
  EXPECT_EQ(offered(add), (std::vector<std::string>{"courses"}));
}

}  // namespace
}  // namespace calepa
