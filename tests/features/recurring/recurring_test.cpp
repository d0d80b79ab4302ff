/*
 * Follows a recurring operation from the text typed in a form to its place in a document.
 * checkRecurringForm turns raw fields into either an error key or parsed values, and those values
 * feed the functions that create or edit a record. upsertRecurringOperation then returns a new
 * document with the record added or replaced by id, leaving the one it was given as it was. The
 * order in which the records are listed is tested separately.
 */
#include "features/recurring/recurring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

// Everything but the id, label and day is the same for each item, so the ordering test depends on
// those three keys alone.
Json item(std::string_view id, std::string_view label, std::int64_t day) {
  return Json(JsonObject{{"id", Json(id)},
                         {"accountId", Json("courant")},
                         {"label", Json(label)},
                         {"type", Json("expense")},
                         {"amount", Json(100)},
                         {"dayOfMonth", Json(day)},
                         {"active", Json(true)},
                         {"createdAt", Json(kEarlier)},
                         {"updatedAt", Json(kEarlier)}});
}

// "Zèbre" comes first because its day is 1. Among the items of day 5, "écolage" falls between
// "Assurance" and "Loyer"; compared by bytes, its "é" would put it after both. The two "Loyer" are
// told apart by id, a before z.
TEST(CompareRecurringOperations, DayThenLabelInFrenchCollationThenId) {
  DocumentParts parts;
  parts.recurringOperations = {item("a", "Loyer", 5), item("c", "écolage", 5),
                               item("b", "Assurance", 5), item("z", "Loyer", 5),
                               item("d", "Zèbre", 1)};
  RecordList<RecurringOperation> sorted = document(parts).recurringOperations;
  // The comparison dereferences the pointers, as comparing them directly would order the records
  // by address. std::sort does not keep equal elements in place, so the final key, the id, is what
  // makes the result certain.
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return compareRecurringOperations(*a, *b); });
  std::vector<std::string> ids;
  for (const auto& each : sorted) ids.emplace_back(each->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"d", "b", "c", "a", "z"}));
}

AppData formDocument() {
  DocumentParts parts = threeAccounts();
  // Replaces the single category that threeAccounts() provides. "virement-interne" has type "both"
  // because the cases below use it for an expense and for an income.
  parts.categories = {category("courses", "Courses", "expense"),
                      category("salaire", "Salaire", "income"),
                      category("ancienne", "Ancienne", "expense", false),
                      category("virement-interne", "Virement interne", "both")};
  return document(parts);
}

// The label is checked first, then the day, then the amount, and the first failure decides the
// key. The first case is wrong in all three and reports the name; "day 0" also has an unreadable
// amount and reports the day.
TEST(CheckRecurringForm, RunsTheChecksInOrder) {
  const AppData data = formDocument();
  struct Case {
    const char* name;
    RecurringFormFields fields;
    const char* errorKey;
  };
  // The other fields keep their defaults. Designated initialisers must follow the order in which
  // the struct declares its members.
  const auto fields = [](std::string label, std::string day, std::string amount) {
    return RecurringFormFields{
        .label = std::move(label), .day = std::move(day), .amount = std::move(amount)};
  };
  // A day is accepted when it reads as a whole number from 1 to 31 once trimmed, so "1.0" passes
  // and "2.5" does not. An amount takes a decimal comma: "0,00" reads as a number and fails for
  // not being positive, whereas "douze" does not read at all, hence two different keys.
  const Case cases[] = {
      {"blank label before a bad day", fields("  ", "0", "x"), "errors.nameRequired"},
      {"day 0", fields("Loyer", "0", "x"), "budgets.dayInvalid"},
      {"day 32", fields("Loyer", "32", "1"), "budgets.dayInvalid"},
      {"day 2.5", fields("Loyer", "2.5", "1"), "budgets.dayInvalid"},
      {"empty day", fields("Loyer", " ", "1"), "budgets.dayInvalid"},
      {"day with letters", fields("Loyer", "3a", "1"), "budgets.dayInvalid"},
      {"amount that does not read", fields("Loyer", "31", "douze"), "errors.invalidAmount"},
      {"amount zero", fields("Loyer", "1", "0,00"), "errors.amountPositive"},
      {"valid", fields(" Loyer ", " 31 ", "800"), ""},
      {"a whole day written with decimals", fields("Loyer", "1.0", "800"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RecurringFormResult result = checkRecurringForm(data, "courant", c.fields);
    EXPECT_EQ(result.errorKey, c.errorKey);
    EXPECT_EQ(result.ok(), std::string_view(c.errorKey).empty());
  }
  const RecurringFormResult valid =
      checkRecurringForm(data, "courant", fields(" Loyer ", " 31 ", "800"));
  // Stops the test here on failure, because the next lines dereference `values`.
  ASSERT_TRUE(valid.ok());
  EXPECT_EQ(valid.values->label, "Loyer");
  EXPECT_EQ(valid.values->dayOfMonth, 31);
  // "800" is read as euros and stored as cents, 800 × 100 = 80000.
  EXPECT_EQ(valid.values->amount, Cents{80000});
}

// A category or destination that does not fit is dropped without an error: the form is still
// accepted and the value comes back empty. A destination survives when the category is the
// internal transfer and the target is another account that is not a loan.
TEST(CheckRecurringForm, KeepsOnlyTheOfferedCategoryAndAnEligibleDestination) {
  const AppData data = formDocument();
  struct Case {
    const char* name;
    std::string type, categoryId, destination;
    // Empty when no existing record is being edited. An inactive category is kept when it is the
    // one the edited record already has, so saving that record again does not lose it.
    std::optional<std::string_view> editedCategory;
    std::optional<std::string> expectedCategory, expectedDestination;
  };
  const Case cases[] = {
      {"a fitting category", "expense", "courses", "", {}, "courses", {}},
      {"a category of the other type", "income", "courses", "", {}, {}, {}},
      {"an inactive category", "expense", "ancienne", "", {}, {}, {}},
      {"the edited record's inactive category",
       "expense",
       "ancienne",
       "",
       "ancienne",
       "ancienne",
       {}},
      {"a transfer to the savings book",
       "expense",
       "virement-interne",
       "livret",
       {},
       "virement-interne",
       "livret"},
      {"a transfer to a loan", "expense", "virement-interne", "pret", {}, "virement-interne", {}},
      {"a transfer to the account itself",
       "income",
       "virement-interne",
       "courant",
       {},
       "virement-interne",
       {}},
      {"a destination without the transfer category",
       "expense",
       "courses",
       "livret",
       {},
       "courses",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Label, day and amount are valid in each case, so the outcome depends on the category and
    // destination alone.
    const RecurringFormFields fields{.label = "X",
                                     .type = c.type,
                                     .categoryId = c.categoryId,
                                     .destinationAccountId = c.destination,
                                     .day = "1",
                                     .amount = "1"};
    const RecurringFormResult result =
        checkRecurringForm(data, "courant", fields, c.editedCategory);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.values->categoryId, c.expectedCategory);
    EXPECT_EQ(result.values->destinationAccountId, c.expectedDestination);
  }
}

TEST(RecurringChanges, CreateEditAndDelete) {
  const AppData data = formDocument();
  Changes changes;
  RecurringFormValues values{.label = "Épargne",
                             .type = OperationType::Expense,
                             .categoryId = "virement-interne",
                             .destinationAccountId = "livret",
                             .amount = Cents{10000},
                             .dayOfMonth = 5};
  const RecurringOperation created = createRecurringOperation(values, "courant", changes.context);
  // The two optional members stand between `label` and `type`, not at the end, so the list checks
  // their place as well as their presence.
  EXPECT_EQ(memberNames(created.json),
            (std::vector<std::string>{"id", "accountId", "label", "categoryId",
                                      "destinationAccountId", "type", "amount", "dayOfMonth",
                                      "active", "createdAt", "updatedAt"}));
  EXPECT_TRUE(created.active);
  const AppData added = upsertRecurringOperation(data, created);
  ASSERT_EQ(added.recurringOperations.size(), 1U);

  // An edit without destination removes it and keeps id, active and createdAt.
  values.categoryId.reset();
  // The destination goes together with the transfer category, without which it would have no
  // meaning.
  values.destinationAccountId.reset();
  values.label = "Loyer";
  // Numbering starts at 50, far from the source that numbered `created`, so an edit that drew a
  // new id would fail the comparison of ids below.
  SequentialIdSource ids(50);
  const ChangeContext later{"2026-01-01T00:00:00.000Z", ids};
  // A new record is active, so pausing it before the edit shows that the edit carries the flag
  // over instead of setting it back to true.
  const RecurringOperation paused = withRecurringActive(created, false, later);
  const RecurringOperation edited = editRecurringOperation(paused, values, "courant", later);
  // A null result means the member is gone from the JSON, not present with a null value.
  EXPECT_EQ(edited.json.find("destinationAccountId"), nullptr);
  EXPECT_EQ(edited.json.find("categoryId"), nullptr);
  EXPECT_EQ(edited.id, created.id);
  EXPECT_FALSE(edited.active);
  EXPECT_EQ(edited.createdAt, kNow);
  EXPECT_EQ(edited.updatedAt, "2026-01-01T00:00:00.000Z");
  // The id is already in the list, so the record is replaced and the size stays 1; with `created`
  // above, the same call added one.
  const AppData replaced = upsertRecurringOperation(added, edited);
  ASSERT_EQ(replaced.recurringOperations.size(), 1U);
  EXPECT_EQ(replaced.recurringOperations[0]->label, "Loyer");

  EXPECT_TRUE(deleteRecurringOperation(replaced, created.id).recurringOperations.empty());
}

}  // namespace
}  // namespace calepa
