#pragma once

// The changes of the category catalogue that the settings card makes: adding
// a category, editing it, deactivating it. A category's type always follows
// its header. (Deleting a category reaches into operations, recurring
// operations and budgets: features/document/category_deletion.h.)

#include <optional>
#include <string>
#include <string_view>

#include "features/categories/catalogue.h"
#include "features/document/change.h"
#include "features/document/document.h"

namespace calepa {

// The first failed check of the category form, as its catalogue key: the
// trimmed name is empty ("errors.nameRequired"), or the header is not one of
// the document's headers ("categories.headerRequired"). Nothing when both pass.
std::optional<std::string_view> checkCategoryForm(const RecordList<CategoryHeader>& headers,
                                                  std::string_view name, std::string_view headerId);

// A new active category: a new id, the name trimmed, the header's id and type,
// both stamps now.
Category newCategory(std::string_view name, const CategoryHeader& header,
                     const ChangeContext& context);

// The category edited: the name trimmed, the header's id and type, updatedAt
// now; every other member kept where it stands.
Category editedCategory(const Category& category, std::string_view name,
                        const CategoryHeader& header, const ChangeContext& context);

// The document with the category in place of the first one with its id, or
// appended at the end of the list.
AppData upsertCategory(const AppData& document, const Category& category);

// The document with `active` of every category with the id set to the flag
// (updatedAt now); the same document when none has the id or all already have
// the flag.
AppData setCategoryActive(const AppData& document, std::string_view categoryId, bool active,
                          const ChangeContext& context);

// The first header of the list with the id, or nullptr.
const CategoryHeader* findCategoryHeader(const RecordList<CategoryHeader>& headers,
                                         std::string_view headerId);
// The first category of the list with the id, or nullptr.
const Category* findCategory(const RecordList<Category>& categories, std::string_view categoryId);

}  // namespace calepa
