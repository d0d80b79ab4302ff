#include "host/routes_backups.h"

#include "features/document/document.h"
#include "features/settings/backups.h"
#include "host/route_helpers.h"
#include "storage/app_store.h"
#include "storage/backups.h"
#include "storage/result.h"

namespace calepa {
namespace {

Json backupsView(std::string_view, RouteContext& context) {
  JsonArray rows;
  const AppStore::DocumentBackups listed = context.store.listBackups();
  {
    for (const BackupFacts& facts : listed.backups) {
      const BackupRow row = backupRow(facts);
      rows.emplace_back(JsonObject{
          {"name", row.name},
          {"date", row.date},
          {"time", row.time},
          {"operations", row.operations},
          {"size", row.size},
          {"readable", row.readable},
          {"before", row.kind == BackupKind::Before},
      });
    }
  }
  return Json(JsonObject{
      {"backups", Json(std::move(rows))},
      {"document", listed.fileName ? Json(*listed.fileName) : Json()},
      {"revision", revisionOf(context.store.revision())},
  });
}

// A backup that is unknown or does not read is refused and changes nothing.
Json restoreBackup(const Json& body, RouteContext& context) {
  const std::string name = stringArgument(body, "name");
  if (name.empty()) throw BadRequest("name must name a backup");
  try {
    const ActionResult result = context.store.dispatch(RestoreBackupAction{name});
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
  table.views.emplace("backups", backupsView);
  table.commands.emplace("restoreBackup", restoreBackup);
}

}  // namespace calepa
