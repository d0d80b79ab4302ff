#include "features/operations/operations_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

DocumentParts threeAccounts() {
  DocumentParts parts;
  parts.accounts = {account("courant", "  Courant ", "checking"),
                    account("livret", "Livret", "savings"), account("pret", "Prêt", "credit")};
  parts.categories = {category("courses", "Courses", "expense")};
  return parts;
}

TEST(CompareOperations, OneDayListsIncomePointedOrdinaryThenLinesThenAge) {
  const JsonObject pointed{{"checked", Json(true)}};
  const JsonObject line{{"budgetId", Json("b")}};
  const JsonObject pointedLine{{"checked", Json(true)}, {"budgetId", Json("b")}};
  DocumentParts parts;
  // Stored newest first so that creation order cannot explain the result.
  parts.operations = {
      operation("line", "a", "2025-03-05", "expense", 100, line),
      operation("unpointed", "a", "2025-03-05", "expense", 100,
                {{"createdAt", Json("2025-01-01T00:00:00.000Z")}}),
      operation("pointed-line", "a", "2025-03-05", "expense", 100, pointedLine),
      operation("pointed", "a", "2025-03-05", "expense", 100,
                {{"checked", Json(true)}, {"createdAt", Json("2025-03-01T00:00:00.000Z")}}),
      operation("income", "a", "2025-03-05", "income", 100,
                {{"createdAt", Json("2025-03-09T00:00:00.000Z")}}),
      operation("previous-day", "a", "2025-03-04", "expense", 100, pointed),
      // Equal on everything but createdAt, then equal but for the id.
      operation("z-older", "a", "2025-03-06", "expense", 100,
                {{"createdAt", Json("2025-01-01T00:00:00.000Z")}}),
      operation("b-same", "a", "2025-03-06", "expense", 100),
      operation("a-same", "a", "2025-03-06", "expense", 100),
  };
  const AppData data = document(parts);
  EXPECT_EQ(operationIds(sortOperations(data.operations)),
            (std::vector<std::string>{"previous-day", "income", "pointed", "pointed-line",
                                      "unpointed", "line", "z-older", "a-same", "b-same"}));
  // The stored list keeps its insertion order.
  EXPECT_EQ(data.operations.front()->id, "line");
}

TEST(NewOperation, WritesMembersInOrderAndLeavesOutAbsentOnes) {
  Changes changes;
  const Operation plain = newOperation({.accountId = "courant",
                                        .date = "2025-03-05",
                                        .label = "  Boulangerie ",
                                        .type = OperationType::Expense,
                                        .amount = 250},
                                       changes.context);
  EXPECT_EQ(memberNames(plain.json),
            (std::vector<std::string>{"id", "accountId", "date", "label", "type", "amount",
                                      "checked", "createdAt", "updatedAt"}));
  EXPECT_EQ(plain.label, "Boulangerie");
  EXPECT_EQ(plain.id, "00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(plain.createdAt, kNow);
  const Operation full = newOperation({.accountId = "courant",
                                       .date = "2025-03-05",
                                       .label = "Loyer",
                                       .categoryId = "logement",
                                       .type = OperationType::Income,
                                       .amount = 250,
                                       .checked = true,
                                       .recurringOperationId = "r",
                                       .budgetId = "b"},
                                      changes.context);
  EXPECT_EQ(memberNames(full.json),
            (std::vector<std::string>{"id", "accountId", "date", "label", "categoryId", "type",
                                      "amount", "checked", "recurringOperationId", "budgetId",
                                      "createdAt", "updatedAt"}));
}

TEST(UpsertOperation, AppendsReplacesInPlaceAndRefusesNewOnCredit) {
  Changes changes;
  DocumentParts parts = threeAccounts();
  parts.operations = {operation("o1", "courant", "2025-03-01", "expense", 100),
                      operation("o2", "courant", "2025-03-02", "expense", 200),
                      operation("old-on-loan", "pret", "2025-03-02", "expense", 200)};
  const AppData data = document(parts);

  const Operation added = newOperation(
      {.accountId = "courant", .date = "2025-03-03", .label = "x", .amount = 5}, changes.context);
  EXPECT_EQ(operationIds(upsertOperation(data, added, changes.context).operations),
            (std::vector<std::string>{"o1", "o2", "old-on-loan", std::string(added.id)}));

  const Operation edited = patchOperation(*data.operations[0], {.amount = 999}, changes.context);
  const AppData replaced = upsertOperation(data, edited, changes.context);
  EXPECT_EQ(operationIds(replaced.operations), operationIds(data.operations));
  EXPECT_EQ(replaced.operations[0]->amount, 999);
  EXPECT_EQ(replaced.operations[1], data.operations[1]);  // shared, not copied

  const Operation onLoan = newOperation(
      {.accountId = "pret", .date = "2025-03-03", .label = "x", .amount = 5}, changes.context);
  EXPECT_TRUE(sameDocument(upsertOperation(data, onLoan, changes.context), data));
  // An operation already on the credit account may still be edited.
  const Operation oldOnLoan = patchOperation(*data.operations[2], {.amount = 1}, changes.context);
  EXPECT_EQ(upsertOperation(data, oldOnLoan, changes.context).operations[2]->amount, 1);
  // An unknown account is not refused.
  const Operation orphan = newOperation(
      {.accountId = "gone", .date = "2025-03-03", .label = "x", .amount = 5}, changes.context);
  EXPECT_EQ(upsertOperation(data, orphan, changes.context).operations.size(), 4u);
}

TEST(PatchOperation, AppliesValidFieldsAndStampsUpdatedAt) {
  Changes changes;
  const Operation stored =
      Operation::fromJson(operation("o", "courant", "2025-03-01", "expense", 100,
                                    {{"categoryId", Json("courses")}, {"x", Json(1)}}));
  const struct {
    const char* name;
    OperationPatch patch;
    const char* date;
    const char* label;
    std::optional<std::string_view> categoryId;
    Cents amount;
    bool checked;
  } cases[] = {
      {"date", {.date = "2025-04-01"}, "2025-04-01", "Achat", "courses", 100, false},
      {"empty date dropped", {.date = ""}, "2025-03-01", "Achat", "courses", 100, false},
      {"label as typed", {.label = "  Marché "}, "2025-03-01", "  Marché ", "courses", 100, false},
      {"category removed",
       {.categoryId = std::optional<std::string>()},
       "2025-03-01",
       "Achat",
       std::nullopt,
       100,
       false},
      {"category set",
       {.categoryId = std::optional<std::string>("loisirs")},
       "2025-03-01",
       "Achat",
       "loisirs",
       100,
       false},
      {"amount", {.amount = 4550}, "2025-03-01", "Achat", "courses", 4550, false},
      {"zero amount dropped", {.amount = 0}, "2025-03-01", "Achat", "courses", 100, false},
      {"pointed", {.checked = true}, "2025-03-01", "Achat", "courses", 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Operation patched = patchOperation(stored, c.patch, changes.context);
    EXPECT_EQ(patched.date, c.date);
    EXPECT_EQ(patched.label, c.label);
    EXPECT_EQ(patched.categoryId, c.categoryId);
    EXPECT_EQ(patched.amount, c.amount);
    EXPECT_EQ(patched.checked, c.checked);
    EXPECT_EQ(patched.updatedAt, kNow);
    EXPECT_NE(patched.json.find("x"), nullptr);  // unknown members stay
  }
}

TEST(PointOperations, PointsOnlyUnpointedAndNeverUnpoints) {
  Changes changes;
  DocumentParts parts = threeAccounts();
  parts.operations = {
      operation("a", "courant", "2025-03-01", "expense", 100),
      operation("b", "courant", "2025-03-01", "expense", 100, {{"checked", Json(true)}}),
      operation("c", "courant", "2025-03-01", "expense", 100)};
  const AppData data = document(parts);
  const AppData pointed = pointOperations(data, {"a", "b"}, changes.context);
  EXPECT_TRUE(pointed.operations[0]->checked);
  EXPECT_EQ(pointed.operations[0]->updatedAt, kNow);
  EXPECT_EQ(pointed.operations[1], data.operations[1]);  // already pointed: untouched
  EXPECT_FALSE(pointed.operations[2]->checked);
  EXPECT_TRUE(sameDocument(pointOperations(data, {"b"}, changes.context), data));
  EXPECT_TRUE(sameDocument(pointOperations(data, {}, changes.context), data));
}

TEST(MoveOperations, MovesDropsLinksAndRefusesCreditTarget) {
  Changes changes;
  DocumentParts parts = threeAccounts();
  parts.operations = {operation("line", "courant", "2025-03-31", "expense", 5000,
                                {{"checked", Json(true)},
                                 {"recurringOperationId", Json("r")},
                                 {"budgetId", Json("b")},
                                 {"preserveLabelCase", Json(true)}}),
                      operation("already", "livret", "2025-03-01", "expense", 100),
                      operation("stay", "courant", "2025-03-01", "expense", 100)};
  parts.budgets = {budget("b", "courant", "courses", 9000)};
  const AppData data = document(parts);

  const AppData moved = moveOperations(data, {"line", "already"}, "livret", changes.context);
  const Operation& line = *moved.operations[0];
  EXPECT_EQ(line.accountId, "livret");
  EXPECT_FALSE(line.budgetId.has_value());
  EXPECT_FALSE(line.recurringOperationId.has_value());
  EXPECT_TRUE(line.checked);
  EXPECT_TRUE(line.preserveLabelCase);
  EXPECT_EQ(line.amount, 5000);  // no longer a budget line, so never reconciled again
  EXPECT_EQ(line.updatedAt, kNow);
  EXPECT_EQ(moved.operations[1], data.operations[1]);
  EXPECT_EQ(moved.operations[2], data.operations[2]);

  EXPECT_TRUE(sameDocument(moveOperations(data, {"line"}, "pret", changes.context), data));
  EXPECT_TRUE(sameDocument(moveOperations(data, {"already"}, "livret", changes.context), data));
}

TEST(DeleteOperations, RemovesOnlyListedOnes) {
  Changes changes;
  DocumentParts parts = threeAccounts();
  const AppData empty = document(parts);
  const AppData withTransfer = addInternalTransfer(empty,
                                                   {.accountId = "courant",
                                                    .destinationAccountId = "livret",
                                                    .date = "2025-03-05",
                                                    .label = "Épargne",
                                                    .categoryId = "virement-interne",
                                                    .type = OperationType::Expense,
                                                    .amount = 5000},
                                                   changes.context);
  ASSERT_EQ(withTransfer.operations.size(), 2u);
  const std::string sending(withTransfer.operations[0]->id);
  const AppData deleted = deleteOperations(withTransfer, {sending}, changes.context);
  ASSERT_EQ(deleted.operations.size(), 1u);
  EXPECT_EQ(deleted.operations[0], withTransfer.operations[1]);
  EXPECT_TRUE(sameDocument(deleteOperations(withTransfer, {}, changes.context), withTransfer));
}

TEST(InternalTransfer, BuildsBothSides) {
  const struct {
    OperationType type;
    const char* receivingType;
    const char* receivingLabel;
  } cases[] = {
      {OperationType::Expense, "income", "Virement reçu de Courant"},
      {OperationType::Income, "expense", "Virement émis vers Courant"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.receivingLabel);
    Changes changes;
    const AppData data = document(threeAccounts());
    const AppData next = addInternalTransfer(data,
                                             {.accountId = "courant",
                                              .destinationAccountId = "livret",
                                              .date = "2025-03-05",
                                              .label = " Mise de côté ",
                                              .categoryId = "virement-interne",
                                              .type = c.type,
                                              .amount = 5000,
                                              .recurringOperationId = "r"},
                                             changes.context);
    ASSERT_EQ(next.operations.size(), 2u);
    const Operation& sending = *next.operations[0];
    const Operation& receiving = *next.operations[1];
    EXPECT_EQ(memberNames(sending.json),
              (std::vector<std::string>{"id", "accountId", "date", "label", "categoryId", "type",
                                        "amount", "checked", "recurringOperationId", "createdAt",
                                        "updatedAt", "destinationAccountId"}));
    EXPECT_EQ(sending.accountId, "courant");
    EXPECT_EQ(sending.label, "Mise de côté");
    EXPECT_EQ(sending.type, c.type);
    EXPECT_EQ(sending.destinationAccountId, "livret");
    EXPECT_EQ(memberNames(receiving.json),
              (std::vector<std::string>{"id", "accountId", "date", "label", "categoryId", "type",
                                        "amount", "checked", "createdAt", "updatedAt",
                                        "preserveLabelCase"}));
    EXPECT_EQ(receiving.accountId, "livret");
    EXPECT_EQ(receiving.label, c.receivingLabel);
    EXPECT_EQ(operationTypeName(receiving.type), c.receivingType);
    EXPECT_TRUE(receiving.preserveLabelCase);
    for (const Operation* side : {&sending, &receiving}) {
      EXPECT_EQ(side->amount, 5000);
      EXPECT_FALSE(side->checked);
      EXPECT_EQ(side->categoryId, "virement-interne");
      EXPECT_EQ(side->date, "2025-03-05");
    }
    EXPECT_NE(sending.id, receiving.id);
  }
}

TEST(InternalTransfer, RefusesRequestsThatBreakARule) {
  const TransferRequest valid{.accountId = "courant",
                              .destinationAccountId = "livret",
                              .date = "2025-03-05",
                              .label = "x",
                              .categoryId = "virement-interne",
                              .type = OperationType::Expense,
                              .amount = 5000};
  const struct {
    const char* name;
    void (*change)(TransferRequest&);
  } cases[] = {
      {"same account", [](TransferRequest& r) { r.destinationAccountId = "courant"; }},
      {"credit destination", [](TransferRequest& r) { r.destinationAccountId = "pret"; }},
      {"credit source", [](TransferRequest& r) { r.accountId = "pret"; }},
      {"missing destination", [](TransferRequest& r) { r.destinationAccountId = "gone"; }},
      {"missing source", [](TransferRequest& r) { r.accountId = "gone"; }},
      {"zero amount", [](TransferRequest& r) { r.amount = 0; }},
      {"empty date", [](TransferRequest& r) { r.date = ""; }},
      {"other category", [](TransferRequest& r) { r.categoryId = "courses"; }},
  };
  Changes changes;
  const AppData data = document(threeAccounts());
  ASSERT_TRUE(buildInternalTransfer(data, valid, changes.context).has_value());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TransferRequest request = valid;
    c.change(request);
    EXPECT_FALSE(buildInternalTransfer(data, request, changes.context).has_value());
    EXPECT_TRUE(sameDocument(addInternalTransfer(data, request, changes.context), data));
  }
}

TEST(InternalTransfer, SidesAreIndependentOnceCreated) {
  Changes changes;
  const AppData data = addInternalTransfer(document(threeAccounts()),
                                           {.accountId = "courant",
                                            .destinationAccountId = "livret",
                                            .date = "2025-03-05",
                                            .label = "x",
                                            .categoryId = "virement-interne",
                                            .type = OperationType::Expense,
                                            .amount = 5000},
                                           changes.context);
  const Operation edited = patchOperation(*data.operations[1], {.amount = 100}, changes.context);
  const AppData next = upsertOperation(data, edited, changes.context);
  EXPECT_EQ(next.operations[0], data.operations[0]);
  EXPECT_EQ(next.operations[1]->amount, 100);
}

}  // namespace
}  // namespace calepa
