#pragma once

// What the screens show of a loan: the credit card's figure and bar on the
// accounts screen, and the credit screen with its facts and amortisation
// table. Every figure is computed from the account's terms and today's date.

#include <optional>
#include <string_view>

#include "core/json.h"
#include "core/money.h"
#include "features/accounts/account.h"
#include "features/credits/credit.h"
#include "features/document/document.h"

namespace calepa {

// The account's `credit` sub-record when present and complete, else nothing.
std::optional<CreditTerms> creditTermsOf(const Account& account);

// A progress bar: {"tone": "credit"|"savings", "percent": 42, "label": "42 %"},
// the share clamped to 0 to 1 and shown as a whole percentage.
Json progressView(double share, std::string_view tone);

// The figure of a credit card: the capital due today and the share of the
// loan's months gone by (not clamped).
struct CreditCardFigure {
  Cents remaining = 0;
  double elapsed = 0.0;
};
// Nothing for an account that is not a credit with complete terms whose
// schedule can be built: such a card shows its plain balance and no bar.
std::optional<CreditCardFigure> creditCardFigure(const Account& account, std::string_view today);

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

}  // namespace calepa
