#pragma once

// The category catalogue: the two records, the default catalogue, the
// load-time normalisation of the category list (with the migration of the flat
// nineteen-entry catalogue of older documents) and the option lists of every
// category picker.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "features/document/document.h"

namespace calepa {

// Transfers between accounts are recognised by this category id, whether or
// not the category is still in the catalogue.
inline constexpr std::string_view kInternalTransferCategoryId = "virement-interne";
// The fallback header of categories filed under no default header; listed only
// when some category is filed under it.
inline constexpr std::string_view kOtherHeaderId = "autres";

// Category and header types: "income", "expense" or "both".
inline constexpr std::string_view kIncomeType = "income";
inline constexpr std::string_view kExpenseType = "expense";
inline constexpr std::string_view kBothType = "both";

// Members in file order: id, name, type.
struct CategoryHeader {
  Json json;
  std::string id, name, type;

  static CategoryHeader fromJson(Json json);
  static CategoryHeader make(std::string id, std::string name, std::string type);
};

// Members in file order: id, name, type, headerId, active, createdAt, updatedAt.
struct Category {
  Json json;
  std::string id, name, headerId, type;
  bool active = true;
  std::string createdAt, updatedAt;

  // Reads the typed fields leniently: texts of another kind read as empty,
  // `active` is false only when stored exactly false.
  static Category fromJson(Json json);
  static Category make(std::string id, std::string name, std::string type, std::string headerId,
                       bool active, std::string createdAt, std::string updatedAt);
};

// The thirteen default headers, in catalogue order.
RecordList<CategoryHeader> defaultCategoryHeaders();
// The 84 default categories, all active, both timestamps set to `now`.
RecordList<Category> defaultCategories(std::string_view now);
// The fallback header "Autres" (type expense).
CategoryHeader otherCategoryHeader();
// True for the thirteen default header ids and "autres".
bool isKnownHeaderId(std::string_view headerId);

// Old category id -> new category id.
using CategoryRemap = std::map<std::string, std::string>;

struct NormalisedCategories {
  RecordList<CategoryHeader> headers;
  RecordList<Category> categories;
  CategoryRemap remap;
};

// True when the list is not empty and every entry is a record whose id, name
// and type equal those of one entry of the flat catalogue of older documents.
bool isLegacyCatalogue(const JsonArray& stored);

// `storedCategories` is the stored `categories` member when it is a list, else
// nullptr (the default catalogue is then used). `usedCategoryIds` decides which
// unmapped legacy categories are kept.
NormalisedCategories normaliseCategories(const Json* storedCategories,
                                         const std::set<std::string>& usedCategoryIds,
                                         std::string_view now);

// Every non-empty text `categoryId` of the record entries of the three lists.
std::set<std::string> usedCategoryIds(const JsonArray& operations,
                                      const JsonArray& recurringOperations,
                                      const JsonArray& budgets);

// The list with each record's text `categoryId` replaced through the remap.
// Returns the same list when the remap is empty; remapped entries are copied
// with the new id in place, every other member and entry is kept as it is.
JsonArray remapCategoryIds(const JsonArray& list, const CategoryRemap& remap);

// True when the category's type is "both" or equals the direction ("income"
// or "expense").
bool categoryFitsType(const Category& category, std::string_view direction);
// "Recette" for income, "Dépense ou recette" for both, "Dépense" otherwise.
std::string categoryTypeLabel(std::string_view type);

// Option lists of the category drop-downs.
struct CategoryOption {
  std::string value;  // the category id
  std::string text;
  friend bool operator==(const CategoryOption&, const CategoryOption&) = default;
};
struct CategoryOptionGroup {
  std::string label;
  std::vector<CategoryOption> options;
  friend bool operator==(const CategoryOptionGroup&, const CategoryOptionGroup&) = default;
};
using CategoryOptions = std::vector<CategoryOptionGroup>;
// Given a category id, the text appended after the name, or nothing.
using CategorySuffix = std::function<std::optional<std::string>(std::string_view categoryId)>;

// The name, then " " and the suffix when the suffix function gives one, then
// " (Désactivée)" when inactive categories are marked and this one is inactive.
std::string categoryOptionText(const Category& category, bool markInactive,
                               const CategorySuffix& suffix = {});

// One group per header (in header order) that has offered categories, labelled
// with the header's name, options in offered order; then a group "Autres" for
// offered categories whose header is not among `headers`.
CategoryOptions categoryOptions(const RecordList<CategoryHeader>& headers,
                                const RecordList<Category>& offered, bool markInactive,
                                const CategorySuffix& suffix = {});

}  // namespace calepa
