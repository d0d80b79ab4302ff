#pragma once

// The routes of the account screen's Analyse tab (the month's analysis and a
// category's detail) and of the settings screen's Catégories card (its view
// and the category commands).

#include "host/router.h"

namespace calepa {

void addAnalysisRoutes(RouteTable& table);
void addCategoryRoutes(RouteTable& table);

}  // namespace calepa
