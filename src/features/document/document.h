#pragma once

// The document: every record of the household in one immutable value, its
// default form, the tolerant normalisation that every loaded text goes through,
// and its canonical file text.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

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

template <typename T>
using RecordList = std::vector<std::shared_ptr<const T>>;

}  // namespace calepa

// (declarations continue below; the record headers are included by document.cpp
// and by the features that use them)
namespace calepa {

// The document, version 7, with its twelve members in file order.
// Completed with the record headers of the features.
struct AppData;

// Raised for a text that is not a document; its message is "Invalid Calepa file".
class CalepaFileError : public std::runtime_error {
 public:
  CalepaFileError() : std::runtime_error("Invalid Calepa file") {}
};

inline constexpr std::string_view kFileExtension = ".calepa";
inline constexpr std::string_view kDefaultFileName = "Calepa.calepa";

// `now` is the timestamp of the change or of the loading, given by the caller.
AppData defaultDocument(std::string_view now);
AppData normaliseDocument(const Json& stored, std::string_view now);
bool looksLikeDocument(const Json& value);
// Decodes the bytes (BOM skipped, invalid UTF-8 as U+FFFD), parses, checks
// looksLikeDocument and normalises. Throws CalepaFileError.
AppData parseDocumentFile(std::string_view bytes, std::string_view now);
// The file's text: JSON with two-space indentation and a final line feed.
std::string serialiseDocument(const AppData& document);
std::string withFileExtension(std::string_view typedName);
std::string fileNameStem(std::string_view fileName);

}  // namespace calepa
