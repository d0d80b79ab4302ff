#pragma once

// The routes of a current account's Budgets tab: its view, the recurring and
// budget dialogs, and the commands of the month plan.

#include "host/router.h"

namespace calepa {

void addBudgetRoutes(RouteTable& table);

}  // namespace calepa
