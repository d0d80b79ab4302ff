/*
 * Lists the backups of the document in use and restores one by name. The view and the command both
 * go through the store: one asks it for the list, the other dispatches an action to it and answers
 * with the resulting revision. A restore that fails, by its status or by a file or storage
 * exception, gives the same failure answer.
 */
#include "host/routes_backups.h"

#include "features/document/document.h"
#include "features/settings/backups.h"
#include "host/route_helpers.h"
#include "host/view_route.h"
#include "storage/app_store.h"
#include "storage/backups.h"
#include "storage/result.h"

namespace calepa {
namespace {

ViewRoute backupsRoute() {
  return {.summary =
              "The backups of the linked file, or of the document kept by the program, "
              "newest first.",
          .params = {},
          .build = [](const ViewArgs&, const ViewScope& scope) {
            const AppStore::DocumentBackups listed = scope.context.store.listBackups();
            return backupsView(listed.backups, listed.fileName);
          }};
}

// A backup that is unknown or does not read is refused and changes nothing.
Json restoreBackup(const Json& body, RouteContext& context) {
  const std::string name = stringArgument(body, "name");
  // An empty name is a malformed request, so it throws before the store is touched, whereas a name
  // that cannot be restored gets a failure answer with a text key.
  if (name.empty()) throw BadRequest("name must name a backup");
  try {
    const ActionResult result = context.store.dispatch(RestoreBackupAction{name});
    // The store can refuse without throwing, so the status is checked as well as the exceptions
    // below. Without this check a refused restore would be answered as done.
    if (result.status != ActionStatus::Done)
      return failure("restoreFailed", "backups.restoreFailed");
    return done(result.revision);
  } catch (const CalepaFileError&) {
    return failure("restoreFailed", "backups.restoreFailed");
  } catch (const StorageError&) {
    return failure("restoreFailed", "backups.restoreFailed");
  }
}

}  // namespace

void addBackupRoutes(RouteTable& table) {
  table.views.emplace("backups", backupsRoute());
  table.commands.emplace("restoreBackup", restoreBackup);
}

}  // namespace calepa
