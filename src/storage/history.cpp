/*
 * Two stacks hold shared document snapshots, and a step carries a label across while swapping its
 * snapshot for the current one. Recording empties the redo side and hands back what it dropped,
 * which takeBack() needs before the history changes again.
 */
#include "storage/history.h"

#include <utility>

namespace calepa {

History::Recorded History::record(std::shared_ptr<const AppData> before, std::string label) {
  Recorded recorded;
  undo_.push_back({std::move(before), std::move(label)});
  // With 500 entries held, the push makes 501, so the front one moves to the caller.
  if (undo_.size() > kLimit) {
    recorded.oldest = std::move(undo_.front());
    undo_.pop_front();
  }
  recorded.redo = std::exchange(redo_, {});
  return recorded;
}

void History::takeBack(Recorded recorded) {
  if (!undo_.empty()) undo_.pop_back();
  if (recorded.oldest) undo_.push_front(std::move(*recorded.oldest));
  redo_ = std::move(recorded.redo);
}

std::shared_ptr<const AppData> History::step(std::deque<Entry>& from, std::deque<Entry>& to,
                                             std::shared_ptr<const AppData> current) {
  if (from.empty()) return nullptr;
  Entry entry = std::move(from.back());
  from.pop_back();
  // No limit check is needed: one entry leaves as one enters, so both sides together keep the same
  // total.
  to.push_back({std::move(current), entry.label});
  return std::move(entry.document);
}

std::shared_ptr<const AppData> History::undo(std::shared_ptr<const AppData> current) {
  return step(undo_, redo_, std::move(current));
}

std::shared_ptr<const AppData> History::redo(std::shared_ptr<const AppData> current) {
  return step(redo_, undo_, std::move(current));
}

void History::clear() {
  undo_.clear();
  redo_.clear();
}

HistoryState History::state() const {
  HistoryState state;
  if (!undo_.empty()) state.undoLabel = undo_.back().label;
  if (!redo_.empty()) state.redoLabel = redo_.back().label;
  return state;
}

}  // namespace calepa
