/*
 * Checks the built-in category catalogue and the functions that bring a stored category list in
 * line with it. Small JSON lists go through normaliseCategories with the ids still in use and a
 * timestamp, and the categories, headers and id remap that come out are compared with expected
 * values. A missing list yields the defaults, a list recognised as legacy is migrated, and another
 * list has its entries repaired one by one. The later tests follow the remap into records that
 * carry a categoryId, then check how categories are grouped into options for display.
 */
#include "features/categories/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calepa {
namespace {

// Passed in as the current time. A stamp equal to it on a result shows that the code under test
// wrote the stamp, since no stored record here holds this value.
constexpr std::string_view kNow = "2026-03-15T10:00:00.000Z";

// Returns the names in the order the record iterates them, so comparing the result with a vector
// checks member order as well as presence. A missing, extra or moved member makes the comparison
// fail.
std::vector<std::string> memberNames(const Json& record) {
  std::vector<std::string> names;
  for (const auto& [name, value] : record.asObject()) names.emplace_back(name);
  return names;
}

// Keeps order and duplicates, so one equality check on the result covers both sequence and count.
template <typename T>
std::vector<std::string> idsOf(const RecordList<T>& list) {
  std::vector<std::string> ids;
  for (const auto& record : list) ids.push_back(record->id);
  return ids;
}

// Gives the first match, or nullptr when the id is absent. The pointer is borrowed from the shared
// record in the list, so the list must outlive it. Later entries with a repeated id cannot be
// reached this way; tests on repeats index the list instead.
const Category* findCategory(const RecordList<Category>& list, std::string_view id) {
  for (const auto& category : list) {
    if (category->id == id) return category.get();
  }
  return nullptr;
}

// The 13 default headers, in alphabetical order of id. Tests index into this order: position 8 is
// the income header, position 11 the excluded transactions. The "autres" header is absent because
// normaliseCategories appends it when a category needs it.
const std::vector<std::string> kDefaultHeaderIds = {
    "alimentation",    "banque-et-assurances", "education-et-famille",
    "energie",         "impots-et-taxes",      "juridique-et-administratif",
    "logement-maison", "loisirs-et-vacances",  "revenus-et-rentrees",
    "sante",           "shopping-et-services", "transaction-exclue",
    "transports-auto"};

// The flat catalogue of older documents, as it was written.
const char* const kLegacyList = R"([
  {"id": "energie", "name": "Énergie", "type": "expense"},
  {"id": "transports", "name": "Transports", "type": "expense"},
  {"id": "hyper-supermarches", "name": "Hyper / Supermarchés", "type": "expense"},
  {"id": "alimentation", "name": "Alimentation", "type": "expense"},
  {"id": "logement", "name": "Logement", "type": "expense"},
  {"id": "loyer", "name": "Loyer", "type": "expense"},
  {"id": "emprunt", "name": "Emprunt", "type": "expense"},
  {"id": "assurances", "name": "Assurances", "type": "expense"},
  {"id": "telecommunications", "name": "Télécommunications", "type": "expense"},
  {"id": "internet", "name": "Internet", "type": "expense"},
  {"id": "sante", "name": "Santé", "type": "expense"},
  {"id": "loisirs", "name": "Loisirs", "type": "expense"},
  {"id": "restaurants", "name": "Restaurants", "type": "expense"},
  {"id": "carburant", "name": "Carburant", "type": "expense"},
  {"id": "abonnements", "name": "Abonnements", "type": "expense"},
  {"id": "impots", "name": "Impôts", "type": "expense"},
  {"id": "salaire", "name": "Salaire", "type": "income"},
  {"id": "autres-recettes", "name": "Autres recettes", "type": "income"},
  {"id": "autres-depenses", "name": "Autres dépenses", "type": "expense"}
])";

TEST(DefaultCatalogue, HeadersAndCategoriesInCatalogueOrder) {
  const RecordList<CategoryHeader> headers = defaultCategoryHeaders();
  EXPECT_EQ(idsOf(headers), kDefaultHeaderIds);
  // The expected name holds the typographic apostrophe U+2019, so a plain ASCII one in the
  // catalogue would fail here.
  EXPECT_EQ(headers[8]->name, "Revenus et rentrées d\u2019argent");
  EXPECT_EQ(headers[8]->type, "income");
  EXPECT_EQ(headers[11]->type, "both");
  EXPECT_EQ(memberNames(headers[0]->json), (std::vector<std::string>{"id", "name", "type"}));

  const RecordList<Category> categories = defaultCategories(kNow);
  // An assertion rather than an expectation, because front() and back() below need a list that is
  // not empty.
  ASSERT_EQ(categories.size(), 84u);
  EXPECT_EQ(categories.front()->id, "hyper-supermarches");
  EXPECT_EQ(categories.back()->id, "transports-autre");
  for (const auto& category : categories) {
    SCOPED_TRACE(category->id);
    EXPECT_TRUE(category->active);
    EXPECT_EQ(category->createdAt, kNow);
    EXPECT_EQ(category->updatedAt, kNow);
    // Stays false when no header has the category's headerId, so the check after the loop catches
    // an unknown header as well as a header of another type. The types must be equal: a "both"
    // category belongs under a "both" header.
    bool underItsHeader = false;
    for (const auto& header : headers) {
      if (header->id == category->headerId) underItsHeader = header->type == category->type;
    }
    EXPECT_TRUE(underItsHeader);
  }
  EXPECT_EQ(memberNames(categories[0]->json),
            (std::vector<std::string>{"id", "name", "type", "headerId", "active", "createdAt",
                                      "updatedAt"}));

  const Category* transfer = findCategory(categories, kInternalTransferCategoryId);
  // The lookup may give nullptr, and the lines below dereference it, so a failure has to end the
  // test here.
  ASSERT_NE(transfer, nullptr);
  EXPECT_EQ(transfer->name, "Virement interne");
  EXPECT_EQ(transfer->headerId, "transaction-exclue");
  EXPECT_EQ(transfer->type, "both");
  EXPECT_EQ(findCategory(categories, "frais-incidents")->name, "Frais d\u2019incidents");
  EXPECT_EQ(findCategory(categories, "logement-energie")->name,
            "Energie (eau, gaz, electricite, fioul)");
  EXPECT_EQ(findCategory(categories, "salaires")->type, "income");
}

TEST(NormaliseCategories, MissingListGivesTheDefaultCatalogue) {
  // The used id "loyer" has no effect: without a stored list there is nothing to migrate, so
  // nothing is added to the 84 defaults and the remap stays empty.
  const NormalisedCategories result = normaliseCategories(nullptr, {"loyer"}, kNow);
  EXPECT_EQ(idsOf(result.headers), kDefaultHeaderIds);
  EXPECT_EQ(result.categories.size(), 84u);
  EXPECT_EQ(result.categories[0]->createdAt, kNow);
  EXPECT_TRUE(result.remap.empty());
  // A value that is not a list counts as no list.
  const Json text("categories");
  EXPECT_EQ(normaliseCategories(&text, {}, kNow).categories.size(), 84u);
}

TEST(NormaliseCategories, EmptyListKeepsNoCategoryButTheHeaders) {
  const Json empty{JsonArray{}};
  // An empty array is still a list, unlike nullptr, so the default categories are not filled back
  // in. The 13 headers are returned all the same.
  const NormalisedCategories result = normaliseCategories(&empty, {}, kNow);
  EXPECT_TRUE(result.categories.empty());
  EXPECT_EQ(idsOf(result.headers), kDefaultHeaderIds);
  EXPECT_TRUE(result.remap.empty());
}

TEST(NormaliseCategories, MigratesTheLegacyCatalogue) {
  // Of the 19 legacy entries, 16 get a new id and "hyper-supermarches" keeps its own. The other
  // two, "assurances" and "abonnements", have no counterpart, and such an entry survives only when
  // its id is among the used ones.
  const Json stored = parseJson(kLegacyList);
  const NormalisedCategories result =
      normaliseCategories(&stored, {"assurances", "loyer", "unknown"}, kNow);

  // 84 defaults plus "assurances", appended after them. "loyer" is in use too, but it is remapped
  // instead of kept, and "unknown" matches no stored entry and adds nothing.
  ASSERT_EQ(result.categories.size(), 85u);
  const Category& kept = *result.categories.back();
  EXPECT_EQ(kept.id, "assurances");
  EXPECT_EQ(kept.name, "Assurances");
  // The legacy entry carries no headerId and no dates, so the migration supplies the header and
  // stamps the given time.
  EXPECT_EQ(kept.headerId, "banque-et-assurances");
  EXPECT_EQ(kept.createdAt, kNow);
  EXPECT_EQ(findCategory(result.categories, "abonnements"), nullptr);  // unused
  // The id exists in both catalogues, so the default name replaces the stored "Hyper /
  // Supermarchés" and no remap entry is needed.
  EXPECT_EQ(findCategory(result.categories, "hyper-supermarches")->name, "Hyper/Supermarché");
  EXPECT_EQ(idsOf(result.headers), kDefaultHeaderIds);
  for (const auto& category : result.categories) EXPECT_TRUE(category->active);

  // Maps old id to new id. Two old ids may share a target: "telecommunications" and "internet"
  // both become "internet-telephone". Ids that stay as they are do not appear, and neither does
  // the dropped "abonnements".
  const CategoryRemap expected = {{"energie", "energie-autre"},
                                  {"transports", "transports-autre"},
                                  {"alimentation", "alimentation-autre"},
                                  {"logement", "logement-autre"},
                                  {"loyer", "logement-loyers"},
                                  {"emprunt", "credit"},
                                  {"telecommunications", "internet-telephone"},
                                  {"internet", "internet-telephone"},
                                  {"sante", "sante-autre"},
                                  {"loisirs", "loisirs-autre"},
                                  {"restaurants", "restaurant"},
                                  {"carburant", "transports-carburant"},
                                  {"impots", "impots-autre"},
                                  {"salaire", "salaires"},
                                  {"autres-recettes", "revenus-autre"},
                                  {"autres-depenses", "shopping-autre"}};
  EXPECT_EQ(result.remap, expected);
}

TEST(NormaliseCategories, MigratesSubsetsWithRepeatsAndInactiveEntries) {
  // A subset in another order with a repeated entry; flags other than id, name
  // and type are not compared.
  const Json stored = parseJson(R"([
    {"id": "abonnements", "name": "Abonnements", "type": "expense", "active": false},
    {"id": "internet", "name": "Internet", "type": "expense", "active": true},
    {"id": "telecommunications", "name": "Télécommunications", "type": "expense", "active": false},
    {"id": "abonnements", "name": "Abonnements", "type": "expense"},
    {"id": "salaire", "name": "Salaire", "type": "income"}
  ])");
  const NormalisedCategories result = normaliseCategories(&stored, {"abonnements"}, kNow);

  // 84 defaults plus both "abonnements" entries: repeats are carried over, not merged.
  ASSERT_EQ(result.categories.size(), 86u);
  // Two stored entries lead to this target, "internet" active and "telecommunications" inactive.
  // The target ends up inactive although one of its sources is active.
  EXPECT_FALSE(findCategory(result.categories, "internet-telephone")->active);
  EXPECT_EQ(findCategory(result.categories, "internet-telephone")->updatedAt, kNow);
  // The stored "salaire" has no "active" member, which counts as active.
  EXPECT_TRUE(findCategory(result.categories, "salaires")->active);
  EXPECT_EQ(result.categories[84]->id, "abonnements");
  EXPECT_EQ(result.categories[84]->headerId, "shopping-et-services");
  // The two copies keep their own flags: false as stored on the first, true on the second, where
  // the member is missing.
  EXPECT_FALSE(result.categories[84]->active);
  EXPECT_EQ(result.categories[85]->id, "abonnements");
  EXPECT_TRUE(result.categories[85]->active);
  // The three are "internet", "telecommunications" and "salaire"; the kept "abonnements" needs no
  // new id.
  EXPECT_EQ(result.remap.size(), 3u);
}

TEST(IsLegacyCatalogue, AnyDifferenceOnIdNameOrTypeMakesTheListCurrent) {
  // One differing entry makes the whole list current. An extra member such as headerId does not
  // count as a difference, while a missing type, an element that is no record or an id outside the
  // legacy catalogue does. An empty list is not legacy either, which agrees with it staying empty
  // in the test above.
  const struct {
    const char* list;
    bool legacy;
  } cases[] = {
      {R"([{"id": "loyer", "name": "Loyer", "type": "expense"}])", true},
      {R"([{"id": "loyer", "name": "Loyer", "type": "expense", "headerId": "x"}])", true},
      {R"([])", false},
      {R"([{"id": "loyer", "name": "Mon loyer", "type": "expense"}])", false},
      {R"([{"id": "loyer", "name": "Loyer", "type": "income"}])", false},
      {R"([{"id": "loyer", "name": "Loyer"}])", false},
      {R"([{"id": "loyer", "name": "Loyer", "type": "expense"}, 3])", false},
      {R"([{"id": "loyer", "name": "Loyer", "type": "expense"},
           {"id": "maison", "name": "Maison", "type": "expense"}])",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    // The parsed value is a temporary that lives until the end of this full expression, long
    // enough for its array to be read.
    EXPECT_EQ(isLegacyCatalogue(parseJson(c.list).asArray()), c.legacy);
  }
}

TEST(NormaliseCategories, NearlyLegacyListIsKeptAsItIs) {
  const Json stored = parseJson(R"([
    {"id": "loyer", "name": "Loyer mensuel", "type": "expense"},
    {"id": "salaire", "name": "Salaire", "type": "income"}
  ])");
  // The changed name "Loyer mensuel" takes the whole list off the migration path, so "salaire"
  // keeps its id although that entry alone matches the legacy catalogue.
  const NormalisedCategories result = normaliseCategories(&stored, {}, kNow);
  ASSERT_EQ(result.categories.size(), 2u);
  EXPECT_EQ(result.categories[0]->id, "loyer");
  // With no stored headerId the type decides: the expense goes to "autres" and the income to
  // "revenus-et-rentrees".
  EXPECT_EQ(result.categories[0]->headerId, "autres");
  EXPECT_EQ(result.categories[1]->headerId, "revenus-et-rentrees");
  EXPECT_TRUE(result.remap.empty());
  // 13 default headers plus "autres", appended last because the first category now sits under it.
  ASSERT_EQ(result.headers.size(), 14u);
  EXPECT_EQ(result.headers.back()->id, "autres");
  EXPECT_EQ(result.headers.back()->name, "Autres");
  EXPECT_EQ(result.headers.back()->type, "expense");
}

TEST(NormaliseCategories, RepairsEachStoredEntry) {
  const Json stored = parseJson(R"([
    {"id": "a", "name": "A", "type": "both", "headerId": "autres", "active": false,
     "createdAt": "", "updatedAt": "2025-01-01T00:00:00.000Z", "extra": 1},
    {"id": 42, "name": 7, "type": "other", "headerId": "custom-header"},
    {"id": "b", "name": "B", "type": "income", "headerId": "sante", "active": "no"},
    {"id": "c", "name": "C", "type": "both", "headerId": 3},
    "not a record",
    {"id": "a", "name": "Again", "type": "expense", "headerId": "energie"}
  ])");
  const NormalisedCategories result = normaliseCategories(&stored, {}, kNow);
  // Six stored elements give five categories: the bare string is dropped, and the rest keep their
  // order.
  ASSERT_EQ(result.categories.size(), 5u);

  const Category& a = *result.categories[0];
  // Usable values are kept as stored. That includes the empty createdAt, which is present and
  // therefore not replaced by the current time. The unknown member "extra" is left out of the
  // rebuilt record.
  EXPECT_EQ(a.json, parseJson(R"({"id": "a", "name": "A", "type": "both", "headerId": "autres",
      "active": false, "createdAt": "", "updatedAt": "2025-01-01T00:00:00.000Z"})"));
  EXPECT_EQ(memberNames(a.json), (std::vector<std::string>{"id", "name", "type", "headerId",
                                                           "active", "createdAt", "updatedAt"}));
  // The numeric id becomes its text, "42", and the numeric name becomes empty. The unknown type
  // falls back to "expense" and the unknown header to "autres", while the missing flag and dates
  // become true and the given time.
  EXPECT_EQ(result.categories[1]->json,
            parseJson(R"({"id": "42", "name": "", "type": "expense", "headerId": "autres",
      "active": true, "createdAt": "2026-03-15T10:00:00.000Z",
      "updatedAt": "2026-03-15T10:00:00.000Z"})"));
  EXPECT_EQ(result.categories[2]->headerId, "sante");
  // The text "no" is not a boolean, so the flag falls back to true instead of being read as a
  // refusal.
  EXPECT_TRUE(result.categories[2]->active);
  EXPECT_EQ(result.categories[3]->headerId, "autres");  // type both, unreadable header
  EXPECT_EQ(result.categories[4]->id, "a");             // ids are not made unique
  EXPECT_EQ(result.headers.back()->id, "autres");
}

TEST(NormaliseCategories, AutresHeaderOnlyWhenUsed) {
  const Json stored =
      parseJson(R"([{"id": "x", "name": "X", "type": "expense", "headerId": "sante"}])");
  EXPECT_EQ(idsOf(normaliseCategories(&stored, {}, kNow).headers), kDefaultHeaderIds);
}

TEST(UsedCategoryIds, CollectsNonEmptyTextIdsOfRecords) {
  const Json operations = parseJson(
      R"([{"categoryId": "loyer"}, {"categoryId": ""}, {"categoryId": 4}, "x", {"id": "y"}])");
  const Json recurring = parseJson(R"([{"categoryId": "salaire"}, null])");
  const Json budgets = parseJson(R"([{"categoryId": "loyer"}, {"categoryId": "impots"}])");
  // The three lists merge into one set, so "loyer", used by an operation and by a budget, appears
  // once. An empty id, a number, a bare string, a null and a record without categoryId are skipped
  // without an error.
  EXPECT_EQ(usedCategoryIds(operations.asArray(), recurring.asArray(), budgets.asArray()),
            (std::set<std::string>{"impots", "loyer", "salaire"}));
}

TEST(RemapCategoryIds, ReplacesOnlyRemappedIdsInPlace) {
  const Json list = parseJson(R"([
    {"id": "1", "categoryId": "loyer", "amount": -50000, "updatedAt": "t"},
    {"id": "2", "categoryId": "courses"},
    {"id": "3"},
    7
  ])");
  const CategoryRemap remap = {{"loyer", "logement-loyers"}};
  // Elements without a remapped id come through unchanged, even the bare number, so the result has
  // as many elements as the input. The stored updatedAt "t" also stays: remapping does not stamp a
  // record.
  const JsonArray result = remapCategoryIds(list.asArray(), remap);
  EXPECT_EQ(Json(result), parseJson(R"([
    {"id": "1", "categoryId": "logement-loyers", "amount": -50000, "updatedAt": "t"},
    {"id": "2", "categoryId": "courses"},
    {"id": "3"},
    7
  ])"));
  // The new id takes the place of the old one; the member is not moved to the end of the record.
  EXPECT_EQ(memberNames(result[0]),
            (std::vector<std::string>{"id", "categoryId", "amount", "updatedAt"}));
  EXPECT_EQ(Json(remapCategoryIds(list.asArray(), {})), list);
}

TEST(CategoryTypes, FitAndLabel) {
  // Both categories have the same header and differ in type, so the results below show that the
  // fit follows the type.
  const Category both = Category::make("x", "X", "both", "autres", true, "", "");
  const Category income = Category::make("y", "Y", "income", "autres", true, "", "");
  EXPECT_TRUE(categoryFitsType(both, "income"));
  EXPECT_TRUE(categoryFitsType(both, "expense"));
  EXPECT_TRUE(categoryFitsType(income, "income"));
  EXPECT_FALSE(categoryFitsType(income, "expense"));
  EXPECT_EQ(categoryTypeLabel("income"), "Recette");
  EXPECT_EQ(categoryTypeLabel("both"), "Dépense ou recette");
  EXPECT_EQ(categoryTypeLabel("expense"), "Dépense");
  // Unknown text falls back to the expense label.
  EXPECT_EQ(categoryTypeLabel("anything"), "Dépense");
}

TEST(CategoryOptions, GroupsByHeaderThenOrphans) {
  const RecordList<CategoryHeader> headers = defaultCategoryHeaders();
  // Makes every category an "expense", even the transfer, whose header is of type "both". The
  // groups expected below therefore depend on headerId and not on type.
  const auto make = [](std::string id, std::string name, std::string header, bool active) {
    return std::make_shared<const Category>(Category::make(std::move(id), std::move(name),
                                                           "expense", std::move(header), active,
                                                           std::string(kNow), std::string(kNow)));
  };
  // Offered in document order: headers are taken in header order, categories
  // in offered order within a header.
  const RecordList<Category> offered = {
      make("orphan", "Sans en-tête", "autres", true),
      make("virement-interne", "Virement interne", "transaction-exclue", true),
      make("pharmacie", "Pharmacie", "sante", false),
      make("restaurant", "Restaurant", "alimentation", true),
      make("consultation", "Consultation médicale", "sante", true),
  };
  // Gives nullopt for ids that take no suffix. The text has no leading space, so the space before
  // the arrow in the expected option comes from categoryOptions.
  const CategorySuffix suffix = [](std::string_view id) -> std::optional<std::string> {
    if (id == kInternalTransferCategoryId) return "→ Livret A";
    return std::nullopt;
  };

  // Headers without an offered category yield no group, so the 13 headers give three. "autres" is
  // not among them, and the orphan goes into a closing "Autres" group. "pharmacie" precedes
  // "consultation" because it was offered first, and it is marked as inactive because the third
  // argument is true.
  EXPECT_EQ(
      categoryOptions(headers, offered, true, suffix),
      (CategoryOptions{
          {"Alimentation", {{"restaurant", "Restaurant"}}},
          {"Santé",
           {{"pharmacie", "Pharmacie (Désactivée)"}, {"consultation", "Consultation médicale"}}},
          {"Transaction exclue", {{"virement-interne", "Virement interne → Livret A"}}},
          {"Autres", {{"orphan", "Sans en-tête"}}},
      }));

  // Unmarked, without suffix, and with the "autres" header listed: the orphan
  // now has a header of its own, listed under its name.
  RecordList<CategoryHeader> withOther = headers;
  withOther.push_back(std::make_shared<const CategoryHeader>(otherCategoryHeader()));
  const CategoryOptions unmarked = categoryOptions(withOther, offered, false);
  // Still four groups: the orphan appears under the listed header and is not repeated in a closing
  // group.
  ASSERT_EQ(unmarked.size(), 4u);
  EXPECT_EQ(unmarked[1].options[0].text, "Pharmacie");
  EXPECT_EQ(unmarked[2].options[0].text, "Virement interne");
  EXPECT_EQ(unmarked[3], (CategoryOptionGroup{"Autres", {{"orphan", "Sans en-tête"}}}));

  EXPECT_TRUE(categoryOptions(headers, {}, true).empty());
}

}  // namespace
}  // namespace calepa
