// The host's own routes: the settings view, the theme, the file commands, and
// the history of the session's changes (undo, redo).

#include "core/texts.h"
#include "features/document/document.h"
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
#include "storage/app_store.h"
#include "storage/local_store.h"

namespace calepa {
namespace {

// Each notice of the storage card with its text, paths written out in full so
// that the user can find the file.
Json noticesView(const std::vector<StorageNotice>& notices) {
  JsonArray list;
  for (const StorageNotice& notice : notices) {
    std::string text;
    switch (notice.kind) {
      case StorageNoticeKind::UnsavedChangesLost:
        text = translate("settings.noticeUnsavedChanges");
        break;
      case StorageNoticeKind::FileNotFound:
        text = translate("settings.noticeFileNotFound", {{"path", notice.path}});
        break;
      case StorageNoticeKind::FileChangedElsewhere:
        text =
            translate("settings.noticeFileChanged", {{"path", notice.path}, {"copy", notice.copy}});
        break;
      case StorageNoticeKind::NewerCopyShown:
        text =
            translate("settings.noticeNewerCopy", {{"path", notice.path}, {"copy", notice.copy}});
        break;
      case StorageNoticeKind::ReadOnly:
        text = translate("settings.noticeReadOnly", {{"path", notice.path}});
        break;
      case StorageNoticeKind::LocalStoreFull:
        text = notice.copy.empty()
                   ? translate("settings.noticeLocalStoreFullNowhere", {{"path", notice.path}})
                   : translate("settings.noticeLocalStoreFull",
                               {{"path", notice.path}, {"copy", notice.copy}});
        break;
      case StorageNoticeKind::RescueCopyFound:
        text = translate("settings.noticeRescueCopy", {{"path", notice.path}});
        break;
      case StorageNoticeKind::GivenFileNotOpened:
        text = translate("settings.noticeGivenFileNotOpened", {{"path", notice.path}});
        break;
    }
    list.push_back(Json(JsonObject{{"kind", std::string(storageNoticeName(notice.kind))},
                                   {"text", std::move(text)}}));
  }
  return Json(std::move(list));
}

Json settingsView(std::string_view, RouteContext& context) {
  AppSnapshot snapshot = context.store.snapshot();
  return Json(JsonObject{
      {"fileName", optionalText(snapshot.fileName)},
      // Without a file the name field starts from the default name.
      {"fileNameStem", snapshot.fileName ? fileNameStem(*snapshot.fileName) : "Calepa"},
      {"linkedToFile", snapshot.linkedToFile},
      {"fileError",
       snapshot.fileError ? Json(std::string(fileErrorName(*snapshot.fileError))) : Json()},
      {"notices", noticesView(snapshot.notices)},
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
  context.store.dispatch(SetThemeAction{std::string(mode->asString())});
  return Json(JsonObject{{"themeMode", mode->asString()}});
}

Json fileOutcome(const ActionResult& result, RouteContext& context) {
  std::string_view name = result.status == ActionStatus::Cancelled ? "cancelled"
                          : result.status == ActionStatus::Failed  ? "failed"
                                                                   : "done";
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
  return fileOutcome(context.store.dispatch(OpenFileAction{}), context);
}

Json saveFile(const Json& body, RouteContext& context) {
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
  if (result.status != ActionStatus::Done) return done(result.revision, {{"changed", Json(false)}});
  return done(result.revision);
}

Json dismissNotice(const Json& body, RouteContext& context) {
  const std::optional<StorageNoticeKind> kind = storageNoticeKind(stringArgument(body, "kind"));
  if (!kind) throw BadRequest("kind must name a notice of the storage card");
  return actionAnswer(context.store.dispatch(DismissNoticeAction{*kind}));
}

// What the shell's undo and redo buttons show: whether each can act, and the
// tooltip naming the change it would undo or make again.
Json historyView(std::string_view, RouteContext& context) {
  const HistoryState history = context.store.history();
  return Json(JsonObject{
      {"undoText", undoText()},
      {"redoText", redoText()},
      {"canUndo", history.undoLabel.has_value()},
      {"canRedo", history.redoLabel.has_value()},
      {"undoTitle", undoTitle(history.undoLabel)},
      {"redoTitle", redoTitle(history.redoLabel)},
      {"revision", revisionOf(context.store.revision())},
  });
}

Json undo(const Json&, RouteContext& context) {
  return actionAnswer(context.store.dispatch(UndoAction{}));
}

Json redo(const Json&, RouteContext& context) {
  return actionAnswer(context.store.dispatch(RedoAction{}));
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
  table.commands.emplace("dismissNotice", dismissNotice);
  table.views.emplace("history", historyView);
  table.commands.emplace("undo", undo);
  table.commands.emplace("redo", redo);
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
