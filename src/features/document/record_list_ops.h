#pragma once

// The changes every feature makes to a list of its records by id, written
// once: upsert, remove and set active. Each finds the record as
// RecordList::findById does, through the list's index of ids, and acts on
// the first record with the id (isListedRecord), the one a look-up finds and
// an edit replaces: a file may hold two records with one id, and a change
// asked for one of them never reaches the other. A change that changes
// nothing gives the list as it was, sharing every chunk.

#include <memory>
#include <string_view>
#include <utility>

#include "features/document/record_list.h"

namespace calepa {

// The list with `record` in place of the first record with its id, or
// appended when no record has it. A record whose `json` equals the stored
// one's leaves the list as it was.
template <typename T>
RecordList<T> upsertRecord(const RecordList<T>& list, std::shared_ptr<const T> record) {
  RecordList<T> next = list;
  const std::size_t at = list.findById(record->id);
  if (at == RecordList<T>::npos) {
    next.push_back(std::move(record));
  } else if (!(list[at]->json == record->json)) {
    next.set(at, std::move(record));
  }
  return next;
}

// The list without the first record with the id; as it was when none has it.
template <typename T>
RecordList<T> removeRecord(const RecordList<T>& list, std::string_view id) {
  RecordList<T> next = list;
  const std::size_t at = list.findById(id);
  if (at != RecordList<T>::npos) next.erase(at);
  return next;
}

// The list with the first record with the id replaced by `withActive(record)`
// when its `active` is not `active` already; as it was otherwise, or when no
// record has the id. `withActive` builds the record with its member set (and
// its time of change), in the member order its feature writes.
template <typename T, typename WithActive>
RecordList<T> setRecordActive(const RecordList<T>& list, std::string_view id, bool active,
                              WithActive&& withActive) {
  const std::size_t at = list.findById(id);
  if (at == RecordList<T>::npos || list[at]->active == active) return list;
  RecordList<T> next = list;
  next.set(at, std::make_shared<const T>(withActive(*list[at])));
  return next;
}

}  // namespace calepa
