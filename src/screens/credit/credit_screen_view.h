#pragma once

// The credit screen with its facts and amortisation table. Every figure is
// computed from the account's terms and today's date; the card's figure and
// bar are in screens/shared/loan_card.h.

#include <optional>
#include <string_view>

#include "core/json.h"
#include "core/money.h"
#include "features/accounts/account.h"
#include "features/credits/credit.h"
#include "features/document/document.h"
#include "features/versions/document_version.h"
#include "screens/shared/loan_card.h"

namespace calepa {

// The credit screen (shape in ui/src/screens/credit/api.ts):
// {
//   "found": bool,
//   "account": null | {"id", "name", "subtitle": "LA-778 — LCL"},
//   "complete": bool,              // false: the terms must be filled in
//   "facts": [{"key": "amount"|"annualRate"|"startDate"|"endDate"|"monthly",
//              "label": "Montant", "value": "10 000,00 €"}],
//   "progress": null | {"tone", "percent", "label"},
//   "schedule": null | {
//     "rows": [{"installment": 0, "date": "31/01/2024", "interest", "amortization",
//               "insurance", "remaining", "total", "past": bool}],
//     "totals": {"interest", "amortization", "insurance", "total"}
//   }
// }
// Amounts are written by formatAmount, dates by formatShortDate; a row is past
// when its date is before today. An unknown id gives "found": false.
Json creditScreenView(const AppData& document, std::string_view accountId, std::string_view today);
Json creditScreenView(const DocumentVersion& version, std::string_view accountId,
                      std::string_view today);

}  // namespace calepa
