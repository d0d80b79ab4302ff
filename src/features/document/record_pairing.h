#pragma once

// Pairs the positions of two versions of a record list that hold the same
// record. Records are immutable and shared between versions, so a record a
// change left alone has the same pointer in both lists. Every index that is
// carried from one version of the document to the next (account ledgers,
// label suggestions, budget-line spending) reads what changed through this
// one step.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "features/document/document.h"

namespace calepa {

// The lists of two versions usually differ by a few records replaced in
// place, removed or added. Gives, for each old position, the new one or -1,
// and marks the new positions that were paired. A record both lists hold but
// in another order may be left unpaired on both sides.
template <typename T>
void pairPositions(const RecordList<T>& before, const RecordList<T>& now,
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
      for (std::size_t k = j; k < before.size(); ++k) oldPositions.emplace(before[k].get(), k);
    }
    const auto found = oldPositions.find(now[i].get());
    if (found != oldPositions.end() && found->second > j) {
      j = found->second;
    } else {
      ++i;  // a record the old list does not hold (or held earlier)
    }
  }
}

// What differs between two versions of a list: the positions of each that
// the other does not hold (a record moved far may count as removed and added).
struct ListDifference {
  std::vector<std::int32_t> newPositionOf;  // per old position: the new one, or -1
  std::vector<bool> paired;                 // per new position
  std::size_t removed = 0;
  std::size_t added = 0;
};

template <typename T>
ListDifference listDifference(const RecordList<T>& before, const RecordList<T>& now) {
  ListDifference difference;
  pairPositions(before, now, difference.newPositionOf, difference.paired);
  for (const std::int32_t position : difference.newPositionOf) difference.removed += position < 0;
  for (const bool paired : difference.paired) difference.added += !paired;
  return difference;
}

}  // namespace calepa
