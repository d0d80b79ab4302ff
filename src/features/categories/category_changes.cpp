/*
 * Looks up, checks and rewrites category records without touching the document passed in. Each
 * change copies the AppData, whose lists hold shared constant records, and swaps in new records
 * for those concerned, so the others keep their address and the commands can detect a change by
 * comparing pointers. The form check comes before building a category, because the builders take a
 * header that has already been found.
 */
#include "features/categories/category_changes.h"

#include <memory>
#include <utility>

#include "features/document/record_fields.h"

namespace calepa {

const CategoryHeader* findCategoryHeader(const RecordList<CategoryHeader>& headers,
                                         std::string_view headerId) {
  for (const auto& header : headers) {
    if (header->id == headerId) return header.get();
  }
  return nullptr;
}

const Category* findCategory(const RecordList<Category>& categories, std::string_view categoryId) {
  for (const auto& category : categories) {
    if (category->id == categoryId) return category.get();
  }
  return nullptr;
}

std::optional<std::string_view> checkCategoryForm(const RecordList<CategoryHeader>& headers,
                                                  std::string_view name,
                                                  std::string_view headerId) {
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
  // The members are replaced in the stored JSON instead of rebuilding the record, so the id, the
  // active flag, createdAt and members unknown to this code survive the edit.
  return Category::fromJson(category.json.with("name", Json(trimmedText(name)))
                                .with("type", Json(header.type))
                                .with("headerId", Json(header.id))
                                .with("updatedAt", Json(context.now)));
}

AppData upsertCategory(const AppData& document, const Category& category) {
  AppData next = document;
  auto stored = std::make_shared<const Category>(category);
  for (auto& each : next.categories) {
    if (each->id == category.id) {
      each = std::move(stored);
      return next;
    }
  }
  next.categories.push_back(std::move(stored));
  return next;
}

AppData setCategoryActive(const AppData& document, std::string_view categoryId, bool active,
                          const ChangeContext& context) {
  AppData next = document;
  for (auto& each : next.categories) {
    // Entries that already have the flag keep their pointer, so a call that alters nothing returns
    // lists equal to the old ones and counts as no change.
    if (each->id != categoryId || each->active == active) continue;
    each = std::make_shared<const Category>(Category::fromJson(
        each->json.with("active", Json(active)).with("updatedAt", Json(context.now))));
  }
  return next;
}

}  // namespace calepa
