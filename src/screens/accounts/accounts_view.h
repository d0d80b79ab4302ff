#pragma once

// The view models of the accounts screen and of the account dialog: every text
// and figure they show, computed from the document and today's date and ready
// to draw. Nothing here is stored.

#include <string>
#include <string_view>

#include "core/json.h"
#include "features/accounts/account.h"
#include "features/document/document.h"
#include "features/versions/document_version.h"

namespace calepa {

// The search text as the screen compares it: trimmed and in lower case
// (TextFold::LowerCase).
std::string searchQuery(std::string_view typed);

// True when the account passes the search (`query` from searchQuery): an empty
// query keeps every account; otherwise the query is contained in its name, its
// bank's name, its type label, its stored IBAN (not for investment accounts), its
// savings contract number or else its credit contract number. The labels of its
// operations are looked at by accountsView, which reads them all in one pass.
bool accountFieldsMatch(const Account& account, std::string_view query);

// The accounts screen:
// {
//   "hasAccounts": bool,            // the document has at least one account
//   "noMatch": bool,                // accounts exist but none passes the search
//   "sections": [{
//     "type": "checking"|"savings"|"investment"|"credit",
//     "heading": "Comptes courants (3)", "count": 3,
//     "creditCalendar": bool,       // the credit section carries the calendar button
//     "cards": [{
//       "id", "name", "numbers": ["n° •••• 1234", …], "bank": "LCL",
//       "figure": {"kind": "balance"|"plain", "text": "960,00 €", "negative": bool},
//       "upcoming": null | {"text": "+1 500,00 €", "negative": bool},
//       "progress": null | {"tone": "credit", "percent": 42, "label": "42 %"}
//     }]
//   }]
// }
// A credit with complete terms has the figure kind "plain": its capital due
// today, with the bar of the share of its months gone by.
// Sections come in type order, for the types with at least one account passing
// the search; cards in document order. Elements of the list that are not
// records are left out.
Json accountsView(const AppData& document, std::string_view today, std::string_view typedQuery);
// The same for a version. The balances of every account at today are read in
// one pass over the operations (balancesAt), which costs less than a ledger per
// account at first use; the versions carry no index of them.
Json accountsView(const DocumentVersion& version, std::string_view today,
                  std::string_view typedQuery);

// The account dialog, to add (`accountId` empty) or edit an account:
// {
//   "mode": "add"|"edit", "title",
//   "types": [{"value", "label"}],                  // the four types, in order
//   "banks": [{"id": "", "name": "Choisir une banque"}, {"id", "name"}, …],
//   "values": {"id", "name", "accountType", "bankId", "iban", "initialBalance",
//              "credit": {"contractNumber", "amount", "annualRate", "installments",
//                         "startDate", "insurance"}}
// }
// Banks are sorted by name in French collation, "Autre" last; a stored bank id
// the catalogue does not know is offered under its own name so that an edit
// keeps it. Gives a null Json when `accountId` names no account.
Json accountDialogView(const AppData& document, std::string_view accountId);
Json accountDialogView(const DocumentVersion& version, std::string_view accountId);

}  // namespace calepa
