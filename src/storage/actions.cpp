#include "storage/actions.h"

#include "core/overloaded.h"
#include "features/settings/settings.h"

namespace calepa {
namespace {

Transition ended(ActionStatus status) {
  Transition transition;
  transition.status = status;
  return transition;
}

// A file command that read or wrote nothing: cancelled, or failed with its error.
Transition fileEnded(const EffectResult& effect) {
  Transition transition = ended(effect.status);
  if (effect.status == ActionStatus::Failed)
    transition.fileError = effect.error.value_or(FileError::Failed);
  return transition;
}

Transition recorded(std::shared_ptr<const AppData> document, std::string label) {
  Transition transition;
  transition.document = std::move(document);
  transition.history = Transition::HistoryMove::Record;
  transition.label = std::move(label);
  return transition;
}

Transition stepped(const History::Entry* target, Transition::HistoryMove move) {
  if (target == nullptr) return ended(ActionStatus::Unchanged);
  Transition transition;
  transition.document = target->document;
  transition.history = move;
  return transition;
}

}  // namespace

Effect effectOf(const Action& action) {
  return std::visit(
      Overloaded{
          [](const OpenFileAction& open) -> Effect { return effect::ReadFile{open.path}; },
          [](const SaveFileAction& save) -> Effect {
            return effect::WriteFile{save.name, false};
          },
          [](const SaveFileAsAction& save) -> Effect {
            return effect::WriteFile{save.name, true};
          },
          [](const KeepInBrowserAction&) -> Effect { return effect::KeepLocally{}; },
          [](const RestoreBackupAction& restore) -> Effect {
            return effect::ReadBackup{restore.name};
          },
          [](const SetThemeAction& theme) -> Effect { return effect::StoreTheme{theme.mode}; },
          [](const DismissNoticeAction& notice) -> Effect {
            return effect::RemoveNotice{notice.kind};
          },
          [](const auto&) -> Effect { return effect::None{}; },
      },
      action);
}

bool isFileCommand(const Effect& effect) {
  return std::holds_alternative<effect::ReadFile>(effect) ||
         std::holds_alternative<effect::WriteFile>(effect) ||
         std::holds_alternative<effect::KeepLocally>(effect);
}

bool needsWritableStore(const Action& action) {
  return !std::holds_alternative<SetThemeAction>(action);
}

Transition reduce(const Action& action, const ActionFacts& facts) {
  const EffectResult& effect = facts.effect;
  return std::visit(Overloaded{
                        [&](const Command&) {
                          if (facts.command == nullptr || !facts.command->changed()) {
                            return ended(ActionStatus::Unchanged);
                          }
                          return recorded(facts.command->document, facts.command->label);
                        },
                        [&](const UndoAction&) {
                          return stepped(facts.history.undoTarget(), Transition::HistoryMove::Undo);
                        },
                        [&](const RedoAction&) {
                          return stepped(facts.history.redoTarget(), Transition::HistoryMove::Redo);
                        },
                        [&](const OpenFileAction&) {
                          if (effect.status != ActionStatus::Done || !effect.document)
                            return fileEnded(effect);
                          Transition transition;
                          transition.document = effect.document;
                          transition.history = Transition::HistoryMove::Forget;
                          transition.fresh = true;
                          // The document of the file that was linked is kept as it was last
                          // written, before the other file replaces it on screen. A document
                          // kept by the program alone is kept too, unless it holds nothing of
                          // the user's (the default document of a first start).
                          transition.keepBefore =
                              facts.linked || documentHasContent(facts.document);
                          return transition;
                        },
                        [&](const RestoreBackupAction&) {
                          if (effect.status != ActionStatus::Done || !effect.document) {
                            return ended(ActionStatus::Failed);
                          }
                          // Linked file or not, what the restore replaces is kept; the copy
                          // is taken only once the backup was found to read.
                          Transition transition = recorded(effect.document, effect.label);
                          transition.keepBefore = true;
                          return transition;
                        },
                        [&](const auto&) {
                          // The file writes, the theme and the notices change no document.
                          return fileEnded(effect);
                        },
                    },
                    action);
}

}  // namespace calepa
