#pragma once

// The routes of the loans: the credit screen, the credit calendar, and what
// the credit fields of the account dialog ask while they are typed.

#include "host/router.h"

namespace calepa {

void addCreditRoutes(RouteTable& table);

}  // namespace calepa
