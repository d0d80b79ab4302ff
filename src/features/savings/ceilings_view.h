#pragma once

// The settings card of the savings ceilings, as the page draws it.

#include "core/json.h"
#include "features/savings/savings.h"

namespace calepa {

struct AppData;

// {"title", "lead", "products": [{"key", "label", "text"}] (the field texts:
// formatAmountField of the ceiling, "" without one), "dateLine" ("Actualisé le
// 15/03/2026." or the built-in values' date), "refreshText", "failedText"}.
Json ceilingsCardView(const SavingsCeilings& ceilings);
// The card of the document's ceilings, or of the built-in ones when the
// document holds none.
Json ceilingsCardView(const AppData& document);

}  // namespace calepa
