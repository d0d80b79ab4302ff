/*
 * Gathers the settings screen's data from facts the caller supplies, without reading the store
 * itself. settingsView copies the plain facts, turns absent ones into null, and calls noticeText
 * for the wording of each notice. documentHasContent stands apart: settingsView does not call it,
 * but takes the flag already computed in its facts.
 */
#include "features/settings/settings.h"

#include <utility>

#include "core/texts.h"
#include "features/document/document.h"

namespace calepa {

bool documentHasContent(const AppData& document) {
  // Every stored element counts, as the lists' lengths do; categories,
  // ceilings and the household situation are the program's defaults or the
  // user's context and are replaced without asking.
  return !document.accounts.empty() || !document.operations.empty() ||
         !document.recurringOperations.empty() || !document.budgets.empty();
}

// Compares the kind by name, so a new kind needs a branch here and its text. Each branch passes
// only the values its text uses.
std::string noticeText(const NoticeFacts& notice) {
  const std::string_view kind = notice.kind;
  if (kind == "unsavedChangesLost") return translate("settings.noticeUnsavedChanges");
  if (kind == "fileNotFound") {
    return translate("settings.noticeFileNotFound", {{"path", notice.path}});
  }
  if (kind == "fileChangedElsewhere") {
    return translate("settings.noticeFileChanged", {{"path", notice.path}, {"copy", notice.copy}});
  }
  if (kind == "newerCopyShown") {
    return translate("settings.noticeNewerCopy", {{"path", notice.path}, {"copy", notice.copy}});
  }
  if (kind == "readOnly") return translate("settings.noticeReadOnly", {{"path", notice.path}});
  if (kind == "localStoreFull") {
    // An empty `copy` means there is no copy to name, so another sentence is used rather than one
    // with a blank in it.
    return notice.copy.empty()
               ? translate("settings.noticeLocalStoreFullNowhere", {{"path", notice.path}})
               : translate("settings.noticeLocalStoreFull",
                           {{"path", notice.path}, {"copy", notice.copy}});
  }
  if (kind == "rescueCopyFound") {
    return translate("settings.noticeRescueCopy", {{"path", notice.path}});
  }
  if (kind == "givenFileNotOpened") {
    return translate("settings.noticeGivenFileNotOpened", {{"path", notice.path}});
  }
  return {};
}

Json settingsView(const SettingsFacts& facts) {
  JsonArray notices;
  for (const NoticeFacts& notice : facts.notices) {
    // A notice of an unknown kind stays in the list with an empty text; it is not filtered out.
    notices.push_back(Json(JsonObject{{"kind", notice.kind}, {"text", noticeText(notice)}}));
  }
  // The file name is null without a file, but the stem always has a value.
  return Json(JsonObject{
      {"fileName", facts.fileName ? Json(*facts.fileName) : Json()},
      // Without a file the name field starts from the default name.
      {"fileNameStem",
       facts.fileName ? fileNameStem(*facts.fileName) : std::string(kDefaultFileNameStem)},
      {"linkedToFile", facts.linkedToFile},
      {"fileError", facts.fileError ? Json(*facts.fileError) : Json()},
      {"notices", Json(std::move(notices))},
      {"documentHasContent", facts.documentHasContent},
      {"themeMode", facts.themeMode},
  });
}

}  // namespace calepa
