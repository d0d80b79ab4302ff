#pragma once

// The import of a bank statement (chooseStatement, previewStatement,
// importStatement, closeStatement) and the export of a list's operations
// (exportOperations).

#include "host/router.h"

namespace calepa {

void addStatementRoutes(RouteTable& table);

}  // namespace calepa
