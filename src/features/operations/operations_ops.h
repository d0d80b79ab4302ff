#pragma once

// The changes of the operation list: creating, editing, pointing, moving and
// deleting operations, internal transfers, and the one order in which
// operations are listed and accumulated.
//
// A change that can alter what a budget line must hold is followed by the
// reconciliation of the budget lines. Budgets depend on operations, not the
// reverse, so the changes here leave the lines as they are and the budgets
// feature makes the commands that reconcile after them (upsertOperation and
// the others in features/budgets/operation_changes.h).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/money.h"
#include "features/document/change.h"
#include "features/document/document.h"
#include "features/operations/operation.h"

namespace calepa {

// The member order of an operation written new.
inline constexpr std::array<std::string_view, 15> kOperationMemberOrder = {"id",
                                                                           "accountId",
                                                                           "date",
                                                                           "label",
                                                                           "categoryId",
                                                                           "type",
                                                                           "amount",
                                                                           "checked",
                                                                           "recurringOperationId",
                                                                           "budgetId",
                                                                           "createdAt",
                                                                           "updatedAt",
                                                                           "destinationAccountId",
                                                                           "preserveLabelCase",
                                                                           "bankReference"};

// The values of a new operation; the callers have validated them.
struct NewOperation {
  std::string accountId = {};
  std::string date = {};
  std::string label = {};  // trimmed when the operation is built
  std::optional<std::string> categoryId = {};
  OperationType type = OperationType::Expense;
  Cents amount = Cents{0};
  bool checked = false;
  std::optional<std::string> recurringOperationId = {};
  std::optional<std::string> budgetId = {};
};

// A new operation (not yet in the document), with a new id and both stamps now.
Operation newOperation(const NewOperation& values, const ChangeContext& context);

// The document with the operation in place of the one with the same id, or
// appended. Nothing when it is new and its account is a credit account, which
// takes no operation (an unknown account does not refuse it).
std::optional<AppData> withOperation(const AppData& document, const Operation& operation);

// The fields one inline edit changes; an empty date and an amount of 0 or less
// are dropped, as the list drops them.
struct OperationPatch {
  std::optional<std::string> date = {};
  std::optional<std::string> label = {};                      // stored as typed
  std::optional<std::optional<std::string>> categoryId = {};  // nullopt inside: no category
  std::optional<Cents> amount = {};
  std::optional<bool> checked = {};
};

// The operation with the patch applied and updatedAt now. The caller stores it
// with upsertOperation.
Operation patchOperation(const Operation& operation, const OperationPatch& patch,
                         const ChangeContext& context);

// The document without the listed operations. Never removes another
// operation, not even the other side of a transfer.
AppData withoutOperations(const AppData& document, const std::vector<std::string>& ids);
// Points the listed operations that are not yet pointed; never unpoints.
AppData pointOperations(const AppData& document, const std::vector<std::string>& ids,
                        const ChangeContext& context);
// The document with the listed operations moved to the target account, each
// losing its budget and recurring links. Nothing when the target does not
// exist or is a credit account, or when no listed operation leaves another
// account.
std::optional<AppData> withOperationsMoved(const AppData& document,
                                           const std::vector<std::string>& ids,
                                           std::string_view targetAccountId,
                                           const ChangeContext& context);

// The input of an internal transfer. `type` is the direction on the sending
// account: expense when the funds leave it.
struct TransferRequest {
  std::string accountId = {};
  std::string destinationAccountId = {};
  std::string date = {};
  std::string label = {};
  std::string categoryId = {};  // must be the internal-transfer category
  OperationType type = OperationType::Expense;
  Cents amount = Cents{0};
  std::optional<std::string> recurringOperationId = {};
};

struct TransferPair {
  Operation sending;
  Operation receiving;
};

// The two operations of the transfer, or nothing when the request breaks a
// rule (wrong category, empty date, amount not above 0, a missing, identical
// or credit account).
std::optional<TransferPair> buildInternalTransfer(const AppData& document,
                                                  const TransferRequest& request,
                                                  const ChangeContext& context);
// The document with both sides appended, the sending side first.
AppData withTransfer(const AppData& document, TransferPair pair);
// "Virement reçu de Courant" for an expense on the sending side, "Virement
// émis vers Courant" for an income.
std::string transferCounterpartLabel(std::string_view sendingAccountName,
                                     OperationType sendingType);

// True when a comes before b in every list and running balance: earlier date,
// income before expense, pointed before unpointed, ordinary before budget
// line, earlier createdAt, smaller id.
bool compareOperations(const Operation& a, const Operation& b);
// A sorted copy; the document's list keeps its insertion order.
RecordList<Operation> sortOperations(const RecordList<Operation>& operations);

}  // namespace calepa
