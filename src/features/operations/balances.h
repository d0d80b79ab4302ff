#pragma once

// Balances, computed on the spot from an account's opening balance and its
// operations; nothing here is stored. Only the account's `initialBalance` and
// the operations' `accountId`, `date`, `type` and `amount` count. Sums are
// exact and saturate at the limits of Cents rather than overflow. These scans
// are the reference: the one ledger of an account, sorted once per document
// version and advanced from the previous one, is AccountOperations
// (operations_list.h), which the tests hold to them. A screen that needs only
// the balance of every account at one date reads them in one pass with
// balancesAt, cheaper than sorting every account's operations.

#include <cstddef>
#include <functional>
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
  Cents balance = Cents{0};  // after the operation
};
// The operations in list order (compareOperations), each with the amount after
// it, accumulating from `start`.
std::vector<RunningBalance> runningBalances(Cents start, const RecordList<Operation>& operations);
// From 0, the account's operations dated after `date`.
Cents upcomingTotal(const RecordList<Operation>& operations, std::string_view accountId,
                    std::string_view date);

// balanceAt and upcomingTotal of several accounts at once, in one pass over
// the operations (what the accounts screen shows of every account).
struct AccountBalance {
  Cents balance = Cents{0};   // balanceAt(account, operations, date)
  Cents upcoming = Cents{0};  // upcomingTotal(operations, account.id, date)
  friend bool operator==(const AccountBalance&, const AccountBalance&) = default;
};
// `each`, when given, is called with the position of the account and every
// operation counted for it, in the same pass.
std::vector<AccountBalance> balancesAt(
    const std::vector<const Account*>& accounts, const RecordList<Operation>& operations,
    std::string_view date,
    const std::function<void(std::size_t account, const Operation& operation)>& each = {});

}  // namespace calepa
