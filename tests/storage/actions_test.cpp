// The rules of the store's actions, decided without files: what each action
// makes current, what it does to the history, when the replaced document is
// kept, and what a failed file step leaves.

#include "storage/actions.h"

#include <gtest/gtest.h>

#include "features/document/document.h"
#include "storage/history.h"
#include "test_support.h"

namespace calepa {
namespace {

using Move = Transition::HistoryMove;

// The number of operations serves as the identity of a document in these tests: 1, 2, 3 and 7 tell
// apart the undone, current, redone and read ones.
std::shared_ptr<const AppData> documentOf(std::size_t operations) {
  return std::make_shared<const AppData>(testing::documentWith(operations));
}

// A null pointer gives 0, a count that no expected result in the table uses.
std::size_t operationsOf(const std::shared_ptr<const AppData>& document) {
  return document ? document->operations.size() : 0;
}

// The label is filled in for each kind of outcome, because a recorded change is later required to
// carry one.
CommandOutcome outcomeOf(CommandOutcome::Kind kind, std::shared_ptr<const AppData> document) {
  CommandOutcome outcome;
  outcome.kind = kind;
  outcome.document = std::move(document);
  outcome.label = "ajout du compte Courant";
  return outcome;
}

// Stands in for what a file step reports, so reduce can be tested without touching a file. The
// defaults describe a step that returned no document, no error and no label.
EffectResult found(ActionStatus status, std::optional<FileError> error = std::nullopt,
                   std::shared_ptr<const AppData> document = nullptr, std::string label = {}) {
  return EffectResult{status, error, std::move(document), std::move(label)};
}

// Two separate questions are asked of each action: whether its effect is a file command, and
// whether the action needs a writable store. The table shows that neither answer follows from the
// other: undo needs a writable store but is no file command.
TEST(ActionEffects, FileCommandsAloneStartWithTheFileCommandSteps) {
  struct Case {
    const char* name;
    Action action;
    bool fileCommand;
    bool writable;
  };
  const Case cases[] = {
      {"command", Command{DeleteOperationsCommand{{"x"}}}, false, true},
      {"undo", UndoAction{}, false, true},
      {"redo", RedoAction{}, false, true},
      {"open", OpenFileAction{}, true, true},
      {"save", SaveFileAction{"Comptes.calepa"}, true, true},
      {"save as", SaveFileAsAction{"Comptes.calepa"}, true, true},
      {"keep in browser", KeepInBrowserAction{}, true, true},
      // A restore keeps the file as it is: the notices and the file error stay.
      {"restore", RestoreBackupAction{"a.calepa"}, false, true},
      // The theme is the one thing a read-only store still keeps.
      {"theme", SetThemeAction{"dark"}, false, false},
      {"notice", DismissNoticeAction{StorageNoticeKind::FileNotFound}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isFileCommand(effectOf(c.action)), c.fileCommand);
    EXPECT_EQ(needsWritableStore(c.action), c.writable);
  }
  const Effect saveAs = effectOf(SaveFileAsAction{"Comptes.calepa"});
  // An ASSERT, because std::get on the next line throws when the variant holds another effect.
  ASSERT_TRUE(std::holds_alternative<effect::WriteFile>(saveAs));
  // Save and save as share one effect type and differ in this flag alone, so swapping it would
  // turn one into the other.
  EXPECT_TRUE(std::get<effect::WriteFile>(saveAs).choose);
  EXPECT_FALSE(std::get<effect::WriteFile>(effectOf(SaveFileAction{"x"})).choose);
  EXPECT_EQ(std::get<effect::ReadFile>(effectOf(OpenFileAction{"/a/b.calepa"})).path,
            "/a/b.calepa");
}

// Every action against the same state: a document of 2 operations, linked
// or not, with one change to undo and one to redo.
TEST(ActionRules, WhatEachActionMakesOfTheStore) {
  struct Case {
    Case(const char* name, Action action) : name(name), action(std::move(action)) {}
    // The setters use the comma operator: the assignment runs first, then *this is returned. That
    // lets a case be written as one chain, and the finished chain is copied into the table before
    // its temporary ends.
    Case& given(EffectResult found) { return effect = std::move(found), *this; }
    Case& applied(CommandOutcome outcome) { return command = std::move(outcome), *this; }
    Case& whenLinked() { return linked = true, *this; }
    Case& ends(ActionStatus ended) { return status = ended, *this; }
    Case& moves(Move move) { return history = move, *this; }
    Case& makesCurrent(std::size_t operations) { return current = operations, *this; }
    Case& keepsBefore() { return keepBefore = true, *this; }
    Case& carriesNothing() { return fresh = true, *this; }
    Case& shows(FileError error) { return fileError = error, *this; }

    const char* name;
    Action action;
    EffectResult effect;
    bool linked = false;
    // Stays empty for actions that are not commands; reduce then receives a null pointer instead
    // of an outcome.
    std::optional<CommandOutcome> command;
    // expected
    ActionStatus status = ActionStatus::Done;
    Move history = Move::None;
    std::size_t current = 2;  // the operations of what is current afterwards
    bool keepBefore = false;
    // Set in the table only for an opened file. A restore also brings in a whole document, but it
    // is recorded as a change that can be undone, so it must not be marked fresh.
    bool fresh = false;
    std::optional<FileError> fileError;
  };
  // Seven operations, a count found nowhere else in the state, so a result of 7 can only be the
  // document that was read.
  const std::shared_ptr<const AppData> read = documentOf(7);
  const Command command = DeleteOperationsCommand{{"x"}};
  // Opening and restoring both keep the replaced document but treat the history differently:
  // opening forgets it, restoring adds to it. A cancelled or failed step must leave the history
  // and the current document alone, and only failures with a file error show one.
  const Case cases[] = {
      Case("a change is recorded", command)
          .applied(outcomeOf(CommandOutcome::Kind::Changed, documentOf(1)))
          .moves(Move::Record)
          .makesCurrent(1),
      Case("a command that changed nothing leaves the history", command)
          .applied(outcomeOf(CommandOutcome::Kind::Unchanged, nullptr))
          .ends(ActionStatus::Unchanged),
      Case("a refused command leaves the history", command)
          .applied(outcomeOf(CommandOutcome::Kind::Refused, nullptr))
          .ends(ActionStatus::Unchanged),
      Case("undo", UndoAction{}).moves(Move::Undo).makesCurrent(1),
      Case("redo", RedoAction{}).moves(Move::Redo).makesCurrent(3),
      Case("an opened file replaces the history and is kept apart", OpenFileAction{})
          .given(found(ActionStatus::Done, {}, read))
          .moves(Move::Forget)
          .makesCurrent(7)
          .keepsBefore()
          .carriesNothing(),
      Case("opening over a linked file keeps it first", OpenFileAction{})
          .given(found(ActionStatus::Done, {}, read))
          .whenLinked()
          .moves(Move::Forget)
          .makesCurrent(7)
          .keepsBefore()
          .carriesNothing(),
      Case("a cancelled open changes nothing", OpenFileAction{})
          .given(found(ActionStatus::Cancelled))
          .ends(ActionStatus::Cancelled),
      Case("a file that is no document keeps the history", OpenFileAction{})
          .given(found(ActionStatus::Failed, FileError::Invalid))
          .ends(ActionStatus::Failed)
          .shows(FileError::Invalid),
      Case("a file linked elsewhere keeps the history", OpenFileAction{})
          .given(found(ActionStatus::Failed, FileError::InUse))
          .ends(ActionStatus::Failed)
          .shows(FileError::InUse),
      Case("a save writes no history", SaveFileAction{"Comptes.calepa"})
          .given(found(ActionStatus::Done)),
      Case("a failed save keeps the history", SaveFileAsAction{"Comptes.calepa"})
          .given(found(ActionStatus::Failed, FileError::Failed))
          .ends(ActionStatus::Failed)
          .shows(FileError::Failed),
      Case("a failed keep in browser keeps the history", KeepInBrowserAction{})
          .given(found(ActionStatus::Failed, FileError::Failed))
          .ends(ActionStatus::Failed)
          .shows(FileError::Failed),
      Case("a restore is a change and keeps what it replaces", RestoreBackupAction{"a.calepa"})
          .given(found(ActionStatus::Done, {}, read, "restauration"))
          .moves(Move::Record)
          .makesCurrent(7)
          .keepsBefore(),
      Case("a restore without backups keeps nothing", RestoreBackupAction{"a.calepa"})
          .given(found(ActionStatus::Failed))
          .ends(ActionStatus::Failed),
      Case("the theme", SetThemeAction{"dark"}),
      Case("a notice already gone", DismissNoticeAction{StorageNoticeKind::FileNotFound})
          .given(found(ActionStatus::Unchanged))
          .ends(ActionStatus::Unchanged),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case so that no case depends on another. Two changes are recorded, each
    // with the document it replaced (1, then 2); undoing from 3 then makes 2 current, leaving 1 to
    // undo to and 3 to redo.
    History history;
    history.record(documentOf(1), "ajout de l’opération A");
    history.record(documentOf(2), "ajout de l’opération B");
    history.undo(documentOf(3));
    const std::shared_ptr<const AppData> document = documentOf(2);
    ActionFacts facts{history, *document, c.linked, c.command ? &*c.command : nullptr, c.effect};
    // The transition only describes what should happen: which history move, which document,
    // whether to keep the old one. The test reads that description and does not carry out the
    // move.
    const Transition transition = reduce(c.action, facts);
    EXPECT_EQ(transition.status, c.status);
    EXPECT_EQ(transition.history, c.history);
    // A null document means that the current one stays, which is why it is read as 2 here.
    EXPECT_EQ(transition.document ? operationsOf(transition.document) : 2u, c.current);
    EXPECT_EQ(transition.keepBefore, c.keepBefore);
    EXPECT_EQ(transition.fresh, c.fresh);
    EXPECT_EQ(transition.fileError, c.fileError);
    // A stricter check than the count above, which would also accept a new document that happened
    // to have 2 operations.
    if (transition.fileError || c.status != ActionStatus::Done) {
      EXPECT_EQ(transition.document, nullptr) << "a failed or empty action makes nothing current";
    }
    // A recorded change needs a text to be named by. For a command it comes from the outcome, for
    // a restore from the effect result.
    if (c.history == Move::Record) {
      EXPECT_FALSE(transition.label.empty());
    }
  }
}

// The default document of a first start holds nothing of the user's: opening
// a file over it keeps no copy of it; any record makes it worth a copy.
TEST(ActionRules, OpeningOverTheDocumentWithoutAFileKeepsItWhenItHoldsRecords) {
  History history;
  // The same opened document serves both calls, so the difference can only come from the document
  // being replaced: none kept for 0 operations, one kept for a single operation.
  const EffectResult opened = found(ActionStatus::Done, {}, documentOf(4));
  const AppData empty = testing::documentWith(0);
  EXPECT_FALSE(reduce(OpenFileAction{}, {history, empty, false, nullptr, opened}).keepBefore);
  const AppData held = testing::documentWith(1);
  EXPECT_TRUE(reduce(OpenFileAction{}, {history, held, false, nullptr, opened}).keepBefore);
}

// The history is empty in both directions, so undo and redo must report Unchanged and give no
// history move, instead of asking for a step that does not exist.
TEST(ActionRules, NothingToUndoOrRedoIsNoChange) {
  History history;
  const AppData document = testing::documentWith(2);
  // Both elements are wrapped in Action because a braced list in a range-for needs a single
  // element type.
  for (const Action& action : {Action{UndoAction{}}, Action{RedoAction{}}}) {
    const Transition transition = reduce(action, {history, document, false, nullptr, {}});
    EXPECT_EQ(transition.status, ActionStatus::Unchanged);
    EXPECT_EQ(transition.document, nullptr);
    EXPECT_EQ(transition.history, Move::None);
  }
}

}  // namespace
}  // namespace calepa
