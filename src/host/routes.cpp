// The host's own routes: the settings view, the theme, the file commands, and
// the history of the session's changes (undo, redo).

#include "core/texts.h"
#include "features/document/document.h"
#include "features/history/history_view.h"
#include "features/settings/settings.h"
#include "host/route_helpers.h"
#include "host/router.h"
#include "host/routes_accounts.h"
#include "host/routes_analysis.h"
#include "host/routes_backups.h"
#include "host/routes_budgets.h"
#include "host/routes_commands.h"
#include "host/routes_credits.h"
#include "host/routes_operations.h"
#include "host/routes_savings.h"
#include "host/routes_situation.h"
#include "host/routes_statements.h"
#include "host/view_route.h"
#include "storage/app_store.h"
#include "storage/local_store.h"

namespace calepa {
namespace {

ViewRoute settingsRoute() {
  return {.summary =
              "The file the document is linked to, its errors, the storage card's notices "
              "and the theme.",
          .params = {},
          .build = [](const ViewArgs&, const ViewScope& scope) {
            // The file's name, its error and the notices all come from this one snapshot, so they
            // agree with one another. Reading it through the scope also lets the router label the
            // model with the snapshot's revision if the model has none. The theme is read apart,
            // from the local store.
            const AppSnapshot& snapshot = scope.snapshot();
            SettingsFacts facts;
            facts.fileName = snapshot.fileName;
            facts.linkedToFile = snapshot.linkedToFile;
            if (snapshot.fileError)
              facts.fileError = std::string(fileErrorName(*snapshot.fileError));
            for (const StorageNotice& notice : snapshot.notices) {
              facts.notices.push_back(
                  {std::string(storageNoticeName(notice.kind)), notice.path, notice.copy});
            }
            // The snapshot may hold no document; that is tested first and counts as having no
            // content.
            facts.documentHasContent = snapshot.data && documentHasContent(*snapshot.data);
            facts.themeMode = storedThemeMode(scope.context.local);
            return settingsView(facts);
          }};
}

Json setTheme(const Json& body, RouteContext& context) {
  const Json* mode = body.find("mode");
  // These must stay the values storedThemeMode accepts: a mode allowed here but unknown there
  // would be read back as "system".
  if (mode == nullptr || !mode->isString() ||
      (mode->asString() != "light" && mode->asString() != "dark" && mode->asString() != "system")) {
    throw BadRequest("mode must be \"light\", \"dark\" or \"system\"");
  }
  context.store.dispatch(SetThemeAction{std::string(mode->asString())});
  // Repeats the mode that was asked for; the router adds "ok" and the revision.
  return Json(JsonObject{{"themeMode", mode->asString()}});
}

// "ok" is true even for a cancelled or failed action: it says that the command was understood, and
// the page learns the result from "outcome". Any status other than those two is reported as
// "done".
Json fileOutcome(const ActionResult& result, RouteContext& context) {
  std::string_view name = result.status == ActionStatus::Cancelled ? "cancelled"
                          : result.status == ActionStatus::Failed  ? "failed"
                                                                   : "done";
  // Taken after the action has run, so the name, link, error and revision describe one state, the
  // one the action left or a later one.
  AppSnapshot snapshot = context.store.snapshot();
  return Json(JsonObject{
      {"ok", true},
      {"outcome", name},
      {"cancelled", result.status == ActionStatus::Cancelled},
      {"fileName", optionalText(snapshot.fileName)},
      {"linkedToFile", snapshot.linkedToFile},
      {"fileError",
       snapshot.fileError ? Json(std::string(fileErrorName(*snapshot.fileError))) : Json()},
      {"revision", revisionOf(snapshot.revision)},
  });
}

Json openFile(const Json&, RouteContext& context) {
  // The dispatch is an argument of the call, so it has finished before fileOutcome takes its
  // snapshot. The other file commands rely on the same order.
  return fileOutcome(context.store.dispatch(OpenFileAction{}), context);
}

Json saveFile(const Json& body, RouteContext& context) {
  // The name is read before anything is dispatched, so one that is too long or not a string is
  // refused with nothing saved. A missing fileName is passed on as an empty text.
  std::string name = withFileExtension(stringArgument(body, "fileName"));
  return fileOutcome(context.store.dispatch(SaveFileAction{std::move(name)}), context);
}

Json saveFileAs(const Json& body, RouteContext& context) {
  std::string name = withFileExtension(stringArgument(body, "fileName"));
  return fileOutcome(context.store.dispatch(SaveFileAsAction{std::move(name)}), context);
}

Json keepInBrowser(const Json&, RouteContext& context) {
  return fileOutcome(context.store.dispatch(KeepInBrowserAction{}), context);
}

// An action that found nothing to do is no change: the revision stays.
Json actionAnswer(const ActionResult& result) {
  // Every status but Done is answered as unchanged, a failed one included. The revision is the one
  // in the action's own result, not a fresh reading that a later change could have moved.
  if (result.status != ActionStatus::Done) return done(result.revision, {{"changed", Json(false)}});
  return done(result.revision);
}

Json dismissNotice(const Json& body, RouteContext& context) {
  const std::optional<StorageNoticeKind> kind = storageNoticeKind(stringArgument(body, "kind"));
  // An unknown kind is a malformed request and gets a 400; "changed": false is kept for a known
  // kind whose action was not done.
  if (!kind) throw BadRequest("kind must name a notice of the storage card");
  return actionAnswer(context.store.dispatch(DismissNoticeAction{*kind}));
}

ViewRoute historyRoute() {
  return {.summary =
              "What the undo and redo buttons show: whether each can act, and the change "
              "it would undo or make again.",
          .params = {},
          .build = [](const ViewArgs&, const ViewScope& scope) {
            // Read straight from the store and not from the scope's snapshot. Unless the model
            // brings its own revision, the router therefore gives it the one read before the build
            // began.
            const HistoryState history = scope.context.store.history();
            return historyView(history.undoLabel, history.redoLabel);
          }};
}

Json undo(const Json&, RouteContext& context) {
  // The body is ignored. If the undo moves the revision, the router can send the views on screen
  // back in this same reply.
  return actionAnswer(context.store.dispatch(UndoAction{}));
}

Json redo(const Json&, RouteContext& context) {
  return actionAnswer(context.store.dispatch(RedoAction{}));
}

}  // namespace

RouteTable hostRoutes() {
  RouteTable table;
  // emplace keeps an entry that is already there, so when two routes are emplaced under one name
  // the first stays and the second is dropped without an error. Views and commands are separate
  // maps, so a name may appear once in each.
  table.views.emplace("settings", settingsRoute());
  table.commands.emplace("setTheme", setTheme);
  table.commands.emplace("openFile", openFile);
  table.commands.emplace("saveFile", saveFile);
  table.commands.emplace("saveFileAs", saveFileAs);
  table.commands.emplace("keepInBrowser", keepInBrowser);
  table.commands.emplace("dismissNotice", dismissNotice);
  table.views.emplace("history", historyRoute());
  table.commands.emplace("undo", undo);
  table.commands.emplace("redo", redo);
  // Each call adds its routes to this same table, after the host's own, so new names must differ
  // from those above.
  addAccountRoutes(table);
  addOperationRoutes(table);
  addCreditRoutes(table);
  addAnalysisRoutes(table);
  addCategoryRoutes(table);
  addBudgetRoutes(table);
  addSavingsRoutes(table);
  addSituationRoutes(table);
  addBackupRoutes(table);
  addStatementRoutes(table);
  // Every document command, from the features' descriptors.
  addDocumentCommandRoutes(table);
  return table;
}

}  // namespace calepa
