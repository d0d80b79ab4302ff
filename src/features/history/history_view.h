#pragma once

// What the shell's undo and redo buttons show of the session's history.

#include <optional>
#include <string>

#include "core/json.h"

namespace calepa {

// { "undoText", "redoText", "canUndo", "canRedo", "undoTitle", "redoTitle" }:
// whether each button can act, and the tooltip naming the change it would
// undo or make again (the labels of the history's latest changes, if any).
Json historyView(const std::optional<std::string>& undoLabel,
                 const std::optional<std::string>& redoLabel);

}  // namespace calepa
