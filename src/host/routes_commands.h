#pragma once

// The one route of every document command: POST /api/commands/<name> decodes
// the body by the command's descriptor, runs the command through the store,
// and answers as the descriptor says.

#include "host/router.h"

namespace calepa {

void addDocumentCommandRoutes(RouteTable& table);

}  // namespace calepa
