// The host's own routes: the settings view, the theme and the file commands.

#include "features/document/document.h"
#include "features/settings/settings.h"
#include "host/route_helpers.h"
#include "host/router.h"
#include "host/routes_accounts.h"
#include "host/routes_operations.h"
#include "storage/app_store.h"
#include "storage/local_store.h"

namespace calepa {
namespace {

Json settingsView(std::string_view, RouteContext& context) {
  AppSnapshot snapshot = context.store.snapshot();
  return Json(JsonObject{
      {"fileName", optionalText(snapshot.fileName)},
      // Without a file the name field starts from the default name.
      {"fileNameStem", snapshot.fileName ? fileNameStem(*snapshot.fileName) : "Calepa"},
      {"linkedToFile", snapshot.linkedToFile},
      {"fileError",
       snapshot.fileError ? Json(std::string(fileErrorName(*snapshot.fileError))) : Json()},
      {"documentHasContent", snapshot.data && documentHasContent(*snapshot.data)},
      {"themeMode", storedThemeMode(context.local)},
      {"revision", revisionOf(snapshot.revision)},
  });
}

Json setTheme(const Json& body, RouteContext& context) {
  const Json* mode = body.find("mode");
  if (mode == nullptr || !mode->isString() ||
      (mode->asString() != "light" && mode->asString() != "dark" && mode->asString() != "system")) {
    throw BadRequest("mode must be \"light\", \"dark\" or \"system\"");
  }
  context.local.set(kThemeKey, mode->asString());
  return Json(JsonObject{{"themeMode", mode->asString()}});
}

Json fileOutcome(FileCommandOutcome outcome, RouteContext& context) {
  std::string_view name = outcome == FileCommandOutcome::Done        ? "done"
                          : outcome == FileCommandOutcome::Cancelled ? "cancelled"
                                                                     : "failed";
  AppSnapshot snapshot = context.store.snapshot();
  return Json(JsonObject{
      {"ok", true},
      {"outcome", name},
      {"cancelled", outcome == FileCommandOutcome::Cancelled},
      {"fileName", optionalText(snapshot.fileName)},
      {"linkedToFile", snapshot.linkedToFile},
      {"fileError",
       snapshot.fileError ? Json(std::string(fileErrorName(*snapshot.fileError))) : Json()},
      {"revision", revisionOf(snapshot.revision)},
  });
}

Json openFile(const Json&, RouteContext& context) {
  return fileOutcome(context.store.openFile(), context);
}

Json saveFile(const Json& body, RouteContext& context) {
  std::string name = withFileExtension(stringArgument(body, "fileName"));
  return fileOutcome(context.store.saveFile(name), context);
}

Json saveFileAs(const Json& body, RouteContext& context) {
  std::string name = withFileExtension(stringArgument(body, "fileName"));
  return fileOutcome(context.store.saveFileAs(name), context);
}

Json keepInBrowser(const Json&, RouteContext& context) {
  return fileOutcome(context.store.keepInBrowser(), context);
}

}  // namespace

RouteTable hostRoutes() {
  RouteTable table;
  table.views.emplace("settings", settingsView);
  table.commands.emplace("setTheme", setTheme);
  table.commands.emplace("openFile", openFile);
  table.commands.emplace("saveFile", saveFile);
  table.commands.emplace("saveFileAs", saveFileAs);
  table.commands.emplace("keepInBrowser", keepInBrowser);
  addAccountRoutes(table);
  addOperationRoutes(table);
  return table;
}

}  // namespace calepa
