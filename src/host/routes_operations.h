#pragma once

// The views of the account screen: accountScreen, operationsList,
// operationsCalendar, labelSuggestions and suggestCategory.

#include "host/router.h"

namespace calepa {

void addOperationRoutes(RouteTable& table);

}  // namespace calepa
