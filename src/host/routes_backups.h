#pragma once

// The routes of the settings screen's backups card: the list of backups and
// the restore of one.

#include "host/router.h"

namespace calepa {

void addBackupRoutes(RouteTable& table);

}  // namespace calepa
