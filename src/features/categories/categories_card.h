#pragma once

// The settings screen's Catégories card: every category under its header, and
// the headers the category form offers.

#include "core/json.h"
#include "features/document/document.h"

namespace calepa {

// The shape of CategoriesCardView in ui/src/screens/settings/categories/api.ts
// (without the revision): one group per header, in header order, holding its
// categories in document order (a header without categories keeps its group);
// then a group "Autres" for the categories whose header is not listed.
Json categoriesCardView(const AppData& document);

}  // namespace calepa
