#pragma once

// What the credit fields of the account dialog show while they are typed.

#include <string_view>

#include "core/json.h"
#include "features/credits/credit_form.h"

namespace calepa {

// The "Mensualité" line while the terms are typed: { "text": "854,22 €" }, or
// { "text": null } while the terms do not give one (the line is hidden).
Json installmentView(const CreditFormFields& fields);
// { "text": the form a rate field takes when it loses the focus ("3,50"), or
// null when the text is not a rate }.
Json rateFieldView(std::string_view typed);

}  // namespace calepa
