/*
 * Builds the view from two optional labels: presence alone decides whether a button can act, so an
 * empty label still counts, and titles get the same optional.
 */
#include "features/history/history_view.h"

#include "features/commands/command.h"

namespace calepa {

Json historyView(const std::optional<std::string>& undoLabel,
                 const std::optional<std::string>& redoLabel) {
  return Json(JsonObject{
      {"undoText", undoText()},
      {"redoText", redoText()},
      {"canUndo", undoLabel.has_value()},
      {"canRedo", redoLabel.has_value()},
      {"undoTitle", undoTitle(undoLabel)},
      {"redoTitle", redoTitle(redoLabel)},
  });
}

}  // namespace calepa
