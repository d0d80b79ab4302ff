// The session's history as a value: its limit, and a change taken back
// exactly.

#include "storage/history.h"

#include <gtest/gtest.h>

#include <memory>

#include "test_support.h"

namespace calepa {
namespace {

std::shared_ptr<const AppData> documentOf(std::size_t operations) {
  return std::make_shared<const AppData>(testing::documentWith(operations));
}

std::size_t operationsOf(const std::shared_ptr<const AppData>& document) {
  return document ? document->operations.size() : 0;
}

// A change whose save was kept nowhere is taken back: the history is as it
// was, with what redo could make again and, when the history was full, its
// oldest change.
TEST(History, AChangeTakenBackLeavesTheHistoryAsItWas) {
  struct Case {
    std::size_t changes;
    bool undoFirst;
  };
  for (const Case c : {Case{2, true}, Case{History::kLimit, false}}) {
    SCOPED_TRACE(c.changes);
    History history;
    for (std::size_t i = 0; i < c.changes; ++i) history.record(documentOf(i), "change");
    if (c.undoFirst) history.undo(documentOf(c.changes));
    const HistoryState state = history.state();
    const std::size_t undoable = history.undoCount();

    History::Recorded recorded = history.record(documentOf(42), "not kept");
    EXPECT_EQ(history.redoTarget(), nullptr);
    history.takeBack(std::move(recorded));

    EXPECT_EQ(history.state(), state);
    EXPECT_EQ(history.undoCount(), undoable);
    if (c.undoFirst) {
      EXPECT_EQ(operationsOf(history.redoTarget()->document), c.changes);
    }
    std::shared_ptr<const AppData> oldest;
    while (history.undoTarget() != nullptr) oldest = history.undo(documentOf(42));
    EXPECT_EQ(operationsOf(oldest), 0u) << "the oldest change is kept";
  }
}

TEST(History, KeepsTheNewestChangesUpToItsLimit) {
  History history;
  for (std::size_t i = 0; i < History::kLimit + 3; ++i) history.record(documentOf(i), "change");
  EXPECT_EQ(history.undoCount(), History::kLimit);
  std::shared_ptr<const AppData> oldest;
  while (history.undoTarget() != nullptr) oldest = history.undo(documentOf(0));
  EXPECT_EQ(operationsOf(oldest), 3u);
  EXPECT_EQ(history.state().redoLabel, "change");
}

}  // namespace
}  // namespace calepa
