#pragma once

// The account screen's view model: what it shows whatever the filters (the
// header with its balances, the tabs, the Détails lines) and the choices of
// its compose line, filter panel and dialogs.

#include <string_view>

#include "core/json.h"
#include "features/document/document.h"
#include "features/versions/document_version.h"

namespace calepa {

class AccountOperations;

// The shape of AccountScreenView in ui/src/screens/account/api.ts. An unknown
// account gives {"found": false} with null members; a credit account its name
// and bank only (its own screen shows the rest).
// `operations`, when given, holds the account's sorted operations on this
// document and spares the balances a scan of every operation.
Json accountScreenView(const AppData& document, std::string_view accountId, std::string_view today,
                       const AccountOperations* operations = nullptr);
// The same, with the version's ledger of the account.
Json accountScreenView(const DocumentVersion& version, std::string_view accountId,
                       std::string_view today);

}  // namespace calepa
