/*
 * Tests the functions that sort, create, change and point operations. Each test builds records
 * through the fixture, calls one function and checks both what changed and what had to stay: the
 * stored order, unknown members, records already pointed. Changes supplies the context from which
 * new ids and the time kNow are taken, so written stamps can be compared exactly.
 */
#include "features/operations/operations_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

// The keys apply in this order: date, income before expense, pointed before unpointed, ordinary
// operations before budget lines, creation time, id. Pointing outranks the budget key, so
// "pointed-line" precedes "unpointed". The income was created last of its day and still comes
// first in it.
TEST(CompareOperations, OneDayListsIncomePointedOrdinaryThenLinesThenAge) {
  const JsonObject pointed{{"checked", Json(true)}};
  const JsonObject line{{"budgetId", Json("b")}};
  const JsonObject pointedLine{{"checked", Json(true)}, {"budgetId", Json("b")}};
  DocumentParts parts;
  // Stored newest first so that creation order cannot explain the result.
  parts.operations = {
      operation("line", "a", "2025-03-05", "expense", Cents{100}, line),
      operation("unpointed", "a", "2025-03-05", "expense", Cents{100},
                {{"createdAt", Json("2025-01-01T00:00:00.000Z")}}),
      operation("pointed-line", "a", "2025-03-05", "expense", Cents{100}, pointedLine),
      operation("pointed", "a", "2025-03-05", "expense", Cents{100},
                {{"checked", Json(true)}, {"createdAt", Json("2025-03-01T00:00:00.000Z")}}),
      operation("income", "a", "2025-03-05", "income", Cents{100},
                {{"createdAt", Json("2025-03-09T00:00:00.000Z")}}),
      operation("previous-day", "a", "2025-03-04", "expense", Cents{100}, pointed),
      // Equal on everything but createdAt, then equal but for the id.
      operation("z-older", "a", "2025-03-06", "expense", Cents{100},
                {{"createdAt", Json("2025-01-01T00:00:00.000Z")}}),
      operation("b-same", "a", "2025-03-06", "expense", Cents{100}),
      operation("a-same", "a", "2025-03-06", "expense", Cents{100}),
  };
  const AppData data = document(parts);
  // On 6 March "z-older" leads by its creation time although its id sorts last; "a-same" and
  // "b-same" tie on that too, so the id decides and the result does not depend on the stored
  // order.
  EXPECT_EQ(operationIds(sortOperations(data.operations)),
            (std::vector<std::string>{"previous-day", "income", "pointed", "pointed-line",
                                      "unpointed", "line", "z-older", "a-same", "b-same"}));
  // The stored list keeps its insertion order.
  EXPECT_EQ(data.operations.front()->id, "line");
}

// Optional members that were not given are left out of the JSON instead of being written as null
// or empty. The pointed state is the exception: it is written even when the caller does not set
// it.
TEST(NewOperation, WritesMembersInOrderAndLeavesOutAbsentOnes) {
  Changes changes;
  const Operation plain = newOperation({.accountId = "courant",
                                        .date = "2025-03-05",
                                        .label = "  Boulangerie ",
                                        .type = OperationType::Expense,
                                        .amount = Cents{250}},
                                       changes.context);
  // Compares names in sequence, so a member written in another place fails the test even if its
  // value is right.
  EXPECT_EQ(memberNames(plain.json),
            (std::vector<std::string>{"id", "accountId", "date", "label", "type", "amount",
                                      "checked", "createdAt", "updatedAt"}));
  // A new label is trimmed, unlike a patched one, which is kept as typed.
  EXPECT_EQ(plain.label, "Boulangerie");
  EXPECT_EQ(plain.id, "00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(plain.createdAt, kNow);
  const Operation full = newOperation({.accountId = "courant",
                                       .date = "2025-03-05",
                                       .label = "Loyer",
                                       .categoryId = "logement",
                                       .type = OperationType::Income,
                                       .amount = Cents{250},
                                       .checked = true,
                                       .recurringOperationId = "r",
                                       .budgetId = "b"},
                                      changes.context);
  // With the optional members present, the category stands between label and type, and the two
  // references between the pointed state and the time stamps.
  EXPECT_EQ(memberNames(full.json),
            (std::vector<std::string>{"id", "accountId", "date", "label", "categoryId", "type",
                                      "amount", "checked", "recurringOperationId", "budgetId",
                                      "createdAt", "updatedAt"}));
}

TEST(PatchOperation, AppliesValidFieldsAndStampsUpdatedAt) {
  Changes changes;
  // The extra member "x" is unknown to Operation; it is there to show that a patch starts from the
  // stored JSON and does not write a new one from known fields.
  const Operation stored =
      Operation::fromJson(operation("o", "courant", "2025-03-01", "expense", Cents{100},
                                    {{"categoryId", Json("courses")}, {"x", Json(1)}}));
  const struct {
    const char* name;
    // A patch distinguishes a field left out from one set to nothing. Without a category field
    // "courses" stays, an empty optional removes it, and a value replaces it. An empty date and a
    // zero amount are ignored, so the stored 2025-03-01 and 100 cents remain.
    OperationPatch patch;
    const char* date;
    const char* label;
    std::optional<std::string_view> categoryId;
    Cents amount = Cents{0};
    bool checked;
  } cases[] = {
      {"date", {.date = "2025-04-01"}, "2025-04-01", "Achat", "courses", Cents{100}, false},
      {"empty date dropped", {.date = ""}, "2025-03-01", "Achat", "courses", Cents{100}, false},
      {"label as typed",
       {.label = "  Marché "},
       "2025-03-01",
       "  Marché ",
       "courses",
       Cents{100},
       false},
      {"category removed",
       {.categoryId = std::optional<std::string>()},
       "2025-03-01",
       "Achat",
       std::nullopt,
       Cents{100},
       false},
      {"category set",
       {.categoryId = std::optional<std::string>("loisirs")},
       "2025-03-01",
       "Achat",
       "loisirs",
       Cents{100},
       false},
      {"amount", {.amount = Cents{4550}}, "2025-03-01", "Achat", "courses", Cents{4550}, false},
      {"zero amount dropped",
       {.amount = Cents{0}},
       "2025-03-01",
       "Achat",
       "courses",
       Cents{100},
       false},
      {"pointed", {.checked = true}, "2025-03-01", "Achat", "courses", Cents{100}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Operation patched = patchOperation(stored, c.patch, changes.context);
    EXPECT_EQ(patched.date, c.date);
    EXPECT_EQ(patched.label, c.label);
    EXPECT_EQ(patched.categoryId, c.categoryId);
    EXPECT_EQ(patched.amount, c.amount);
    EXPECT_EQ(patched.checked, c.checked);
    // Holds for each case, including those where the one field given was dropped: the time is
    // stamped even when no value changed.
    EXPECT_EQ(patched.updatedAt, kNow);
    EXPECT_NE(patched.json.find("x"), nullptr);  // unknown members stay
  }
}

TEST(PointOperations, PointsOnlyUnpointedAndNeverUnpoints) {
  Changes changes;
  DocumentParts parts = threeAccounts();
  parts.operations = {
      operation("a", "courant", "2025-03-01", "expense", Cents{100}),
      operation("b", "courant", "2025-03-01", "expense", Cents{100}, {{"checked", Json(true)}}),
      operation("c", "courant", "2025-03-01", "expense", Cents{100})};
  const AppData data = document(parts);
  // Asks for one unpointed and one pointed operation and leaves "c" out, so a single call shows
  // the three outcomes: pointed, left alone, not concerned.
  const AppData pointed = pointOperations(data, {"a", "b"}, changes.context);
  EXPECT_TRUE(pointed.operations[0]->checked);
  EXPECT_EQ(pointed.operations[0]->updatedAt, kNow);
  // Compares the pointers, so the record must be the same object and not an equal copy with a new
  // time stamp.
  EXPECT_EQ(pointed.operations[1], data.operations[1]);  // already pointed: untouched
  EXPECT_FALSE(pointed.operations[2]->checked);
  // With nothing left to point, whether the ids are already pointed or the list is empty, the
  // result has to count as the same document.
  EXPECT_TRUE(sameDocument(pointOperations(data, {"b"}, changes.context), data));
  EXPECT_TRUE(sameDocument(pointOperations(data, {}, changes.context), data));
}

}  // namespace
}  // namespace calepa
