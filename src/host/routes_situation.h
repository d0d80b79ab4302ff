#pragma once

// The routes of the household situation: its screen, the whole-euro amount
// fields, and the changes of incomes, expenses, wealth classes and properties.

#include "host/router.h"

namespace calepa {

void addSituationRoutes(RouteTable& table);

}  // namespace calepa
