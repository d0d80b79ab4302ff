/*
 * Produces the document's text while reusing the record texts of the previous write. A write first
 * brings the kept texts in line with the given document, recognising unchanged records by their
 * address, and then passes punctuation and kept texts in file order to a callback. That same pass
 * measures the text, joins it, lists its pieces or compares it with given bytes. The kept texts
 * are shared state, so the public operations hold the mutex from start to end.
 */
#include "features/document/document_text.h"

#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "features/accounts/account.h"
#include "features/budgets/budget.h"
#include "features/categories/catalogue.h"
#include "features/operations/operation.h"
#include "features/recurring/recurring.h"
#include "features/savings/savings.h"
#include "features/situation/household.h"
#include "features/situation/situation.h"

namespace calepa {
namespace {

// Removes the white space outside strings.
void appendCompact(std::string& out, std::string_view indented) {
  const char* at = indented.data();
  const char* const end = at + indented.size();
  while (at < end) {
    const char* stop = at;
    // Characters up to the next space or quote are appended in one go. In `"a": 1,` the string,
    // the colon and `1,` are three appends, and the space between is dropped.
    while (stop < end && *stop != ' ' && *stop != '\n' && *stop != '\t' && *stop != '\r' &&
           *stop != '"') {
      ++stop;
    }
    out.append(at, static_cast<std::size_t>(stop - at));
    at = stop;
    if (at >= end) break;
    if (*at != '"') {
      ++at;
      continue;
    }
    // A string, copied whole up to its closing quote; escapes may hide quotes.
    const char* start = at++;
    while (at < end && *at != '"') at += *at == '\\' ? 2 : 1;
    // Steps over the closing quote, so that it is copied with the string.
    if (at < end) ++at;
    // In a string cut off right after a backslash the two-byte step overshoots the end; the copy
    // must stop at the last byte.
    if (at > end) at = end;
    out.append(start, static_cast<std::size_t>(at - start));
  }
}

}  // namespace

std::string compactJsonText(std::string_view indented) {
  std::string compact;
  // Stripping only removes bytes, so the input's size is enough for the result.
  compact.reserve(indented.size());
  appendCompact(compact, indented);
  return compact;
}

// `indent` is the depth at which the record stands: 2 for a member of the document, 4 for an
// element of a list. It shapes the lines after the first, as join supplies the break and spaces
// before the text. The compact form is the indented one stripped, where the depth leaves no trace.
std::string DocumentTextWriter::recordText(const Json& json, std::size_t indent) const {
  std::string text;
  if (layout_ == Layout::Indented) {
    writeJson(text, json, indent);
  } else {
    std::string indented;
    writeJson(indented, json, indent);
    appendCompact(text, indented);
  }
  return text;
}

void DocumentTextWriter::keepRecord(const std::shared_ptr<const void>& record, const Json& json,
                                    KeptList& kept) {
  // The same address means the same immutable record, so its text still holds.
  if (kept.size() == 1 && kept.front().record == record) return;
  kept.assign(1, Kept{record, recordText(json, 2)});
}

template <typename T>
void DocumentTextWriter::keepList(const RecordList<T>& records, KeptList& kept) {
  // Built apart from `kept`, because the old list is still searched while its texts are moved out
  // one by one.
  KeptList next;
  next.reserve(records.size());
  // The records of the last write mostly come back in the same order, with a
  // few added, removed or replaced: a cursor in the old list finds them, and
  // an index of it is built only for records that moved. A text moves to the
  // new list; a record that stands twice in a list finds it taken the second
  // time and has it written again.
  std::size_t cursor = 0;
  std::unordered_map<const void*, std::size_t> index;
  bool indexed = false;
  const auto at = [&](std::size_t i, const void* record) {
    return i < kept.size() && kept[i].record.get() == record;
  };
  // With old records A B C D, the new list A C D finds C one past the cursor and skips B; A X B
  // finds B still at the cursor, so X is new; A X C finds C one past it, so X took B's place. A
  // text is returned only when the address matches, so a wrong guess costs a rewrite and never
  // gives a wrong text.
  const auto find = [&](const void* record, const void* following) -> Kept* {
    if (at(cursor, record)) return &kept[cursor++];
    if (at(cursor + 1, record)) {  // one record removed
      cursor += 2;
      return &kept[cursor - 1];
    }
    if (following != nullptr && at(cursor, following)) return nullptr;  // one added
    if (following != nullptr && at(cursor + 1, following)) {            // one replaced
      ++cursor;
      return nullptr;
    }
    // Built once per list at most. The cursor does not move on a lookup here, so later records are
    // again tried at the old position first.
    if (!indexed) {
      index.reserve(kept.size());
      for (std::size_t i = 0; i < kept.size(); ++i) index.emplace(kept[i].record.get(), i);
      indexed = true;
    }
    const auto found = index.find(record);
    // The index may list an entry whose text was taken after it was built. That entry's pointer is
    // now empty, so comparing again rules it out.
    return found == index.end() || kept[found->second].record.get() != record
               ? nullptr
               : &kept[found->second];
  };

  for (auto at = records.begin(), end = records.end(); at != end; ++at) {
    const auto& record = *at;
    auto after = at;
    ++after;  // steps within the chunk, unlike at + 1
    const void* following = after != end ? after->get() : nullptr;
    if (Kept* found = find(record.get(), following)) {
      next.push_back(std::move(*found));  // leaves found->record empty
    } else {
      next.push_back(Kept{record, recordText(record->json, 4)});
    }
  }
  // Drops the records and texts that were not carried over.
  kept = std::move(next);
}

template <typename Out>
void DocumentTextWriter::join(Out&& out) const {
  // The position of a name is also the index into `kept_` that keep fills, and the order must
  // match documentToJson.
  static constexpr std::array<std::string_view, 11> kMembers = {
      "accounts", "categoryHeaders", "categories",       "operations",        "recurringOperations",
      "budgets",  "monthAdditions",  "householdIncomes", "householdExpenses", "savingsCeilings",
      "situation"};
  // The first nine members are arrays; the two after them are single values, written without
  // brackets.
  constexpr std::size_t kLists = 9;
  const bool indented = layout_ == Layout::Indented;
  out(indented ? std::string_view("{\n  \"version\": ") : std::string_view("{\"version\":"));
  out(versionText_);
  for (std::size_t i = 0; i < kMembers.size(); ++i) {
    out(indented ? std::string_view(",\n  \"") : std::string_view(",\""));
    out(kMembers[i]);
    out(indented ? std::string_view("\": ") : std::string_view("\":"));
    const KeptList& list = kept_[i];
    if (i >= kLists) {
      out(list.empty() ? std::string_view("{}") : std::string_view(list.front().text));
      continue;
    }
    out("[");
    const std::string_view first = indented ? "\n    " : "";
    const std::string_view next = indented ? ",\n    " : ",";
    for (std::size_t k = 0; k < list.size(); ++k) {
      out(k == 0 ? first : next);
      out(list[k].text);
    }
    // An empty list stays `[]`, so the break before the bracket is written only after an element.
    if (indented && !list.empty()) out("\n  ");
    out("]");
  }
  out(indented ? std::string_view("\n}\n") : std::string_view("}"));
}

// The slot numbers must follow the order of the names in join, or a list would be written under
// another member's name.
void DocumentTextWriter::keep(const AppData& document) {
  keepList(document.accounts, kept_[0]);
  keepList(document.categoryHeaders, kept_[1]);
  keepList(document.categories, kept_[2]);
  keepList(document.operations, kept_[3]);
  keepList(document.recurringOperations, kept_[4]);
  keepList(document.budgets, kept_[5]);
  keepList(document.monthAdditions, kept_[6]);
  keepList(document.householdIncomes, kept_[7]);
  keepList(document.householdExpenses, kept_[8]);
  if (document.savingsCeilings) {
    keepRecord(document.savingsCeilings, document.savingsCeilings->json, kept_[9]);
  } else {
    // An empty slot makes join write `{}`, as documentToJson does for a null pointer.
    kept_[9].clear();
  }
  if (document.situation) {
    keepRecord(document.situation, document.situation->json, kept_[10]);
  } else {
    kept_[10].clear();
  }
  versionText_.clear();
  writeJsNumber(versionText_, document.version);
  written_ = true;
}

std::string DocumentTextWriter::write(const AppData& document) {
  std::lock_guard lock(mutex_);
  keep(document);
  std::size_t size = 0;
  // The first pass only adds up lengths, so the second can append without reallocating.
  join([&](std::string_view piece) { size += piece.size(); });
  std::string out;
  out.reserve(size);
  join([&](std::string_view piece) { out.append(piece); });
  return out;
}

void DocumentTextWriter::write(const AppData& document,
                               const std::function<void(std::span<const std::string_view>)>& use) {
  std::lock_guard lock(mutex_);
  keep(document);
  std::vector<std::string_view> pieces;
  std::size_t count = 0;
  join([&](std::string_view) { ++count; });
  pieces.reserve(count);
  join([&](std::string_view piece) { pieces.push_back(piece); });
  // The pieces point into the kept texts, which the next write replaces, so `use` must not store
  // them. It runs with the mutex held and must not call this writer, which would lock it again.
  use(pieces);
}

bool DocumentTextWriter::isLastText(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  if (!written_) return false;
  bool same = true;
  join([&](std::string_view piece) {
    // join cannot be stopped early, so after the first difference the remaining pieces are passed
    // over.
    if (!same) return;
    same = bytes.starts_with(piece);
    bytes.remove_prefix(same ? piece.size() : 0);
  });
  // Bytes left over mean that the given text is longer than the last one.
  return same && bytes.empty();
}

}  // namespace calepa
