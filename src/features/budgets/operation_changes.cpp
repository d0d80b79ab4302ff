/*
 * Applies each operation-list change first and runs reconcileBudgetLines on its result, because a
 * pass made before the change would leave budget lines holding remainders worked out from the old
 * expenses.
 */
#include "features/budgets/operation_changes.h"

#include <optional>
#include <utility>

#include "features/budgets/reconcile.h"

namespace calepa {

AppData upsertOperation(const AppData& document, const Operation& operation,
                        const ChangeContext& context) {
  // An empty optional means there is no changed document, and the input then comes back without a
  // reconciliation pass.
  std::optional<AppData> next = withOperation(document, operation);
  return next ? reconcileBudgetLines(std::move(*next), context) : document;
}

AppData deleteOperations(const AppData& document, const std::vector<std::string>& ids,
                         const ChangeContext& context) {
  // With no ids the reconciliation is skipped too, so budget lines already out of step stay as
  // they are.
  if (ids.empty()) return document;
  return reconcileBudgetLines(withoutOperations(document, ids), context);
}

AppData moveOperations(const AppData& document, const std::vector<std::string>& ids,
                       std::string_view targetAccountId, const ChangeContext& context) {
  std::optional<AppData> next = withOperationsMoved(document, ids, targetAccountId, context);
  return next ? reconcileBudgetLines(std::move(*next), context) : document;
}

AppData addInternalTransfer(const AppData& document, const TransferRequest& request,
                            const ChangeContext& context) {
  std::optional<TransferPair> pair = buildInternalTransfer(document, request, context);
  if (!pair) return document;
  return reconcileBudgetLines(withTransfer(document, std::move(*pair)), context);
}

}  // namespace calepa
