/*
 * Converts between stored JSON and an AppData, and settles the names of its files. Reading drops a
 * byte-order mark, parses, checks the outline of the value and then normalises it, with the
 * catalogue first because its remap of category identifiers is applied to the operations,
 * recurring operations and budgets. Writing gathers the `json` kept by the records into one value
 * with a fixed member order, which the whole-text and the piecewise serialisers both pass to the
 * JSON writer before adding the final line feed.
 */
#include "features/document/document.h"

#include <cctype>
#include <set>

#include "features/accounts/account.h"
#include "features/budgets/budget.h"
#include "features/categories/catalogue.h"
#include "features/document/record_fields.h"
#include "features/operations/operation.h"
#include "features/recurring/recurring.h"
#include "features/savings/savings.h"
#include "features/situation/household.h"
#include "features/situation/situation.h"

namespace calepa {
namespace {

// A missing member and one that is not an array both read as an empty list, so callers need no
// checks. The result refers into `stored`, which must outlive it.
const JsonArray& storedList(const Json& stored, std::string_view name) {
  static const JsonArray empty;
  const Json* member = stored.find(name);
  return member != nullptr && member->isArray() ? member->asArray() : empty;
}

// Gives a default Json for a missing member. Unlike storedList it passes on a member of the wrong
// type, leaving that case to the normaliser that receives it.
const Json& storedMember(const Json& stored, std::string_view name) {
  static const Json missing;
  const Json* member = stored.find(name);
  return member != nullptr ? *member : missing;
}

// The lists that loading takes unchanged, apart from the renaming of old
// category identifiers when an old catalogue was migrated.
template <typename T>
RecordList<T> remappedRecords(const JsonArray& stored, const CategoryRemap& remap) {
  // With no identifier to rename, the records are built straight from the stored array and no
  // remapped array is made.
  if (remap.empty()) return recordsFromJson<T>(stored);
  return recordsFromJson<T>(remapCategoryIds(stored, remap));
}

// Only the text is lowered, so `suffix` must be given in lower case: "Home.JSON" ends with
// ".json", but no text would match ".JSON".
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    // std::tolower is undefined for negative values other than EOF, and the bytes of an accented
    // letter are negative where char is signed, hence the cast.
    if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i]) return false;
  }
  return true;
}

}  // namespace

AppData defaultDocument(std::string_view now) {
  AppData document;
  document.categoryHeaders = defaultCategoryHeaders();
  document.categories = defaultCategories(now);
  document.savingsCeilings =
      std::make_shared<const SavingsCeilings>(normaliseCeilings(Json(JsonObject{})));
  // A default Json is also what storedMember gives for a missing member, so a new document and a
  // loaded one without a situation take the same path.
  document.situation = std::make_shared<const Situation>(normaliseSituation(Json(), now));
  return document;
}

AppData normaliseDocument(const Json& stored, std::string_view now) {
  // A list goes on as a record with every member missing (find gives nullptr).
  if (!stored.isObject() && !stored.isArray()) return defaultDocument(now);

  const JsonArray& operations = storedList(stored, "operations");
  const JsonArray& recurring = storedList(stored, "recurringOperations");
  const JsonArray& budgets = storedList(stored, "budgets");

  const Json* categories = stored.find("categories");
  // From here on, a catalogue of the wrong type counts as no catalogue at all.
  if (categories != nullptr && !categories->isArray()) categories = nullptr;
  // Only the migration of an old catalogue asks which categories are used,
  // which takes a look at every operation.
  const bool legacy = categories != nullptr && isLegacyCatalogue(categories->asArray());
  // Has to come before the lists below, since they are read through the remap it returns.
  NormalisedCategories catalogue = normaliseCategories(
      categories,
      legacy ? usedCategoryIds(operations, recurring, budgets) : std::set<std::string>{}, now);

  AppData document;
  document.accounts = normaliseAccounts(storedMember(stored, "accounts"));
  // Headers and categories are moved out one by one; `catalogue.remap` stays intact for the three
  // lists that follow.
  document.categoryHeaders = std::move(catalogue.headers);
  document.categories = std::move(catalogue.categories);
  document.operations = remappedRecords<Operation>(operations, catalogue.remap);
  document.recurringOperations = remappedRecords<RecurringOperation>(recurring, catalogue.remap);
  document.budgets = remappedRecords<Budget>(budgets, catalogue.remap);
  document.monthAdditions = recordsFromJson<MonthAddition>(storedList(stored, "monthAdditions"));
  document.householdIncomes = normaliseIncomes(storedMember(stored, "householdIncomes"), now);
  document.householdExpenses = normaliseExpenses(storedMember(stored, "householdExpenses"), now);
  // Takes the whole stored value rather than one member of it, unlike the situation below.
  document.savingsCeilings = std::make_shared<const SavingsCeilings>(normaliseCeilings(stored));
  document.situation =
      std::make_shared<const Situation>(normaliseSituation(storedMember(stored, "situation"), now));
  return document;
}

// Checks the outline only: `version` may be any number, and the elements of `accounts` are not
// looked at. normaliseDocument does not call this, so a caller that wants the check must make it
// first.
bool looksLikeDocument(const Json& value) {
  if (!value.isObject()) return false;
  const Json* version = value.find("version");
  const Json* accounts = value.find("accounts");
  return version != nullptr && version->isNumber() && accounts != nullptr && accounts->isArray();
}

AppData parseDocumentFile(std::string_view bytes, std::string_view now) {
  // The reader replaces invalid UTF-8 inside texts itself, and any invalid byte
  // outside a text is a syntax error either way, so only the byte-order mark
  // needs handling here; this spares a copy of the whole file.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  Json value;
  try {
    value = parseJson(bytes);
  } catch (const JsonSyntaxError&) {
    // A syntax error is turned into the same exception as a wrong outline, so callers handle one
    // type for both.
    throw CalepaFileError();
  }
  // Must precede normalisation, which accepts any value: the text `5` parses, and without this
  // check it would load as the default document instead of being refused.
  if (!looksLikeDocument(value)) throw CalepaFileError();
  return normaliseDocument(value, now);
}

Json documentToJson(const AppData& document) {
  // The order of these calls is the member order of the file. DocumentTextWriter repeats it in its
  // own table and promises identical bytes, so a member added, removed or moved here needs the
  // same change there.
  JsonObject members;
  members.reserve(12);
  members.emplace_back("version", Json(document.version));
  members.emplace_back("accounts", Json(recordsToJson(document.accounts)));
  members.emplace_back("categoryHeaders", Json(recordsToJson(document.categoryHeaders)));
  members.emplace_back("categories", Json(recordsToJson(document.categories)));
  members.emplace_back("operations", Json(recordsToJson(document.operations)));
  members.emplace_back("recurringOperations", Json(recordsToJson(document.recurringOperations)));
  members.emplace_back("budgets", Json(recordsToJson(document.budgets)));
  members.emplace_back("monthAdditions", Json(recordsToJson(document.monthAdditions)));
  members.emplace_back("householdIncomes", Json(recordsToJson(document.householdIncomes)));
  members.emplace_back("householdExpenses", Json(recordsToJson(document.householdExpenses)));
  // The pointer can be null in an AppData that was built by hand; an empty object is then written
  // in its place, as for the situation below.
  members.emplace_back("savingsCeilings", document.savingsCeilings ? document.savingsCeilings->json
                                                                   : Json(JsonObject{}));
  members.emplace_back("situation",
                       document.situation ? document.situation->json : Json(JsonObject{}));
  return Json(std::move(members));
}

std::string serialiseDocument(const AppData& document) {
  // The document value only shares the records (one pointer per record), so the
  // one pass of the writer does all the work; the writer measures the text
  // first and allocates it once.
  std::string text;
  writeJson(text, documentToJson(document));
  text.push_back('\n');
  return text;
}

void serialiseDocumentInPieces(const AppData& document, std::size_t piece,
                               const JsonPieceSink& take) {
  // The final line feed goes out as a piece of its own, so `take` is called at least once more
  // after the JSON writer has finished.
  writeJsonInPieces(documentToJson(document), piece, take);
  take("\n");
}

// For example "  Home " gives "Home.calepa", "Home.JSON" is kept as typed, and a name of spaces
// alone gives "Calepa.calepa".
std::string withFileExtension(std::string_view typedName) {
  std::string name(trimText(typedName));
  if (name.empty()) name = kDefaultFileNameStem;
  if (endsWithIgnoringCase(name, kFileExtension) || endsWithIgnoringCase(name, ".json"))
    return name;
  name += kFileExtension;
  return name;
}

// Removes one extension at most: "a.json.calepa" gives "a.json". A name that is nothing but the
// extension gives an empty text.
std::string fileNameStem(std::string_view fileName) {
  if (endsWithIgnoringCase(fileName, kFileExtension))
    fileName.remove_suffix(kFileExtension.size());
  else if (endsWithIgnoringCase(fileName, ".json"))
    fileName.remove_suffix(5);
  return std::string(fileName);
}

}  // namespace calepa
