#pragma once

// The Budgets tab of a current account: its recurring operations and budgets
// with the spending of a month, the totals of its plan, and the addition of
// the plan to a month; and the recurring and budget dialogs.

#include <string_view>

#include "core/json.h"
#include "features/document/document.h"
#include "features/versions/document_version.h"

namespace calepa {

// The shape of BudgetsTabView in ui/src/screens/account/budgets/api.ts. An
// unknown account, or one that is not a current account, gives
// {"found": false} and nothing else. `spendingMonth` is the month of the
// budgets' spending column, `addMonth` the month the plan is added to (both
// YYYY-MM); `today` is YYYY-MM-DD.
Json budgetsTabView(const AppData& document, std::string_view accountId, std::string_view today,
                    std::string_view spendingMonth, std::string_view addMonth);
// The same, reading the account's operations of the two months from the
// version's ledger of the account instead of every operation of the document.
Json budgetsTabView(const DocumentVersion& version, std::string_view accountId,
                    std::string_view today, std::string_view spendingMonth,
                    std::string_view addMonth);

// The recurring dialog of the current account: adding (`recurringId` empty)
// or editing that recurring operation of the account. Null when the account
// is not a current account or the record is not the account's.
Json recurringDialogView(const AppData& document, std::string_view accountId,
                         std::string_view recurringId);
Json recurringDialogView(const DocumentVersion& version, std::string_view accountId,
                         std::string_view recurringId);

// The budget dialog, as above.
Json budgetDialogView(const AppData& document, std::string_view accountId,
                      std::string_view budgetId);
Json budgetDialogView(const DocumentVersion& version, std::string_view accountId,
                      std::string_view budgetId);

}  // namespace calepa
