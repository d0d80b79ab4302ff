#pragma once

// Everything the page asks of the store, as values: the document commands and
// the actions around the document (undo, redo, the file actions, restoring a
// backup, the theme, the storage card's notices). Each action is turned into
// the file work it needs (an Effect, run by the app store at the storage edge)
// and, once that work is done, into a Transition: what becomes current and
// what the history does. Both steps are plain functions of values, tested
// without files; the app store's dispatch() applies them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "features/commands/command.h"
#include "storage/data_store.h"
#include "storage/history.h"

namespace calepa {

struct AppData;

struct UndoAction {};
struct RedoAction {};
// Opens a file through the open dialog, or the file at `path` without it (the
// file named on the command line).
struct OpenFileAction {
  std::optional<std::string> path;
};
// `name` is the file name to propose, already completed with its extension.
struct SaveFileAction {
  std::string name;
};
struct SaveFileAsAction {
  std::string name;
};
struct KeepInBrowserAction {};
// The backup of that name (as the backups view lists it) becomes current.
struct RestoreBackupAction {
  std::string name;
};
// "light", "dark" or "system", kept between runs.
struct SetThemeAction {
  std::string mode;
};
struct DismissNoticeAction {
  StorageNoticeKind kind = StorageNoticeKind::FileNotFound;
};

using Action =
    std::variant<Command, UndoAction, RedoAction, OpenFileAction, SaveFileAction, SaveFileAsAction,
                 KeepInBrowserAction, RestoreBackupAction, SetThemeAction, DismissNoticeAction>;

// The file work an action needs before its rule can be decided.
namespace effect {
struct None {};
// The open dialog (unless a path is given) and the reading of the file.
struct ReadFile {
  std::optional<std::string> path;
};
// The current document written to the linked file (or, with `choose` or
// without a linked file, to the file the save dialog gives).
struct WriteFile {
  std::string name;
  bool choose = false;
};
// The current document kept in the local store, and the file forgotten.
struct KeepLocally {};
struct ReadBackup {
  std::string name;
};
struct StoreTheme {
  std::string mode;
};
struct RemoveNotice {
  StorageNoticeKind kind = StorageNoticeKind::FileNotFound;
};
}  // namespace effect

using Effect = std::variant<effect::None, effect::ReadFile, effect::WriteFile, effect::KeepLocally,
                            effect::ReadBackup, effect::StoreTheme, effect::RemoveNotice>;

Effect effectOf(const Action& action);
// A file command (reading or writing the document's file) first lets the
// writer finish, clears the file error shown and dismisses the storage card's
// notices: the user is acting on what the card said.
bool isFileCommand(const Effect& effect);
// Whether the action is refused by a read-only store (all but the theme).
bool needsWritableStore(const Action& action);

// How an action ended.
enum class ActionStatus : std::uint8_t {
  Done,
  Unchanged,  // nothing to do, or a command that changed nothing or was refused
  Cancelled,  // the user closed the dialog
  Failed,     // the file work failed: the file error says why
};

// What the file work found.
struct EffectResult {
  ActionStatus status = ActionStatus::Done;
  std::optional<FileError> error;           // set when Failed
  std::shared_ptr<const AppData> document;  // the document read (a file or a backup)
  std::string label;                        // the history label of a restored backup
};

// What an action's rule reads: the state before it, and what its file work
// (or, for a document command, its application) gave.
struct ActionFacts {
  const History& history;
  const AppData& document;  // the current document
  bool linked = false;      // a file was linked before the action
  const CommandOutcome* command = nullptr;
  EffectResult effect;
};

// What an action makes of the store.
struct Transition {
  enum class HistoryMove : std::uint8_t {
    None,
    Record,  // `label` names the change; undo gives the replaced document back
    Undo,
    Redo,
    Forget,  // another document: the history of the replaced one goes
  };
  ActionStatus status = ActionStatus::Done;
  // The document that becomes current; null when it stays.
  std::shared_ptr<const AppData> document;
  HistoryMove history = HistoryMove::None;
  std::string label;
  // A backup of the replaced document is taken first.
  bool keepBefore = false;
  // Nothing derived from the replaced document is carried (another file).
  bool fresh = false;
  // Shown on the settings screen (the revision moves for it).
  std::optional<FileError> fileError;
};

Transition reduce(const Action& action, const ActionFacts& facts);

}  // namespace calepa
