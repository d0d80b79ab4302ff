#include "features/operations/balances.h"

#include <algorithm>
#include <string>

#include "features/operations/operations_ops.h"

namespace calepa {
namespace {

template <typename Counts>
Cents accumulate(Cents start, const RecordList<Operation>& operations, std::string_view accountId,
                 Counts counts) {
  Cents total = start;
  for (const auto& pointer : operations) {
    const Operation& operation = *pointer;
    if (operation.accountId == accountId && operation.isRecord() && counts(operation.date)) {
      total = applyOperation(total, operation);
    }
  }
  return total;
}

}  // namespace

Cents applyOperation(Cents running, const Operation& operation) {
  return operation.type == OperationType::Income ? addSaturating(running, operation.amount)
                                                 : subtractSaturating(running, operation.amount);
}

Cents balanceAt(const Account& account, const RecordList<Operation>& operations,
                std::string_view date) {
  return accumulate(account.initialBalance, operations, account.id,
                    [date](std::string_view day) { return day <= date; });
}

Cents finalBalance(const Account& account, const RecordList<Operation>& operations) {
  return accumulate(account.initialBalance, operations, account.id,
                    [](std::string_view) { return true; });
}

std::vector<RunningBalance> runningBalances(Cents start, const RecordList<Operation>& operations) {
  std::vector<RunningBalance> rows;
  rows.reserve(operations.size());
  Cents running = start;
  for (auto& operation : sortOperations(operations)) {
    running = applyOperation(running, *operation);
    rows.push_back({std::move(operation), running});
  }
  return rows;
}

AccountLedger::AccountLedger(const Account& account, const RecordList<Operation>& operations)
    : initialBalance_(account.initialBalance) {
  std::vector<const Operation*> own;
  for (const auto& operation : operations) {
    if (operation->accountId == account.id && operation->isRecord()) own.push_back(operation.get());
  }
  std::stable_sort(own.begin(), own.end(),
                   [](const Operation* a, const Operation* b) { return a->date < b->date; });
  dates_.reserve(own.size());
  sums_.reserve(own.size());
  Cents movement = 0;
  for (const Operation* operation : own) {
    movement = applyOperation(movement, *operation);
    dates_.emplace_back(operation->date);
    sums_.push_back(movement);
  }
}

Cents AccountLedger::movementUntil(std::string_view date) const {
  const auto after =
      std::upper_bound(dates_.begin(), dates_.end(), date,
                       [](std::string_view d, const std::string& day) { return d < day; });
  if (after == dates_.begin()) return 0;
  return sums_[static_cast<std::size_t>(after - dates_.begin()) - 1];
}

Cents AccountLedger::balanceAt(std::string_view date) const {
  return addSaturating(initialBalance_, movementUntil(date));
}

Cents AccountLedger::finalBalance() const {
  return addSaturating(initialBalance_, sums_.empty() ? 0 : sums_.back());
}

Cents AccountLedger::upcomingTotal(std::string_view date) const {
  return subtractSaturating(sums_.empty() ? 0 : sums_.back(), movementUntil(date));
}

Cents upcomingTotal(const RecordList<Operation>& operations, std::string_view accountId,
                    std::string_view date) {
  return accumulate(0, operations, accountId, [date](std::string_view day) { return day > date; });
}

}  // namespace calepa
