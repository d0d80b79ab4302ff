#pragma once

// The situation screen's view model: the household's incomes and expenses,
// its wealth and liabilities at a date (features/situation/wealth.h), the net
// worth, the debt ratio and the liquidity cushion, ready to draw.

#include <string>
#include <string_view>

#include "core/json.h"
#include "features/document/document.h"
#include "features/situation/wealth.h"
#include "features/versions/document_version.h"

namespace calepa {

// The situation screen; see SituationView in ui/src/screens/situation/api.ts.
Json situationView(const AppData& document, std::string_view today);
// The same for a version; the balances are read in one pass, as accountsView
// reads them.
Json situationView(const DocumentVersion& version, std::string_view today);

}  // namespace calepa
