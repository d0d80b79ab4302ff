#pragma once

// The contract of the view parameters, written from the route table's view
// entries: the page's TypeScript types (ui/src/api/views.gen.ts) and the views
// section of the API docs (docs/api/views.md). The tool
// calepa_contract_views writes or checks both files
// (scripts/generate-contract); a host test fails while a committed one
// differs.

#include <string>

#include "host/router.h"

namespace calepa {

// The repository paths of the generated files.
inline constexpr const char* kViewParamsTypesPath = "ui/src/api/views.gen.ts";
inline constexpr const char* kViewParamsDocsPath = "docs/api/views.md";

std::string viewParamsTypeScript(const RouteTable& routes);
std::string viewParamsMarkdown(const RouteTable& routes);

}  // namespace calepa
