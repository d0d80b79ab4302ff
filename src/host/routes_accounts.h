#pragma once

// The routes of the accounts screen and of the operations: its views, the
// account commands, and the operation commands that the next screens (and the
// end-to-end tests) drive.

#include "host/router.h"

namespace calepa {

void addAccountRoutes(RouteTable& table);

}  // namespace calepa
