#pragma once

// The document: every record of the household in one immutable value, its
// default form, the tolerant normalisation that every loaded text goes through,
// and its canonical file text.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "features/document/record_list.h"

namespace calepa {

// Record types of the features. Each record keeps `json`, the record exactly as
// the file holds it (unknown members and malformed values included), and typed
// fields read from it when the record is built; a change builds a new record
// from a new json, so the two never disagree.
struct Account;
struct Operation;
struct RecurringOperation;
struct Budget;
struct MonthAddition;
struct CategoryHeader;
struct Category;
struct HouseholdIncome;
struct HouseholdExpense;
struct SavingsCeilings;
struct Situation;

// One record per element of a stored list, in stored order. Lists that loading
// takes unchanged keep every element, records or not: an element that is not an
// object (a number inside `operations`) becomes a record whose `json` is that
// element and whose typed fields are empty, so it is written back as it stands.
// Screens skip such elements (`isRecord()` of the record is false).
template <typename T>
RecordList<T> recordsFromJson(const JsonArray& items) {
  return RecordList<T>::generated(items.size(), [&](std::size_t i) {
    return std::make_shared<const T>(T::fromJson(items[i]));
  });
}

// The stored form of a list: the `json` of every record, in list order.
template <typename T>
JsonArray recordsToJson(const RecordList<T>& records) {
  JsonArray items;
  items.reserve(records.size());
  records.forEachChunk([&](auto chunk) {
    for (const auto& record : chunk) items.push_back(record->json);
  });
  return items;
}

// The document, version 7, with its twelve members in file order. Records are
// shared between versions of the document, and so are the chunks of the lists
// (RecordList): a change copies the chunks it touches, not the lists. `savingsCeilings` and
// `situation` are never null in a document built by defaultDocument or normaliseDocument.
struct AppData {
  int version = 7;
  RecordList<Account> accounts;
  RecordList<CategoryHeader> categoryHeaders;
  RecordList<Category> categories;
  RecordList<Operation> operations;
  RecordList<RecurringOperation> recurringOperations;
  RecordList<Budget> budgets;
  RecordList<MonthAddition> monthAdditions;
  RecordList<HouseholdIncome> householdIncomes;
  RecordList<HouseholdExpense> householdExpenses;
  std::shared_ptr<const SavingsCeilings> savingsCeilings;
  std::shared_ptr<const Situation> situation;
};

// Raised for a text that is not a document; its message is "Invalid Calepa file".
class CalepaFileError : public std::runtime_error {
 public:
  CalepaFileError() : std::runtime_error("Invalid Calepa file") {}
};

inline constexpr std::string_view kFileExtension = ".calepa";
inline constexpr std::string_view kDefaultFileName = "Calepa.calepa";

// `now` is the timestamp of the change or of the loading, given by the caller.
AppData defaultDocument(std::string_view now);
// Never fails: a value that is not an object or array gives defaultDocument.
AppData normaliseDocument(const Json& stored, std::string_view now);
bool looksLikeDocument(const Json& value);
// Decodes the bytes (BOM skipped, invalid UTF-8 as U+FFFD), parses, checks
// looksLikeDocument and normalises. Throws CalepaFileError.
AppData parseDocumentFile(std::string_view bytes, std::string_view now);
// The document as one JSON value, members in file order (shares the records).
Json documentToJson(const AppData& document);
// The file's text: JSON with two-space indentation and a final line feed,
// exactly as JSON.stringify(document, null, 2) + "\n".
std::string serialiseDocument(const AppData& document);
// The same text, handed to `take` in pieces of about `piece` bytes as it is
// written.
void serialiseDocumentInPieces(const AppData& document, std::size_t piece,
                               const JsonPieceSink& take);
// The name a document's file takes when none was typed and none is known.
inline constexpr std::string_view kDefaultFileNameStem = "Calepa";
// The typed name trimmed, the default name when empty, with the file
// extension unless it ends with it or with ".json".
std::string withFileExtension(std::string_view typedName);
std::string fileNameStem(std::string_view fileName);

}  // namespace calepa
