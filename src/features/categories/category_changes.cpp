/*
 * Builds changed categories and documents as new values, leaving the ones passed in untouched. A
 * save runs checkCategoryForm first, because newCategory and editedCategory take a header the
 * caller has already found; their category then goes through upsertCategory to give the next
 * document. New ids and time stamps come from the ChangeContext, so one change carries one time.
 */
#include "features/categories/category_changes.h"

#include <memory>
#include <utility>

#include "features/document/record_fields.h"
#include "features/document/record_list_ops.h"

namespace calepa {

const CategoryHeader* findCategoryHeader(const RecordList<CategoryHeader>& headers,
                                         std::string_view headerId) {
  return headers.findRecord(headerId);
}

const Category* findCategory(const RecordList<Category>& categories, std::string_view categoryId) {
  return categories.findRecord(categoryId);
}

std::optional<std::string_view> checkCategoryForm(const RecordList<CategoryHeader>& headers,
                                                  std::string_view name,
                                                  std::string_view headerId) {
  // The name is checked before the header, so a form that fails both reports only the name. A name
  // made only of spaces counts as empty.
  if (trimText(name).empty()) return "errors.nameRequired";
  if (findCategoryHeader(headers, headerId) == nullptr) return "categories.headerRequired";
  return std::nullopt;
}

Category newCategory(std::string_view name, const CategoryHeader& header,
                     const ChangeContext& context) {
  return Category::make(context.ids.next(), trimmedText(name), header.type, header.id, true,
                        context.now, context.now);
}

Category editedCategory(const Category& category, std::string_view name,
                        const CategoryHeader& header, const ChangeContext& context) {
  // Starts from the stored JSON rather than from the typed fields, so members this code does not
  // know survive the edit. Reading the result back keeps the typed fields in step with the JSON.
  return Category::fromJson(category.json.with("name", Json(trimmedText(name)))
                                .with("type", Json(header.type))
                                .with("headerId", Json(header.id))
                                .with("updatedAt", Json(context.now)));
}

AppData upsertCategory(const AppData& document, const Category& category) {
  AppData next = document;
  next.categories = upsertRecord(document.categories, std::make_shared<const Category>(category));
  return next;
}

AppData setCategoryActive(const AppData& document, std::string_view categoryId, bool active,
                          const ChangeContext& context) {
  AppData next = document;
  next.categories =
      setRecordActive(document.categories, categoryId, active, [&](const Category& stored) {
        return Category::fromJson(
            stored.json.with("active", Json(active)).with("updatedAt", Json(context.now)));
      });
  return next;
}

}  // namespace calepa
