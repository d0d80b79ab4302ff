#include "features/document/document_text.h"

#include <string_view>
#include <unordered_map>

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
    if (at < end) ++at;
    if (at > end) at = end;
    out.append(start, static_cast<std::size_t>(at - start));
  }
}

}  // namespace

std::string compactJsonText(std::string_view indented) {
  std::string compact;
  compact.reserve(indented.size());
  appendCompact(compact, indented);
  return compact;
}

std::string DocumentTextWriter::takeText(Kept* found, const Json& json, std::size_t indent) {
  // A kept text is the record's while the record it was written for lives: a
  // record built later at the same address finds the first one's pointer
  // expired. A text already taken by an earlier place of the same record has
  // an empty pointer, which reads as expired too.
  if (found != nullptr && !found->alive.expired()) return std::move(found->text);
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

void DocumentTextWriter::writeRecord(std::string& out, const std::shared_ptr<const void>& record,
                                     const Json& json, std::size_t indent, KeptList& kept) {
  Kept* found = kept.empty() || kept.front().record != record.get() ? nullptr : &kept.front();
  std::string text = takeText(found, json, indent);
  out += text;
  kept.assign(1, Kept{record.get(), record, std::move(text)});
}

template <typename T>
void DocumentTextWriter::writeList(std::string& out, const RecordList<T>& records, KeptList& kept) {
  const bool indented = layout_ == Layout::Indented;
  KeptList next;
  next.reserve(records.size());
  // The records of the last write mostly come back in the same order, with a
  // few added, removed or replaced: a cursor in the old list finds them, and
  // an index of it is built only for records that moved.
  std::size_t cursor = 0;
  std::unordered_map<const void*, std::size_t> index;
  bool indexed = false;
  const auto at = [&](std::size_t i, const void* record) {
    return i < kept.size() && kept[i].record == record;
  };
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
    if (!indexed) {
      index.reserve(kept.size());
      for (std::size_t i = 0; i < kept.size(); ++i) index.emplace(kept[i].record, i);
      indexed = true;
    }
    const auto found = index.find(record);
    return found == index.end() ? nullptr : &kept[found->second];
  };

  out += '[';
  bool first = true;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& record = records[i];
    if (!first) out += ',';
    first = false;
    if (indented) out += "\n    ";
    const void* following = i + 1 < records.size() ? records[i + 1].get() : nullptr;
    std::string text = takeText(find(record.get(), following), record->json, 4);
    out += text;
    next.push_back(Kept{record.get(), record, std::move(text)});
  }
  if (indented && !records.empty()) out += "\n  ";
  out += ']';
  kept = std::move(next);
}

std::string DocumentTextWriter::write(const AppData& document) {
  std::lock_guard lock(mutex_);
  const bool indented = layout_ == Layout::Indented;
  std::size_t size = 1 << 12;
  for (const KeptList& list : kept_) {
    for (const Kept& kept : list) size += kept.text.size() + 8;
  }
  std::string out;
  out.reserve(size + size / 8);

  const std::string_view separator = indented ? ",\n  \"" : ",\"";
  out += indented ? "{\n  \"version\": " : "{\"version\":";
  writeJsNumber(out, document.version);
  const auto member = [&](std::string_view name) {
    out += separator;
    out += name;
    out += indented ? "\": " : "\":";
  };
  member("accounts");
  writeList(out, document.accounts, kept_[0]);
  member("categoryHeaders");
  writeList(out, document.categoryHeaders, kept_[1]);
  member("categories");
  writeList(out, document.categories, kept_[2]);
  member("operations");
  writeList(out, document.operations, kept_[3]);
  member("recurringOperations");
  writeList(out, document.recurringOperations, kept_[4]);
  member("budgets");
  writeList(out, document.budgets, kept_[5]);
  member("monthAdditions");
  writeList(out, document.monthAdditions, kept_[6]);
  member("householdIncomes");
  writeList(out, document.householdIncomes, kept_[7]);
  member("householdExpenses");
  writeList(out, document.householdExpenses, kept_[8]);
  member("savingsCeilings");
  if (document.savingsCeilings) {
    writeRecord(out, document.savingsCeilings, document.savingsCeilings->json, 2, kept_[9]);
  } else {
    out += "{}";
  }
  member("situation");
  if (document.situation) {
    writeRecord(out, document.situation, document.situation->json, 2, kept_[10]);
  } else {
    out += "{}";
  }
  out += indented ? "\n}\n" : "}";
  return out;
}

}  // namespace calepa
