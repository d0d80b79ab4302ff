/*
 * Checks the money figures of an account: its balance on a date, the total still to come after it,
 * the final balance and the running balance row by row. The opening amount and the signed
 * operations of the account are added, with income positive and expense negative. The plain scans
 * serve as the reference, and the account's ledger and the one-pass calculation for several
 * accounts must agree with them.
 */
#include "features/operations/balances.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "features/operations/operations_list.h"
#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

constexpr std::string_view kToday = "2025-03-05";

TEST(Balances, CountOperationsFromTheirDateOnwards) {
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking", Cents{100000})};
  parts.operations = {
      operation("yesterday", "courant", "2025-03-04", "expense", Cents{4000}),
      operation("in-five-days", "courant", "2025-03-10", "income", Cents{150000}),
      operation("today", "courant", "2025-03-05", "expense", Cents{0}, {{"budgetId", Json("b")}}),
      operation("pointed-today", "courant", "2025-03-05", "income", Cents{1},
                {{"checked", Json(true)}}),
      operation("tomorrow", "courant", "2025-03-06", "expense", Cents{1}),
      operation("other-account", "livret", "2025-03-01", "income", Cents{777777}),
      // Budget line dated the last day of the month: forecast only.
      operation("line", "courant", "2025-03-31", "expense", Cents{20000},
                {{"budgetId", Json("b")}}),
  };
  const AppData data = document(parts);
  const Account& courant = *data.accounts[0];
  // The day itself counts, pointed or not: 100000 - 4000 - 0 + 1 = 96001.
  EXPECT_EQ(balanceAt(courant, data.operations, kToday), Cents{96001});
  // Tomorrow's expense and the later income join in: 96001 - 1 + 150000 = 246000. The budget line
  // of 20000 follows on the 31st and leaves 226000.
  EXPECT_EQ(balanceAt(courant, data.operations, "2025-03-30"), Cents{246000});
  EXPECT_EQ(balanceAt(courant, data.operations, "2025-03-31"), Cents{226000});
  EXPECT_EQ(finalBalance(courant, data.operations), Cents{226000});
  // What is to come starts strictly after the date: 150000 - 1 - 20000 = 129999. On the 31st
  // nothing is left.
  EXPECT_EQ(upcomingTotal(data.operations, "courant", kToday), Cents{129999});
  EXPECT_EQ(upcomingTotal(data.operations, "courant", "2025-03-31"), Cents{0});
  // Balance and upcoming total split the operations at the date with no gap or overlap, so their
  // sum is the final balance on any day, also before the first operation, between two and after
  // the last.
  for (std::string_view today : {std::string_view("2025-01-01"), kToday,
                                 std::string_view("2025-03-09"), std::string_view("2099-12-31")}) {
    EXPECT_EQ(finalBalance(courant, data.operations),
              balanceAt(courant, data.operations, today) +
                  upcomingTotal(data.operations, "courant", today));
  }
  // The account's ledger gives the same figures without scanning.
  const AccountOperations ledger(data, data.accounts[0]);
  // The dates include days that hold operations, where a look-up in sorted data could land on the
  // wrong side of equal dates.
  for (std::string_view day :
       {std::string_view("2025-01-01"), std::string_view("2025-03-04"), kToday,
        std::string_view("2025-03-31"), std::string_view("2099-12-31")}) {
    SCOPED_TRACE(day);
    EXPECT_EQ(ledger.balanceAt(day), balanceAt(courant, data.operations, day));
    EXPECT_EQ(ledger.upcomingTotal(day), upcomingTotal(data.operations, "courant", day));
  }
  EXPECT_EQ(ledger.finalBalance(), Cents{226000});
  // No operation: the opening balance on every date.
  const Account empty = Account::fromJson(account("vide", "Vide", "savings", Cents{-15050}));
  // The operations belong to other accounts, so only the negative opening balance remains.
  EXPECT_EQ(balanceAt(empty, data.operations, "1970-01-01"), Cents{-15050});
}

TEST(Balances, UpcomingTotalOfOpposedAmountsIsZero) {
  DocumentParts parts;
  // An expense and an income of equal size cancel out: the total is signed, not a sum of sizes.
  parts.operations = {operation("a", "c", "2025-04-01", "expense", Cents{5000}),
                      operation("b", "c", "2025-04-02", "income", Cents{5000})};
  EXPECT_EQ(upcomingTotal(document(parts).operations, "c", kToday), Cents{0});
}

TEST(Balances, RunningBalancesFollowTheListOrder) {
  DocumentParts parts;
  parts.operations = {operation("expense", "c", "2025-03-05", "expense", Cents{300}),
                      operation("earlier", "c", "2025-03-01", "expense", Cents{100}),
                      operation("income", "c", "2025-03-05", "income", Cents{1000})};
  // The stored order is not the order of the rows. The earlier date comes first, and on the same
  // day income precedes expense: 500 - 100 = 400, then + 1000 = 1400, then - 300 = 1100.
  const std::vector<RunningBalance> rows = runningBalances(Cents{500}, document(parts).operations);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].operation->id, "earlier");
  EXPECT_EQ(rows[0].balance, Cents{400});
  EXPECT_EQ(rows[1].operation->id, "income");
  EXPECT_EQ(rows[1].balance, Cents{1400});
  EXPECT_EQ(rows[2].operation->id, "expense");
  EXPECT_EQ(rows[2].balance, Cents{1100});
}

TEST(Balances, HugeStoredAmountsSaturateInsteadOfOverflowing) {
  DocumentParts parts;
  parts.accounts = {account("c", "C", "checking", Cents{0})};
  parts.operations = {operation("a", "c", "2025-03-01", "income", Cents{1}),
                      operation("b", "c", "2025-03-01", "income", Cents{1})};
  // Each amount fits a 64-bit integer, whose limit is about 9.22e18, but their sum of 1.84e19 does
  // not. The stored field is replaced after building, so the one-cent amounts above are only
  // placeholders.
  parts.operations[0] = parts.operations[0].with("amount", Json(9.2e18));
  parts.operations[1] = parts.operations[1].with("amount", Json(9.2e18));
  const AppData data = document(parts);
  EXPECT_EQ(finalBalance(*data.accounts[0], data.operations), std::numeric_limits<Cents>::max());
}

// The one-pass figures of every account equal the scans of each, also for
// two accounts sharing an id, dates of other lengths and an account without
// operations.
TEST(Balances, BalancesAtEqualTheScansOfEachAccount) {
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking", Cents{100000}),
                    account("livret", "Livret", "savings", Cents{500}),
                    account("courant", "Double", "checking", Cents{-300}),
                    account("vide", "Vide", "checking", Cents{42})};
  // Dates compare as text here: "2025-03-05T10" sorts after both "2025-03-05" and "2025-03-05T",
  // and "2025-3-1" sorts after every "2025-03" date because "3" is greater than "0". The last
  // operation names an account outside the list and must reach no figure.
  parts.operations = {
      operation("a", "courant", "2025-03-04", "expense", Cents{4000}),
      operation("b", "courant", "2025-03-10", "income", Cents{150000}),
      operation("c", "livret", "2025-03-05", "income", Cents{700}),
      operation("d", "livret", "2025-03-05T10", "expense", Cents{20}),
      operation("e", "livret", "2025-3-1", "expense", Cents{5}),
      operation("f", "ailleurs", "2025-03-01", "income", Cents{777777}),
  };
  const AppData data = document(parts);
  // These pointers borrow from the document, which has to outlive them.
  std::vector<const Account*> accounts;
  for (const auto& account : data.accounts) accounts.push_back(account.get());
  for (std::string_view date : {std::string_view("2025-01-01"), kToday,
                                std::string_view("2025-03-05T"), std::string_view("2099-12-31")}) {
    SCOPED_TRACE(date);
    const std::vector<AccountBalance> figures = balancesAt(accounts, data.operations, date);
    ASSERT_EQ(figures.size(), accounts.size());
    for (std::size_t i = 0; i < accounts.size(); ++i) {
      // Figures come in the order of the accounts, not by id. The two sharing an id each get its
      // operations on top of their own opening balance: at 2025-03-05 they stand at 96000 and
      // -4300.
      EXPECT_EQ(figures[i],
                (AccountBalance{balanceAt(*accounts[i], data.operations, date),
                                upcomingTotal(data.operations, accounts[i]->id, date)}));
    }
  }
}

}  // namespace
}  // namespace calepa
