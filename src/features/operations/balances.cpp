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

Cents upcomingTotal(const RecordList<Operation>& operations, std::string_view accountId,
                    std::string_view date) {
  return accumulate(0, operations, accountId, [date](std::string_view day) { return day > date; });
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

}  // namespace calepa
