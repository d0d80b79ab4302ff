#pragma once

// Balances, computed on the spot from an account's opening balance and its
// operations; nothing here is stored. Only the account's `initialBalance` and
// the operations' `accountId`, `date`, `type` and `amount` count. Sums are
// exact and saturate at the limits of Cents rather than overflow.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/money.h"
#include "features/accounts/account.h"
#include "features/document/document.h"
#include "features/operations/operation.h"

namespace calepa {

// The running amount plus the operation's amount for an income, minus it
// otherwise.
Cents applyOperation(Cents running, const Operation& operation);
// The opening balance and the account's operations dated on or before `date`.
Cents balanceAt(const Account& account, const RecordList<Operation>& operations,
                std::string_view date);
// The opening balance and every operation of the account, whatever its date.
Cents finalBalance(const Account& account, const RecordList<Operation>& operations);

struct RunningBalance {
  std::shared_ptr<const Operation> operation;
  Cents balance = 0;  // after the operation
};
// The operations in list order (compareOperations), each with the amount after
// it, accumulating from `start`.
std::vector<RunningBalance> runningBalances(Cents start, const RecordList<Operation>& operations);
// From 0, the account's operations dated after `date`.
Cents upcomingTotal(const RecordList<Operation>& operations, std::string_view accountId,
                    std::string_view date);

// The balances of one account answered without scanning the document: its
// operations' dates in order with the running sums after each. Build one per
// account and document version (a scan of every operation); then balanceAt,
// finalBalance and upcomingTotal cost a binary search. Gives the same figures
// as the functions above while the sums stay within the range of Cents.
class AccountLedger {
 public:
  AccountLedger(const Account& account, const RecordList<Operation>& operations);

  Cents balanceAt(std::string_view date) const;
  Cents finalBalance() const;
  Cents upcomingTotal(std::string_view date) const;

 private:
  // The movement of the operations dated on or before the date.
  Cents movementUntil(std::string_view date) const;

  Cents initialBalance_ = 0;
  std::vector<std::string> dates_;  // sorted as text
  std::vector<Cents> sums_;         // movement after each date, from 0
};

}  // namespace calepa
