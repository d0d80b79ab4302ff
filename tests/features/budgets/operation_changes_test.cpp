/*
 * Exercises the functions that take a document and return a changed one: inserting or replacing an
 * operation, moving, deleting, and creating the two sides of an internal transfer. The tests start
 * from the accounts of threeAccounts(), build an AppData with document(), and call the function
 * under test with the context of a Changes. The input stays const, so one document can serve
 * several independent calls. List elements are compared directly to show that an untouched
 * operation is still the same shared record, and sameDocument shows that a refused or empty change
 * gives back its input.
 */
#include "features/budgets/operation_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

TEST(UpsertOperation, AppendsReplacesInPlaceAndRefusesNewOnCredit) {
  Changes changes;
  DocumentParts parts = threeAccounts();
  // The loan operation is put straight into the parts because upsertOperation would refuse to add
  // it. It is needed further down to show that editing such an operation still works.
  parts.operations = {operation("o1", "courant", "2025-03-01", "expense", Cents{100}),
                      operation("o2", "courant", "2025-03-02", "expense", Cents{200}),
                      operation("old-on-loan", "pret", "2025-03-02", "expense", Cents{200})};
  const AppData data = document(parts);

  // The new operation's id is not in the list yet, so it goes to the end. The id is made by
  // newOperation, which is why the expected list reads it from the result.
  const Operation added =
      newOperation({.accountId = "courant", .date = "2025-03-03", .label = "x", .amount = Cents{5}},
                   changes.context);
  EXPECT_EQ(operationIds(upsertOperation(data, added, changes.context).operations),
            (std::vector<std::string>{"o1", "o2", "old-on-loan", std::string(added.id)}));

  // Patching keeps the id "o1", and that match makes the upsert replace index 0 instead of
  // appending. The order of ids must stay the same, since callers may see the list in that order.
  const Operation edited =
      patchOperation(*data.operations[0], {.amount = Cents{999}}, changes.context);
  const AppData replaced = upsertOperation(data, edited, changes.context);
  EXPECT_EQ(operationIds(replaced.operations), operationIds(data.operations));
  EXPECT_EQ(replaced.operations[0]->amount, Cents{999});
  EXPECT_EQ(replaced.operations[1], data.operations[1]);  // shared, not copied

  const Operation onLoan =
      newOperation({.accountId = "pret", .date = "2025-03-03", .label = "x", .amount = Cents{5}},
                   changes.context);
  // Refusal is silent: no error is reported, the caller just gets the input document back.
  EXPECT_TRUE(sameDocument(upsertOperation(data, onLoan, changes.context), data));
  // An operation already on the credit account may still be edited.
  const Operation oldOnLoan =
      patchOperation(*data.operations[2], {.amount = Cents{1}}, changes.context);
  // The credit rule depends on whether the id is already in the list, not on the account alone:
  // the amount goes from 200 to 1.
  EXPECT_EQ(upsertOperation(data, oldOnLoan, changes.context).operations[2]->amount, Cents{1});
  // An unknown account is not refused.
  const Operation orphan =
      newOperation({.accountId = "gone", .date = "2025-03-03", .label = "x", .amount = Cents{5}},
                   changes.context);
  // Three stored operations plus the orphan make 4. The earlier upserts do not count, as each
  // returned its own document and left data alone.
  EXPECT_EQ(upsertOperation(data, orphan, changes.context).operations.size(), 4u);
}

TEST(MoveOperations, MovesDropsLinksAndRefusesCreditOrMissingTarget) {
  Changes changes;
  DocumentParts parts = threeAccounts();
  // The first operation carries both links and both flags, so one move shows what is dropped and
  // what is kept. The second already sits in the target account, and the third is not in the list
  // of ids to move.
  parts.operations = {operation("line", "courant", "2025-03-31", "expense", Cents{5000},
                                {{"checked", Json(true)},
                                 {"recurringOperationId", Json("r")},
                                 {"budgetId", Json("b")},
                                 {"preserveLabelCase", Json(true)}}),
                      operation("already", "livret", "2025-03-01", "expense", Cents{100}),
                      operation("stay", "courant", "2025-03-01", "expense", Cents{100})};
  // The budget's 9000 differs from the line's 5000, so the amount check below would notice a line
  // that stayed linked and was set to its budget's remainder.
  parts.budgets = {budget("b", "courant", "courses", Cents{9000})};
  const AppData data = document(parts);

  const AppData moved = moveOperations(data, {"line", "already"}, "livret", changes.context);
  const Operation& line = *moved.operations[0];
  EXPECT_EQ(line.accountId, "livret");
  EXPECT_FALSE(line.budgetId.has_value());
  EXPECT_FALSE(line.recurringOperationId.has_value());
  EXPECT_TRUE(line.checked);
  EXPECT_TRUE(line.preserveLabelCase);
  EXPECT_EQ(line.amount, Cents{5000});  // no longer a budget line, so never reconciled again
  EXPECT_EQ(line.updatedAt, kNow);
  // Being listed is not enough to be rewritten: this operation is already in livret, so its record
  // is kept as it was.
  EXPECT_EQ(moved.operations[1], data.operations[1]);
  EXPECT_EQ(moved.operations[2], data.operations[2]);

  // A credit target, an unknown target and a move that would change nothing all end the same way,
  // with the input document.
  EXPECT_TRUE(sameDocument(moveOperations(data, {"line"}, "pret", changes.context), data));
  EXPECT_TRUE(sameDocument(moveOperations(data, {"line"}, "gone", changes.context), data));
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
                                                    .amount = Cents{5000}},
                                                   changes.context);
  ASSERT_EQ(withTransfer.operations.size(), 2u);
  const std::string sending(withTransfer.operations[0]->id);
  // Only one side of the transfer is listed. The other must survive as the same record, so a
  // deletion does not follow the pair.
  const AppData deleted = deleteOperations(withTransfer, {sending}, changes.context);
  ASSERT_EQ(deleted.operations.size(), 1u);
  EXPECT_EQ(deleted.operations[0], withTransfer.operations[1]);
  EXPECT_TRUE(sameDocument(deleteOperations(withTransfer, {}, changes.context), withTransfer));
}

TEST(InternalTransfer, BuildsBothSides) {
  // The request's type applies to the requesting account, and the other side gets the opposite
  // one. An expense on Courant is thus an income on Livret, labelled as received from Courant; an
  // income on Courant is an expense on Livret, labelled as sent to Courant.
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
    // The spaces around the label check trimming, and the recurring id checks that this link goes
    // to the requesting side only.
    const AppData next = addInternalTransfer(data,
                                             {.accountId = "courant",
                                              .destinationAccountId = "livret",
                                              .date = "2025-03-05",
                                              .label = " Mise de côté ",
                                              .categoryId = "virement-interne",
                                              .type = c.type,
                                              .amount = Cents{5000},
                                              .recurringOperationId = "r"},
                                             changes.context);
    ASSERT_EQ(next.operations.size(), 2u);
    const Operation& sending = *next.operations[0];
    const Operation& receiving = *next.operations[1];
    // Names are compared as an ordered list, so this fixes the order of the stored members as well
    // as their presence.
    EXPECT_EQ(memberNames(sending.json),
              (std::vector<std::string>{"id", "accountId", "date", "label", "categoryId", "type",
                                        "amount", "checked", "recurringOperationId", "createdAt",
                                        "updatedAt", "destinationAccountId"}));
    EXPECT_EQ(sending.accountId, "courant");
    EXPECT_EQ(sending.label, "Mise de côté");
    EXPECT_EQ(sending.type, c.type);
    EXPECT_EQ(sending.destinationAccountId, "livret");
    // The receiving side has no destinationAccountId or recurringOperationId, but does have
    // preserveLabelCase for its generated label.
    EXPECT_EQ(memberNames(receiving.json),
              (std::vector<std::string>{"id", "accountId", "date", "label", "categoryId", "type",
                                        "amount", "checked", "createdAt", "updatedAt",
                                        "preserveLabelCase"}));
    EXPECT_EQ(receiving.accountId, "livret");
    EXPECT_EQ(receiving.label, c.receivingLabel);
    EXPECT_EQ(operationTypeName(receiving.type), c.receivingType);
    EXPECT_TRUE(receiving.preserveLabelCase);
    // Both sides hold the same positive amount; the direction is carried by the type alone.
    for (const Operation* side : {&sending, &receiving}) {
      EXPECT_EQ(side->amount, Cents{5000});
      EXPECT_FALSE(side->checked);
      EXPECT_EQ(side->categoryId, "virement-interne");
      EXPECT_EQ(side->date, "2025-03-05");
    }
    EXPECT_NE(sending.id, receiving.id);
  }
}

TEST(InternalTransfer, RefusesRequestsThatBreakARule) {
  // A request that passes all the rules. Each case below changes one field of it, so a refusal can
  // be traced to a single rule.
  const TransferRequest valid{.accountId = "courant",
                              .destinationAccountId = "livret",
                              .date = "2025-03-05",
                              .label = "x",
                              .categoryId = "virement-interne",
                              .type = OperationType::Expense,
                              .amount = Cents{5000}};
  const struct {
    const char* name;
    void (*change)(TransferRequest&);
  } cases[] = {
      {"same account", [](TransferRequest& r) { r.destinationAccountId = "courant"; }},
      {"credit destination", [](TransferRequest& r) { r.destinationAccountId = "pret"; }},
      {"credit source", [](TransferRequest& r) { r.accountId = "pret"; }},
      {"missing destination", [](TransferRequest& r) { r.destinationAccountId = "gone"; }},
      {"missing source", [](TransferRequest& r) { r.accountId = "gone"; }},
      {"zero amount", [](TransferRequest& r) { r.amount = Cents{0}; }},
      {"empty date", [](TransferRequest& r) { r.date = ""; }},
      {"other category", [](TransferRequest& r) { r.categoryId = "courses"; }},
  };
  Changes changes;
  const AppData data = document(threeAccounts());
  // This must hold first: if the base request were refused too, the refusals below would prove
  // nothing.
  ASSERT_TRUE(buildInternalTransfer(data, valid, changes.context).has_value());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Work on a fresh copy, so that one case's change does not carry over into the next.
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
                                            .amount = Cents{5000}},
                                           changes.context);
  const Operation edited =
      patchOperation(*data.operations[1], {.amount = Cents{100}}, changes.context);
  const AppData next = upsertOperation(data, edited, changes.context);
  // The sending side keeps its record and its 5000 while the receiving side drops to 100: an edit
  // is not mirrored.
  EXPECT_EQ(next.operations[0], data.operations[0]);
  EXPECT_EQ(next.operations[1]->amount, Cents{100});
}

}  // namespace
}  // namespace calepa
