#pragma once

// The changes of the operation list as commands make them. An operation
// entered, edited, moved or deleted can change what a budget line must hold,
// so each of these changes is followed by the reconciliation of the budget
// lines. The changes themselves are the operations feature's
// (features/operations/operations_ops.h), which knows nothing of budgets.

#include <string>
#include <string_view>
#include <vector>

#include "features/document/change.h"
#include "features/document/document.h"
#include "features/operations/operation.h"
#include "features/operations/operations_ops.h"

namespace calepa {

// Replaces the operation with the same id where it stands, or appends it, then
// reconciles the budget lines. A new operation on a credit account is refused
// (the document comes back unchanged); one on an unknown account is not.
AppData upsertOperation(const AppData& document, const Operation& operation,
                        const ChangeContext& context);
// Removes the listed operations, then reconciles the budget lines. Never
// removes another operation, not even the other side of a transfer; no id
// leaves the document unchanged.
AppData deleteOperations(const AppData& document, const std::vector<std::string>& ids,
                         const ChangeContext& context);
// Moves the listed operations to the target account (refused for a credit
// account), then reconciles the budget lines. A moved operation loses its
// budget and recurring links. Unchanged when no listed operation moves.
AppData moveOperations(const AppData& document, const std::vector<std::string>& ids,
                       std::string_view targetAccountId, const ChangeContext& context);
// Appends both sides of the transfer (buildInternalTransfer), then reconciles
// the budget lines; unchanged for a request that breaks a rule.
AppData addInternalTransfer(const AppData& document, const TransferRequest& request,
                            const ChangeContext& context);

}  // namespace calepa
