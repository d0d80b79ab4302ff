/*
 * Builds the JSON view of the catalogue by scanning the document's categories once per header,
 * then once more for those whose header id matches none. Ids and the active flag go out as stored,
 * while the type codes are turned into French labels on the way. The document is only read.
 */
#include "features/categories/categories_card.h"

#include <utility>

#include "core/texts.h"
#include "features/categories/catalogue.h"
#include "features/categories/category_changes.h"

namespace calepa {
namespace {

Json categoryRow(const Category& category) {
  return Json(JsonObject{{"id", Json(category.id)},
                         {"name", Json(category.name)},
                         {"type", Json(categoryTypeLabel(category.type))},
                         {"active", Json(category.active)}});
}

Json group(std::string_view headerId, std::string_view name, JsonArray rows) {
  return Json(JsonObject{
      {"headerId", Json(headerId)}, {"name", Json(name)}, {"rows", Json(std::move(rows))}});
}

}  // namespace

Json categoriesCardView(const AppData& document) {
  JsonArray groups;
  JsonArray headers;
  for (const auto& header : document.categoryHeaders) {
    JsonArray rows;
    for (const auto& category : document.categories) {
      if (category->headerId == header->id) rows.push_back(categoryRow(*category));
    }
    groups.push_back(group(header->id, header->name, std::move(rows)));
    headers.emplace_back(JsonObject{{"id", Json(header->id)},
                                    {"name", Json(header->name)},
                                    {"typeLabel", Json(categoryTypeLabel(header->type))}});
  }
  JsonArray orphans;
  for (const auto& category : document.categories) {
    // The lookup goes over the same header list as the loop above, so a category shown under a
    // header is not repeated here. An empty headerId that matches no header also ends up in this
    // group.
    if (findCategoryHeader(document.categoryHeaders, category->headerId) == nullptr) {
      orphans.push_back(categoryRow(*category));
    }
  }
  if (!orphans.empty()) {
    groups.push_back(group(kOtherHeaderId, translate("categories.other"), std::move(orphans)));
  }
  return Json(
      JsonObject{{"groups", Json(std::move(groups))}, {"headers", Json(std::move(headers))}});
}

}  // namespace calepa
