#pragma once

// The routes of the loans: the credit screen, the credit calendar, and what
// the credit fields of the account dialog ask while they are typed.

#include "core/json.h"
#include "features/credits/credit_form.h"
#include "host/router.h"

namespace calepa {

void addCreditRoutes(RouteTable& table);

// The credit fields of a saveAccount body: its "credit" member, an object of
// texts as typed; missing members count as empty texts.
CreditFormFields creditFieldsArgument(const Json& body);

}  // namespace calepa
