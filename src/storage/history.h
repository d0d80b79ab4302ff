#pragma once

// The session's history of changes, as a value: the documents undo gives back
// and those an undo left for redo, each with the label of its change. It knows
// nothing of files or revisions; the app store's commit is its one writer.

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace calepa {

struct AppData;

// What undo and redo would do now: the label of the change each would undo or
// make again, when there is one.
struct HistoryState {
  std::optional<std::string> undoLabel;
  std::optional<std::string> redoLabel;
  bool operator==(const HistoryState&) const = default;
};

class History {
 public:
  // How many changes undo can go back (the oldest are forgotten first).
  static constexpr std::size_t kLimit = 500;

  struct Entry {
    std::shared_ptr<const AppData> document;  // the other version
    std::string label;
  };
  // What record() forgot, so that takeBack() can undo it exactly.
  struct Recorded {
    std::deque<Entry> redo;
    std::optional<Entry> oldest;
  };

  // A change was made: `before` is what undo gives back. What redo could make
  // again is forgotten, and the oldest change beyond the limit.
  Recorded record(std::shared_ptr<const AppData> before, std::string label);
  // The change just recorded was not kept: the history is as before it.
  void takeBack(Recorded recorded);

  // The document undo (redo) would make current; nullptr when there is none.
  const Entry* undoTarget() const { return undo_.empty() ? nullptr : &undo_.back(); }
  const Entry* redoTarget() const { return redo_.empty() ? nullptr : &redo_.back(); }
  // Moves the newest entry of undo (redo) to the other side, where `current`
  // takes its place; gives the document that becomes current, nullptr when
  // there is nothing to undo (redo).
  std::shared_ptr<const AppData> undo(std::shared_ptr<const AppData> current);
  std::shared_ptr<const AppData> redo(std::shared_ptr<const AppData> current);

  // Another document replaced this one: its history goes with it.
  void clear();
  HistoryState state() const;
  std::size_t undoCount() const { return undo_.size(); }

 private:
  static std::shared_ptr<const AppData> step(std::deque<Entry>& from, std::deque<Entry>& to,
                                             std::shared_ptr<const AppData> current);
  std::deque<Entry> undo_;  // newest last
  std::deque<Entry> redo_;  // newest last
};

}  // namespace calepa
