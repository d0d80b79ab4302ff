/*
 * Follows an account from form values to the document and out of it again. createAccount and
 * applyAccountEdit turn form values into an Account whose members fit its type, and saveAccount
 * then puts that account into a new document. deleteAccount and setInitialBalance go straight from
 * one document to the next. The source document stays as it was, and a request that changes
 * nothing gives back the same document, which sameDocument checks. The time written into records
 * comes from the change context, so it can be compared with kNow.
 */
#include "features/accounts/accounts_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

// The count chooses between singular and plural, as with "Crédit" for 1 and "Crédits" for 2, but
// "Épargne" stays as it is for 2 accounts.
TEST(AccountTypes, LabelsAndGroupHeadings) {
  EXPECT_EQ(typeLabel(AccountType::Checking), "Compte courant");
  EXPECT_EQ(typeLabel(AccountType::Investment), "Placement financier");
  EXPECT_EQ(groupLabel(AccountType::Checking, 3), "Comptes courants");
  EXPECT_EQ(groupLabel(AccountType::Savings, 2), "Épargne");
  EXPECT_EQ(groupLabel(AccountType::Credit, 1), "Crédit");
  EXPECT_EQ(groupLabel(AccountType::Credit, 2), "Crédits");
}

TEST(DestinationGroups, AccountsThatAcceptTransfersByType) {
  // The investment account stands first in the document, yet its group must come second: groups
  // follow the order of the types, not that of the accounts.
  const AppData data = document(
      {.accounts = {account("p1", "Placement", "investment"), account("c1", "Courant", "checking"),
                    account("l1", "Prêt", "credit"), account("c2", "Joint", "checking")}});
  const std::vector<AccountGroup> groups = destinationGroups(data.accounts, "c1");
  // From four accounts, c1 is left out as the source and l1 as a credit account. That leaves c2
  // and p1 in two groups, and no empty group appears for savings.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].label, "Comptes courants");
  ASSERT_EQ(groups[0].accounts.size(), 1u);
  EXPECT_EQ(groups[0].accounts[0]->id, "c2");
  EXPECT_EQ(groups[1].label, "Placement financier");
  EXPECT_TRUE(isEligibleDestination(data.accounts, "c1", "p1"));
  EXPECT_FALSE(isEligibleDestination(data.accounts, "c1", "c1"));
  EXPECT_FALSE(isEligibleDestination(data.accounts, "c1", "l1"));
  // An id that belongs to no account is refused like an unsuitable one.
  EXPECT_FALSE(isEligibleDestination(data.accounts, "c1", "gone"));
}

TEST(Iban, NormaliseAndMask) {
  // Ordinary and no-break spaces are both removed and letters become capitals, so the stored form
  // does not depend on how the number was typed or pasted.
  EXPECT_EQ(normaliseIban(" fr76 3000\u00a06000 0112 3456 7890 189 "),
            "FR7630006000011234567890189");
  EXPECT_EQ(normaliseIban("  "), "");
  EXPECT_EQ(maskIban(std::nullopt), "—");
  EXPECT_EQ(maskIban("FR7630006000011234567890189"), "•••• 0189");
  // Spaces are dropped before the last four characters are taken, so a grouped number gives the
  // same mask as a compact one.
  EXPECT_EQ(maskIban("FR76 3000 6000 0189"), "•••• 0189");
  // Without its spaces this is just four characters long. Nothing would be left to hide, so the
  // text is shown without dots.
  EXPECT_EQ(maskIban("1 2 3 4"), "1234");
  EXPECT_EQ(maskIban("AB"), "AB");
}

TEST(CreateAccount, WritesTheMembersOfItsType) {
  // Holds the context that gives the new accounts their id and time.
  Changes changes;
  const Account checking = createAccount({.name = "  Courant ",
                                          .bankId = "lcl",
                                          .accountType = AccountType::Checking,
                                          .initialBalance = Cents{-15050},
                                          .iban = "fr76 1234 5678"},
                                         changes.context);
  // The order of the names matters here as well as their presence. A checking account gets an iban
  // member but neither credit nor savings.
  EXPECT_EQ(
      memberNames(checking.json),
      (std::vector<std::string>{"id", "name", "bankId", "accountType", "iban", "initialBalance",
                                "includeInTotal", "createdAt", "updatedAt"}));
  EXPECT_EQ(checking.name, "Courant");
  EXPECT_EQ(checking.iban, "FR7612345678");
  EXPECT_EQ(checking.initialBalance, Cents{-15050});
  // The form values say nothing about the total, and a new account is included in it by default.
  EXPECT_TRUE(checking.includeInTotal);
  EXPECT_EQ(checking.createdAt, kNow);

  // The values carry an IBAN, a balance of 5000 and a savings record, none of which belongs on a
  // credit account.
  const Account loan =
      createAccount({.name = "Prêt",
                     .bankId = "cic",
                     .accountType = AccountType::Credit,
                     .initialBalance = Cents{5000},
                     .iban = "FR76",
                     .credit = parseJson(R"({"principal": 100, "contractNumber": " 12 "})"),
                     .savings = parseJson(R"({"contractType": "livretA"})")},
                    changes.context);
  // iban and savings are not written at all, whereas initialBalance stays as a member and is set
  // to 0.
  EXPECT_EQ(memberNames(loan.json),
            (std::vector<std::string>{"id", "name", "bankId", "accountType", "initialBalance",
                                      "credit", "includeInTotal", "createdAt", "updatedAt"}));
  EXPECT_EQ(loan.initialBalance, Cents{0});
  EXPECT_EQ(loan.credit->contractNumber, "12");

  // A contract number made of a single space is empty once trimmed, so no savings sub-record is
  // left to write.
  const Account savings = createAccount({.name = "Livret",
                                         .bankId = "lcl",
                                         .accountType = AccountType::Savings,
                                         .savings = parseJson(R"({"contractNumber": " "})")},
                                        changes.context);
  EXPECT_EQ(savings.savings, nullptr);  // nothing valid in it
}

TEST(ApplyAccountEdit, NormalisesByTheNewType) {
  // The stored account carries the members of several types at once, plus an unknown color, so
  // that each edit shows which of them the new type removes.
  const Account stored =
      Account::fromJson(account("a", "Courant", "checking", Cents{5000})
                            .with("iban", Json("FR7612345678"))
                            .with("credit", parseJson(R"({"principal": 1})"))
                            .with("savings", parseJson(R"({"contractType": "livretA"})"))
                            .with("color", Json("blue")));
  const struct {
    const char* name;
    AccountFormValues values;
    // An empty optional expects the account to have no IBAN, which differs from an empty text.
    std::optional<std::string_view> iban;
    Cents initialBalance = Cents{0};
    bool credit;
    bool savings;
  } cases[] = {
      {"checking keeps the typed IBAN",
       {.name = "C",
        .bankId = "lcl",
        .accountType = AccountType::Checking,
        .initialBalance = Cents{7},
        .iban = "fr00 1111"},
       "FR001111",
       Cents{7},
       false,
       false},
      {"checking without IBAN loses it",
       {.name = "C",
        .bankId = "lcl",
        .accountType = AccountType::Checking,
        .initialBalance = Cents{7}},
       std::nullopt,
       Cents{7},
       false,
       false},
      {"savings keeps the stored IBAN",
       {.name = "C",
        .bankId = "lcl",
        .accountType = AccountType::Savings,
        .initialBalance = Cents{7},
        .savings = parseJson(R"({"contractType": "ldds"})")},
       "FR7612345678",
       Cents{7},
       false,
       true},
      {"investment keeps the stored IBAN, drops savings",
       {.name = "C",
        .bankId = "lcl",
        .accountType = AccountType::Investment,
        .initialBalance = Cents{7},
        .savings = parseJson(R"({"contractType": "ldds"})")},
       "FR7612345678",
       Cents{7},
       false,
       false},
      {"credit loses IBAN and balance",
       {.name = "C",
        .bankId = "lcl",
        .accountType = AccountType::Credit,
        .initialBalance = Cents{7},
        .iban = "FR00",
        .credit = parseJson(R"({"principal": 2})")},
       std::nullopt,
       Cents{0},
       true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Changes changes;
    // Where the IBAN comes from depends on the new type. Checking takes it from the form, so
    // leaving it out removes it. Savings and investment have no IBAN in their form values and keep
    // the stored FR7612345678. Credit drops it even though the form says FR00, and turns the typed
    // balance of 7 into 0.
    const Account edited = applyAccountEdit(stored, c.values, changes.context);
    EXPECT_EQ(edited.id, "a");
    EXPECT_EQ(edited.iban, c.iban);
    EXPECT_EQ(edited.initialBalance, c.initialBalance);
    EXPECT_EQ(edited.credit.has_value(), c.credit);
    EXPECT_EQ(edited.savings != nullptr, c.savings);
    EXPECT_EQ(edited.updatedAt, kNow);
    // An edit renews updatedAt alone; the creation time comes from the stored account.
    EXPECT_EQ(edited.createdAt, kEarlier);
    // Members the program does not know must survive an edit to any of the types, or saving would
    // lose data.
    EXPECT_NE(edited.json.find("color"), nullptr);
  }
}

TEST(SaveAccount, ReplacesInPlaceOrAppends) {
  Changes changes;
  const AppData data =
      document({.accounts = {account("a", "A", "checking"), account("b", "B", "checking")}});
  // The name is changed in the JSON and the account read again from it, which keeps the typed
  // fields and the JSON in step.
  const Account renamed = Account::fromJson(data.accounts[0]->json.with("name", Json("Z")));
  const AppData saved = saveAccount(data, renamed, changes.context);
  EXPECT_EQ(saved.accounts[0]->name, "Z");
  EXPECT_EQ(saved.accounts[1], data.accounts[1]);
  const Account added = createAccount({.name = "C", .bankId = "lcl"}, changes.context);
  // The new account's id matches neither a nor b, so it is appended and the count goes from 2 to
  // 3.
  EXPECT_EQ(saveAccount(data, added, changes.context).accounts.size(), 3u);
  // Saving an account without a difference must not count as a change, so updatedAt is not renewed
  // either.
  EXPECT_TRUE(sameDocument(saveAccount(data, *data.accounts[0], changes.context), data));
}

TEST(DeleteAccount, RemovesWhatBelongsToItAndKeepsTransferSidesElsewhere) {
  Changes changes;
  DocumentParts parts;
  parts.accounts = {account("a", "A", "checking"), account("b", "B", "savings"),
                    account("loan", "Prêt", "credit")};
  // a1 belongs to the account to be deleted. b1 is the receiving side of that transfer and b2 is a
  // transfer towards a, but both belong to b.
  parts.operations = {
      operation("a1", "a", "2025-03-01", "expense", Cents{100},
                {{"destinationAccountId", Json("b")}}),
      operation("b1", "b", "2025-03-01", "income", Cents{100},
                {{"label", Json("Virement reçu de A")}, {"preserveLabelCase", Json(true)}}),
      operation("b2", "b", "2025-03-01", "expense", Cents{100},
                {{"destinationAccountId", Json("a")}})};
  // r1 belongs to a, while r2 belongs to b and merely names a as its destination.
  parts.recurringOperations = {
      parseJson(R"({"id": "r1", "accountId": "a"})"),
      parseJson(R"({"id": "r2", "accountId": "b", "destinationAccountId": "a"})")};
  parts.budgets = {budget("ba", "a", "courses", Cents{100}),
                   budget("bb", "b", "courses", Cents{100})};
  parts.monthAdditions = {parseJson(R"({"accountId": "a", "month": "2025-03"})"),
                          parseJson(R"({"accountId": "b", "month": "2025-03"})")};
  const AppData data = document(parts);
  const AppData next = deleteAccount(data, "a", changes.context);
  ASSERT_EQ(next.accounts.size(), 2u);
  EXPECT_EQ(next.accounts[0]->id, "b");
  // Ownership by accountId decides, not the destination. Removing b1 or b2 would change the
  // balance of an account that still exists.
  EXPECT_EQ(operationIds(next.operations), (std::vector<std::string>{"b1", "b2"}));
  ASSERT_EQ(next.recurringOperations.size(), 1u);
  EXPECT_EQ(next.recurringOperations[0]->id, "r2");
  ASSERT_EQ(next.budgets.size(), 1u);
  EXPECT_EQ(next.budgets[0]->id, "bb");
  ASSERT_EQ(next.monthAdditions.size(), 1u);
  EXPECT_EQ(next.monthAdditions[0]->accountId, "b");

  // Starts again from the full document, so two of its three accounts remain.
  const AppData withoutLoan = deleteAccount(data, "loan", changes.context);
  EXPECT_EQ(withoutLoan.accounts.size(), 2u);
  EXPECT_TRUE(sameDocument(deleteAccount(data, "gone", changes.context), data));
}

TEST(SetInitialBalance, ChangesOnlyAnAccountThatTakesOperations) {
  Changes changes;
  const AppData data = document(
      {.accounts = {account("a", "A", "checking", Cents{100}), account("loan", "Prêt", "credit")}});
  const AppData next = setInitialBalance(data, "a", Cents{-15050}, changes.context);
  EXPECT_EQ(next.accounts[0]->initialBalance, Cents{-15050});
  EXPECT_EQ(next.accounts[0]->updatedAt, kNow);
  // The balance is already 100, so neither it nor updatedAt is written.
  EXPECT_TRUE(sameDocument(setInitialBalance(data, "a", Cents{100}, changes.context), data));
  // A credit account takes no operations and therefore no initial balance, so the request is
  // ignored.
  EXPECT_TRUE(sameDocument(setInitialBalance(data, "loan", Cents{5}, changes.context), data));
  EXPECT_TRUE(sameDocument(setInitialBalance(data, "gone", Cents{5}, changes.context), data));
}

}  // namespace
}  // namespace calepa
