/*
 * Builds the category catalogue from fixed tables and turns a stored category list into typed
 * records filed under known headers. normaliseCategories is the load path: it takes the defaults
 * when there is no list, migrates a list recognised as the old flat catalogue, and otherwise
 * normalises the entries one by one. A migration also yields a remap, which remapCategoryIds then
 * applies to lists that still carry old ids. usedCategoryIds has to run on those lists before the
 * remap, since the migration looks up old ids in its result. The remaining functions build the
 * labels and grouped options of the pickers from finished records.
 */
#include "features/categories/catalogue.h"

#include <array>
#include <memory>
#include <utility>

#include "core/texts.h"

namespace calepa {
namespace {

// Holds views only, so the texts must outlive the table; the string literals and constants used in
// it do.
struct DefaultCategory {
  std::string_view id, name;
};
struct DefaultHeader {
  std::string_view id, name, type;
  // Listing order here is the order defaultCategories emits. A category has no type of its own: it
  // takes its header's.
  std::vector<DefaultCategory> categories;
};

// Built on the first call and shared by reference afterwards. Header ids and category ids are
// separate sets, but a category id must stay unique across all headers, because records and
// operations refer to a category by that id alone.
const std::vector<DefaultHeader>& catalogue() {
  static const std::vector<DefaultHeader> headers = {
      {"alimentation",
       "Alimentation",
       kExpenseType,
       {{"hyper-supermarches", "Hyper/Supermarché"},
        {"petit-commercant", "Petit commerçant"},
        {"restaurant", "Restaurant"},
        {"restauration-rapide", "Restauration rapide"},
        {"alimentation-autre", "Alimentation - autre"}}},
      {"banque-et-assurances",
       "Banque et assurances",
       kExpenseType,
       {{"credit", "Crédit"},
        {"credit-consommation", "Crédit consommation"},
        {"frais-bancaires", "Frais bancaires"},
        {"frais-incidents", "Frais d\u2019incidents"},
        {"titres", "Titres"},
        {"banque-autre", "Banque - autre"}}},
      {"education-et-famille",
       "Education et famille",
       kExpenseType,
       {{"assurance-scolaire", "Assurance scolaire"},
        {"fournitures-scolaires", "Fournitures scolaires"},
        {"garde-enfant", "Garde d\u2019enfant"},
        {"education-autre", "Education et famille - autre"}}},
      {"energie",
       "Energie",
       kExpenseType,
       {{"eau", "Eau"},
        {"electricite", "Électricité"},
        {"gaz", "Gaz"},
        {"chauffage", "Chauffage"},
        {"energie-autre", "Énergie - autre"}}},
      {"impots-et-taxes",
       "Impôts et taxes",
       kExpenseType,
       {{"contribution-sociale", "Contribution sociale (CSG, CRDS...)"},
        {"taxe-fonciere", "Taxe foncière"},
        {"impots-revenu", "Impôts sur le revenu"},
        {"impots-autre", "Impôts et taxes - autre"}}},
      {"juridique-et-administratif",
       "Juridique et administratif",
       kExpenseType,
       {{"avocats", "Avocats"},
        {"frais-huissiers", "Frais d\u2019huissiers"},
        {"juridique-verse", "Juridique administratif versé"},
        {"juridique-autre", "Juridique administratif - autre"}}},
      {"logement-maison",
       "Logement - maison",
       kExpenseType,
       {{"ameublement", "Ameublement et appareil"},
        {"assurance-habitation", "Assurance habitation"},
        {"credit-immobilier", "Crédit immobilier"},
        {"logement-energie", "Energie (eau, gaz, electricite, fioul)"},
        {"internet-telephone", "Internet et téléphone"},
        {"logement-loyers", "Loyers et frais"},
        {"travaux", "Travaux - Entretien"},
        {"logement-autre", "Logement - maison - autre"}}},
      {"loisirs-et-vacances",
       "Loisirs et vacances",
       kExpenseType,
       {{"bar", "Bar"},
        {"livre-musee-cinema", "Livre, musée, cinéma"},
        {"hebergement", "Hébergement"},
        {"livres-magazines", "Livres, Magazines"},
        {"sport-music", "Sport, musique et équipement"},
        {"video-jeux", "Vidéo, Musique & jeux"},
        {"loisirs-autre", "Loisirs et vacances - autre"}}},
      {"revenus-et-rentrees",
       "Revenus et rentrées d\u2019argent",
       kIncomeType,
       {{"aides-allocations", "Aides et allocations"},
        {"dividendes", "Dividendes et placements"},
        {"dons-recus", "Dons et cadeaux reçus"},
        {"notes-de-frais", "Notes de frais"},
        {"pension-alimentaire", "Pension alimentaire"},
        {"pension-retraite", "Pension de retraite"},
        {"remboursement-soins", "Remboursement de soins"},
        {"revenu-locatifs", "Revenu locatifs"},
        {"salaires", "Salaires"},
        {"revenus-autre", "Revenus et rentrées d\u2019argent - autre"}}},
      {"sante",
       "Santé",
       kExpenseType,
       {{"consultation", "Consultation médicale"},
        {"mutuelle", "Mutuelle"},
        {"optique", "Optique"},
        {"pharmacie", "Pharmacie"},
        {"sante-autre", "Santé - autre"}}},
      {"shopping-et-services",
       "Shopping et services",
       kExpenseType,
       {{"aides-domicile", "Aides et services à domicile"},
        {"alcool", "Alcool"},
        {"animaux", "Animaux domestiques"},
        {"cadeaux", "Cadeaux et dons"},
        {"coiffeurs", "Coiffeurs et soins du corps"},
        {"high-tech", "High-Tech/Electroménager"},
        {"hotels", "Hôtels"},
        {"papeterie", "Papeterie et fournitures"},
        {"poste", "Poste et colis"},
        {"presse", "Presse"},
        {"tabac-presse", "Tabac-Presse"},
        {"vetements", "Vêtements et chaussures"},
        {"shopping-autre", "Shopping et services - autre"}}},
      {"transaction-exclue",
       "Transaction exclue",
       kBothType,
       {{"exclue", "Transaction exclue"}, {kInternalTransferCategoryId, "Virement interne"}}},
      {"transports-auto",
       "Transports auto",
       kExpenseType,
       {{"accessoires-vehicule", "Accessoires pour véhicule"},
        {"assurance-auto", "Assurance auto"},
        {"transports-carburant", "Carburant"},
        {"entretien-vehicule", "Entretien de véhicule"},
        {"location-vehicule", "Location de voiture et moto"},
        {"peages", "Péages et stationnement"},
        {"taxi-vtc", "Taxi et VTC"},
        {"train-avions", "Train, avions et ferrys"},
        {"transports-commun", "Transports en commun"},
        {"velo", "Vélo"},
        {"transports-autre", "Transports - autre"}}},
  };
  return headers;
}

// The flat catalogue of older documents. `target` is the default category an
// entry becomes; `header` is where an entry without a target is kept.
struct LegacyEntry {
  // `name` and `type` serve recognition: isLegacyCatalogue compares them exactly, so changing even
  // a space in a label stops old lists from being migrated. Each row gives either a target or a
  // header.
  std::string_view id, name, type, target, header;
};
// Keep the size equal to the number of rows: a larger one would add blank entries that findLegacy
// could match on an empty id. Two rows may share a target, as "telecommunications" and "internet"
// do.
constexpr std::array<LegacyEntry, 19> kLegacyCatalogue = {{
    {"energie", "Énergie", kExpenseType, "energie-autre", ""},
    {"transports", "Transports", kExpenseType, "transports-autre", ""},
    {"hyper-supermarches", "Hyper / Supermarchés", kExpenseType, "hyper-supermarches", ""},
    {"alimentation", "Alimentation", kExpenseType, "alimentation-autre", ""},
    {"logement", "Logement", kExpenseType, "logement-autre", ""},
    {"loyer", "Loyer", kExpenseType, "logement-loyers", ""},
    {"emprunt", "Emprunt", kExpenseType, "credit", ""},
    {"assurances", "Assurances", kExpenseType, "", "banque-et-assurances"},
    {"telecommunications", "Télécommunications", kExpenseType, "internet-telephone", ""},
    {"internet", "Internet", kExpenseType, "internet-telephone", ""},
    {"sante", "Santé", kExpenseType, "sante-autre", ""},
    {"loisirs", "Loisirs", kExpenseType, "loisirs-autre", ""},
    {"restaurants", "Restaurants", kExpenseType, "restaurant", ""},
    {"carburant", "Carburant", kExpenseType, "transports-carburant", ""},
    {"abonnements", "Abonnements", kExpenseType, "", "shopping-et-services"},
    {"impots", "Impôts", kExpenseType, "impots-autre", ""},
    {"salaire", "Salaire", kIncomeType, "salaires", ""},
    {"autres-recettes", "Autres recettes", kIncomeType, "revenus-autre", ""},
    {"autres-depenses", "Autres dépenses", kExpenseType, "shopping-autre", ""},
}};

// The pointer refers to the static table, so it stays valid for the whole run; nullptr means the
// id is not an old one.
const LegacyEntry* findLegacy(std::string_view id) {
  for (const LegacyEntry& entry : kLegacyCatalogue) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

// Lets the migration check that a target really exists in the default catalogue before an old
// entry is dropped in its favour.
bool isDefaultCategoryId(std::string_view id) {
  for (const DefaultHeader& header : catalogue()) {
    for (const DefaultCategory& category : header.categories) {
      if (category.id == id) return true;
    }
  }
  return false;
}

// Accepts the result of find directly: a missing member reads as empty text. The text is copied,
// so the result does not depend on the Json it came from.
std::string textOf(const Json* value) {
  return std::string(value != nullptr ? value->asString() : std::string_view());
}

// Unlike textOf, keeps an id stored as a number by writing it out as text. Other kinds give an
// empty id.
std::string idText(const Json* value) {
  if (value == nullptr) return {};
  if (value->isString()) return std::string(value->asString());
  if (value->isNumber()) {
    std::string text;
    writeJsNumber(text, value->asNumber());
    return text;
  }
  return {};
}

// Rebuilds the entry through Category::make, so only the seven known members survive and anything
// else stored on it is dropped. The caller chooses the header, because the two load paths file
// entries differently.
Category normaliseCategoryEntry(const Json& entry, std::string_view now, std::string headerId) {
  // A stored text is kept as it is, without checking that it is a date; a missing member or
  // another kind becomes `now`.
  const auto stamp = [&](std::string_view name) {
    const Json* value = entry.find(name);
    return std::string(value != nullptr && value->isString() ? value->asString() : now);
  };
  const std::string storedType = textOf(entry.find("type"));
  // Anything but "income" or "both" becomes "expense", including a missing type.
  const std::string type =
      storedType == kIncomeType || storedType == kBothType ? storedType : std::string(kExpenseType);
  const Json* active = entry.find("active");
  // Only a stored boolean false deactivates. A missing member, null or 0 leaves the category
  // active.
  const bool isActive = !(active != nullptr && active->isBool() && !active->asBool());
  return Category::make(idText(entry.find("id")), textOf(entry.find("name")), type,
                        std::move(headerId), isActive, stamp("createdAt"), stamp("updatedAt"));
}

// Headers are never read from the document: they are the defaults, plus "autres" at the end if a
// category needs it. The list passed in must therefore be complete.
RecordList<CategoryHeader> rebuildHeaders(const RecordList<Category>& categories) {
  RecordList<CategoryHeader> headers = defaultCategoryHeaders();
  for (const auto& category : categories) {
    if (category->headerId == kOtherHeaderId) {
      // Stopping at the first match keeps the fallback header from being listed more than once.
      headers.push_back(std::make_shared<const CategoryHeader>(otherCategoryHeader()));
      break;
    }
  }
  return headers;
}

// The result starts from the full default catalogue. An old entry with a target disappears into
// it, leaving a remap and possibly an inactive mark; one without a target is kept as an extra only
// if something uses it.
NormalisedCategories migrateLegacyCatalogue(const JsonArray& stored,
                                            const std::set<std::string>& used,
                                            std::string_view now) {
  // Holds target ids, not old ids, because it is checked against the default categories further
  // down.
  std::set<std::string> deactivate;
  CategoryRemap remap;
  RecordList<Category> extras;
  for (const Json& entry : stored) {
    const Json* idValue = entry.find("id");
    if (!entry.isObject() || idValue == nullptr || !idValue->isString()) continue;
    const std::string id(idValue->asString());
    const LegacyEntry* legacy = findLegacy(id);
    if (legacy != nullptr && !legacy->target.empty() && isDefaultCategoryId(legacy->target)) {
      // "loyer" gives the remap "loyer" to "logement-loyers", while "hyper-supermarches" keeps its
      // id and needs none.
      if (legacy->target != id) remap[id] = std::string(legacy->target);
      const Json* active = entry.find("active");
      if (active != nullptr && active->isBool() && !active->asBool()) {
        // One inactive source is enough: if "internet" is inactive and "telecommunications"
        // active, their common target "internet-telephone" ends up inactive.
        deactivate.emplace(legacy->target);
      }
      continue;
    }
    // Tested only after the mapped entries, which need no use to be migrated. An unmapped entry
    // that nothing refers to is dropped here.
    if (used.count(id) == 0) continue;
    std::string header;
    if (legacy != nullptr && !legacy->header.empty()) {
      // "assurances", if used, stays a category with its own id under "banque-et-assurances", so
      // the operations naming it need no remap.
      header = legacy->header;
    } else {
      header = textOf(entry.find("type")) == kIncomeType ? "revenus-et-rentrees"
                                                         : std::string(kOtherHeaderId);
    }
    extras.push_back(
        std::make_shared<const Category>(normaliseCategoryEntry(entry, now, std::move(header))));
  }

  RecordList<Category> categories = defaultCategories(now);
  for (auto& category : categories) {
    if (deactivate.count(category->id) != 0) {
      // Records are shared and const, so the pointer is replaced rather than the record changed.
      // Reading the new Json back through fromJson keeps the `active` field and the stored member
      // in agreement.
      category = std::make_shared<const Category>(
          Category::fromJson(category->json.with("active", false)));
    }
  }
  // Extras must be in the list before rebuildHeaders runs, or a header needed only by them would
  // be missing.
  categories.insert(categories.end(), extras.begin(), extras.end());
  RecordList<CategoryHeader> headers = rebuildHeaders(categories);
  return {std::move(headers), std::move(categories), std::move(remap)};
}

// Keeps the stored order and adds no default category, so an empty list stays empty and still gets
// the default headers. Entries that are not records are skipped; duplicate ids are not merged.
NormalisedCategories normaliseCatalogue(const JsonArray& stored, std::string_view now) {
  RecordList<Category> categories;
  for (const Json& entry : stored) {
    if (!entry.isObject()) continue;
    const Json* headerValue = entry.find("headerId");
    std::string header;
    // A header id that is missing, not text or unknown is replaced according to the stored type:
    // "income" goes to "revenus-et-rentrees", everything else, "both" included, to "autres".
    if (headerValue != nullptr && headerValue->isString() &&
        isKnownHeaderId(headerValue->asString())) {
      header = headerValue->asString();
    } else {
      header = textOf(entry.find("type")) == kIncomeType ? "revenus-et-rentrees"
                                                         : std::string(kOtherHeaderId);
    }
    categories.push_back(
        std::make_shared<const Category>(normaliseCategoryEntry(entry, now, std::move(header))));
  }
  RecordList<CategoryHeader> headers = rebuildHeaders(categories);
  // The remap is empty because this path replaces no category id by another.
  return {std::move(headers), std::move(categories), {}};
}

}  // namespace

CategoryHeader CategoryHeader::fromJson(Json json) {
  CategoryHeader header;
  header.id = textOf(json.find("id"));
  header.name = textOf(json.find("name"));
  header.type = textOf(json.find("type"));
  // Moved last: the lookups above read from `json`, which must still hold its members at that
  // point.
  header.json = std::move(json);
  return header;
}

// Goes through fromJson so that the typed fields are derived from the very Json that is stored.
// The order of the members here is their order in the file.
CategoryHeader CategoryHeader::make(std::string id, std::string name, std::string type) {
  return fromJson(Json(JsonObject{{"id", Json(std::move(id))},
                                  {"name", Json(std::move(name))},
                                  {"type", Json(std::move(type))}}));
}

Category Category::fromJson(Json json) {
  Category category;
  category.id = textOf(json.find("id"));
  category.name = textOf(json.find("name"));
  category.type = textOf(json.find("type"));
  category.headerId = textOf(json.find("headerId"));
  const Json* active = json.find("active");
  // Same rule as in normaliseCategoryEntry: only an exact false turns the category off.
  category.active = !(active != nullptr && active->isBool() && !active->asBool());
  category.createdAt = textOf(json.find("createdAt"));
  category.updatedAt = textOf(json.find("updatedAt"));
  // As for headers, the move comes after the last lookup. Changing a typed field later would not
  // change `json`; build a new record instead, as the migration does.
  category.json = std::move(json);
  return category;
}

// Both forms of the record come from one object, so they cannot differ at creation. Member order
// here is the file order.
Category Category::make(std::string id, std::string name, std::string type, std::string headerId,
                        bool active, std::string createdAt, std::string updatedAt) {
  return fromJson(Json(JsonObject{{"id", Json(std::move(id))},
                                  {"name", Json(std::move(name))},
                                  {"type", Json(std::move(type))},
                                  {"headerId", Json(std::move(headerId))},
                                  {"active", Json(active)},
                                  {"createdAt", Json(std::move(createdAt))},
                                  {"updatedAt", Json(std::move(updatedAt))}}));
}

RecordList<CategoryHeader> defaultCategoryHeaders() {
  RecordList<CategoryHeader> headers;
  for (const DefaultHeader& header : catalogue()) {
    headers.push_back(std::make_shared<const CategoryHeader>(CategoryHeader::make(
        std::string(header.id), std::string(header.name), std::string(header.type))));
  }
  return headers;
}

// Each category copies its header's type and id: "salaires" becomes "income" under
// "revenus-et-rentrees", and "exclue" becomes "both".
RecordList<Category> defaultCategories(std::string_view now) {
  RecordList<Category> categories;
  for (const DefaultHeader& header : catalogue()) {
    for (const DefaultCategory& category : header.categories) {
      categories.push_back(std::make_shared<const Category>(Category::make(
          std::string(category.id), std::string(category.name), std::string(header.type),
          std::string(header.id), true, std::string(now), std::string(now))));
    }
  }
  return categories;
}

// Not part of catalogue(), so defaultCategoryHeaders never lists it; rebuildHeaders adds it on
// demand.
CategoryHeader otherCategoryHeader() {
  return CategoryHeader::make(std::string(kOtherHeaderId), "Autres", std::string(kExpenseType));
}

bool isKnownHeaderId(std::string_view headerId) {
  // Needs its own test because the fallback header is absent from the table searched below.
  if (headerId == kOtherHeaderId) return true;
  for (const DefaultHeader& header : catalogue()) {
    if (header.id == headerId) return true;
  }
  return false;
}

// All or nothing: a single added, renamed or retyped entry sends the whole list to
// normaliseCatalogue, which keeps it as the user's own. Order, repeats, missing old entries and
// other members such as `active` do not matter.
bool isLegacyCatalogue(const JsonArray& stored) {
  // Without this, the loop would accept an empty list and the migration would fill it with the
  // default categories.
  if (stored.empty()) return false;
  for (const Json& entry : stored) {
    if (!entry.isObject()) return false;
    const Json* id = entry.find("id");
    const Json* name = entry.find("name");
    const Json* type = entry.find("type");
    if (id == nullptr || !id->isString() || name == nullptr || !name->isString() ||
        type == nullptr || !type->isString()) {
      return false;
    }
    const LegacyEntry* legacy = findLegacy(id->asString());
    // The current defaults do not pass for old ones: "hyper-supermarches" exists in both, but
    // "Hyper/Supermarché" differs from "Hyper / Supermarchés".
    if (legacy == nullptr || legacy->name != name->asString() || legacy->type != type->asString()) {
      return false;
    }
  }
  return true;
}

// After a migration the caller must apply the returned remap to its lists, or an operation on
// "loyer" would name a category that is no longer in the catalogue.
NormalisedCategories normaliseCategories(const Json* storedCategories,
                                         const std::set<std::string>& usedCategoryIds,
                                         std::string_view now) {
  if (storedCategories == nullptr || !storedCategories->isArray()) {
    return {defaultCategoryHeaders(), defaultCategories(now), {}};
  }
  const JsonArray& stored = storedCategories->asArray();
  // The used ids matter only on this path; a list that is not the old catalogue keeps unused
  // categories too.
  if (isLegacyCatalogue(stored)) return migrateLegacyCatalogue(stored, usedCategoryIds, now);
  return normaliseCatalogue(stored, now);
}

std::set<std::string> usedCategoryIds(const JsonArray& operations,
                                      const JsonArray& recurringOperations,
                                      const JsonArray& budgets) {
  std::set<std::string> used;
  // Pointers avoid copying the three lists; the ids all go into one set, so one use in any list is
  // enough to keep a category.
  for (const JsonArray* list : {&operations, &recurringOperations, &budgets}) {
    for (const Json& entry : *list) {
      const Json* id = entry.find("categoryId");  // nullptr for non-records
      if (id != nullptr && id->isString() && !id->asString().empty()) used.emplace(id->asString());
    }
  }
  return used;
}

// Each id is looked up once and its target is not looked up again, so a remap must lead straight
// to the final id.
JsonArray remapCategoryIds(const JsonArray& list, const CategoryRemap& remap) {
  if (remap.empty()) return list;
  JsonArray result;
  result.reserve(list.size());
  for (const Json& entry : list) {
    // Entries that are not records, or whose id is not text, fall through and are copied
    // unchanged, so the result has the same length and order as the input.
    const Json* id = entry.isObject() ? entry.find("categoryId") : nullptr;
    if (id != nullptr && id->isString()) {
      const auto target = remap.find(std::string(id->asString()));
      if (target != remap.end()) {
        result.push_back(entry.with("categoryId", Json(target->second)));
        continue;
      }
    }
    result.push_back(entry);
  }
  return result;
}

bool categoryFitsType(const Category& category, std::string_view direction) {
  return category.type == kBothType || category.type == direction;
}

// An unknown type is labelled as an expense, in line with the type normaliseCategoryEntry would
// give it.
std::string categoryTypeLabel(std::string_view type) {
  if (type == kIncomeType) return translate("operations.income");
  if (type == kBothType) return translate("categories.both");
  return translate("operations.expense");
}

std::string categoryOptionText(const Category& category, bool markInactive,
                               const CategorySuffix& suffix) {
  std::string text = category.name;
  // The default argument is an empty function, and calling one would throw std::bad_function_call.
  if (suffix) {
    const std::optional<std::string> extra = suffix(category.id);
    // No value and an empty text are treated alike, so the name never gets a trailing space.
    if (extra && !extra->empty()) {
      text += ' ';
      text += *extra;
    }
  }
  if (markInactive && !category.active) {
    text += " (";
    text += translate("categories.inactive");
    text += ')';
  }
  return text;
}

// An offered category lands in exactly one group: that of its header when the header is listed,
// otherwise the last one. Each header scans all offered categories, which preserves their order
// within the group.
CategoryOptions categoryOptions(const RecordList<CategoryHeader>& headers,
                                const RecordList<Category>& offered, bool markInactive,
                                const CategorySuffix& suffix) {
  // The views point into the header records, which `headers` keeps alive during the call. The set
  // is filled before grouping, so the orphan test does not depend on which groups turned out
  // empty.
  std::set<std::string_view> headerIds;
  for (const auto& header : headers) headerIds.insert(header->id);
  CategoryOptions groups;
  std::set<std::string_view> emitted;
  for (const auto& header : headers) {
    // A header listed twice gives one group.
    if (!emitted.insert(header->id).second) continue;
    CategoryOptionGroup group{header->name, {}};
    for (const auto& category : offered) {
      if (category->headerId == header->id) {
        group.options.push_back(
            {category->id, categoryOptionText(*category, markInactive, suffix)});
      }
    }
    // A header with nothing on offer is left out, so a picker never shows an empty group.
    if (!group.options.empty()) groups.push_back(std::move(group));
  }
  CategoryOptionGroup orphans{translate("categories.other"), {}};
  for (const auto& category : offered) {
    // Catches categories whose header is not listed. When "autres" itself is among `headers`, its
    // categories were already grouped above and do not appear again here.
    if (headerIds.count(category->headerId) == 0) {
      orphans.options.push_back(
          {category->id, categoryOptionText(*category, markInactive, suffix)});
    }
  }
  if (!orphans.options.empty()) groups.push_back(std::move(orphans));
  return groups;
}

}  // namespace calepa
