#pragma once

#include "host/router.h"

namespace calepa {

// The savings ceilings: the settings card's view, a typed ceiling, the refresh.
void addSavingsRoutes(RouteTable& table);

}  // namespace calepa
