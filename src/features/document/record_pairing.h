#pragma once

// Pairs the positions of two versions of a record list that hold the same
// record. Records are immutable and shared between versions, so a record a
// change left alone has the same pointer in both lists. Every index that is
// carried from one version of the document to the next (account ledgers,
// label suggestions, budget-line spending) reads what changed through this
// one step.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "features/document/document.h"

namespace calepa {

// The lists of two versions usually differ by a few records replaced in
// place, removed or added. Gives, for each old position, the new one or -1,
// and marks the new positions that were paired. A record both lists hold but
// in another order may be left unpaired on both sides.
template <typename T>
void pairPositions(std::span<const T* const> before, std::span<const T* const> now,
                   std::vector<std::int32_t>& newPositionOf, std::vector<bool>& paired) {
  constexpr std::size_t kLookAhead = 16;
  newPositionOf.assign(before.size(), -1);
  paired.assign(now.size(), false);
  std::unordered_map<const T*, std::size_t> oldPositions;  // made when first needed
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < now.size() && j < before.size()) {
    if (now[i] == before[j]) {
      newPositionOf[j++] = static_cast<std::int32_t>(i);
      paired[i++] = true;
      continue;
    }
    std::size_t d = 1;
    while (d <= kLookAhead && j + d < before.size() && before[j + d] != now[i]) ++d;
    if (d <= kLookAhead && j + d < before.size()) {  // records removed
      j += d;
      continue;
    }
    d = 1;
    while (d <= kLookAhead && i + d < now.size() && now[i + d] != before[j]) ++d;
    if (d <= kLookAhead && i + d < now.size()) {  // records added
      i += d;
      continue;
    }
    // Further away: find the record among the old positions still ahead.
    if (oldPositions.empty()) {
      oldPositions.reserve(before.size() - j);
      for (std::size_t k = j; k < before.size(); ++k) oldPositions.emplace(before[k], k);
    }
    const auto found = oldPositions.find(now[i]);
    if (found != oldPositions.end() && found->second > j) {
      j = found->second;
    } else {
      ++i;  // a record the old list does not hold (or held earlier)
    }
  }
}

// What differs between two versions of a list. The lists usually share a long
// head and tail, which are skipped by comparing their chunks (commonPrefix,
// commonSuffix); only the middle between them is paired (pairPositions). A record moved far may
// count as removed and added.
class ListDifference {
 public:
  ListDifference() = default;
  template <typename T>
  ListDifference(const RecordList<T>& before, const RecordList<T>& now)
      : oldSize_(before.size()), newSize_(now.size()) {
    prefix_ = commonPrefix(before, now);
    suffix_ = std::min({commonSuffix(before, now), oldSize_ - prefix_, newSize_ - prefix_});
    if (oldEnd() == prefix_ && newEnd() == prefix_) return;
    const auto middle = [this](const RecordList<T>& list, std::size_t end) {
      std::vector<const T*> records;
      records.reserve(end - prefix_);
      for (auto at = list.begin() + static_cast<std::ptrdiff_t>(prefix_),
                stop = list.begin() + static_cast<std::ptrdiff_t>(end);
           at != stop; ++at) {
        records.push_back(at->get());
      }
      return records;
    };
    const std::vector<const T*> oldMiddle = middle(before, oldEnd());
    const std::vector<const T*> newMiddle = middle(now, newEnd());
    pairPositions<T>(oldMiddle, newMiddle, newPositionOf_, paired_);
    for (const std::int32_t position : newPositionOf_) removed_ += position < 0;
    for (const bool paired : paired_) added_ += !paired;
  }

  // The first old and new positions that may differ, and the ends of the
  // middles: positions before `first()` and from the ends on hold the same
  // records in both lists.
  std::size_t first() const { return prefix_; }
  std::size_t oldEnd() const { return oldSize_ - suffix_; }
  std::size_t newEnd() const { return newSize_ - suffix_; }
  // The new position of the record at an old position, or -1.
  std::int64_t newPositionOf(std::size_t old) const {
    if (old < prefix_) return static_cast<std::int64_t>(old);
    if (old >= oldEnd()) return static_cast<std::int64_t>(old - oldEnd() + newEnd());
    const std::int32_t inMiddle = newPositionOf_[old - prefix_];
    return inMiddle < 0 ? -1 : static_cast<std::int64_t>(prefix_) + inMiddle;
  }
  // True when the record at a new position is also in the old list.
  bool paired(std::size_t position) const {
    return position < prefix_ || position >= newEnd() || paired_[position - prefix_];
  }
  std::size_t removed() const { return removed_; }
  std::size_t added() const { return added_; }

 private:
  std::size_t oldSize_ = 0;
  std::size_t newSize_ = 0;
  std::size_t prefix_ = 0;
  std::size_t suffix_ = 0;
  std::vector<std::int32_t> newPositionOf_;  // per old position of the middle
  std::vector<bool> paired_;                 // per new position of the middle
  std::size_t removed_ = 0;
  std::size_t added_ = 0;
};

template <typename T>
ListDifference listDifference(const RecordList<T>& before, const RecordList<T>& now) {
  return ListDifference(before, now);
}

}  // namespace calepa
