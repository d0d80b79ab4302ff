/*
 * Compares the text generated from a route table with two references: the committed contract files
 * for the host's real routes, and hand-written lines for a small table built here. The first test
 * catches committed files that no longer match the routes, and the second pins how each kind of
 * parameter is worded in TypeScript and in Markdown.
 */
#include "host/contract_views.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace calepa {
namespace {

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// can't be opened reads as an empty string and not as an error.
std::string committed(const char* path) {
  std::ifstream in(std::filesystem::path(CALEPA_SOURCE_DIR) / path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The page's view parameter types and the views' docs are the ones the route
// table writes: a change of a view's parameters changes them in the same
// commit (scripts/generate-contract).
TEST(ViewContract, TheCommittedFilesAreTheOnesTheRouteTableWrites) {
  const RouteTable routes = hostRoutes();
  // EXPECT_TRUE on the comparison, unlike EXPECT_EQ, keeps both whole texts out of the failure
  // message.
  EXPECT_TRUE(committed(kViewParamsTypesPath) == viewParamsTypeScript(routes))
      << kViewParamsTypesPath << " differs: run scripts/generate-contract";
  EXPECT_TRUE(committed(kViewParamsDocsPath) == viewParamsMarkdown(routes))
      << kViewParamsDocsPath << " differs: run scripts/generate-contract";
}

// What the files say of a parameter follows its decoder.
TEST(ViewContract, EachParameterIsWrittenAsItsDecoderReadsIt) {
  RouteTable routes;
  // The two choices differ in their default: "" makes `type` optional and adds "" to its union,
  // while std::nullopt makes `direction` required.
  routes.views.emplace(
      "sample",
      ViewRoute{
          .summary = "A sample.",
          .params = {param::account("id", "the account"), param::month("month", "the shown month"),
                     param::optionalMonth("monthFilter", "the month of the rows"),
                     param::choice("type", {"expense", "income"}, "", "the type"),
                     param::choice("direction", {"income", "expense"}, std::nullopt, "the side"),
                     param::count("n", 50, "how many rows")},
          .build = {},
          .navigatorMonth = "month"});
  routes.views.emplace("bare", ViewRoute{.summary = "Nothing asked.", .params = {}, .build = {}});
  const std::string types = viewParamsTypeScript(routes);
  // The indentation and the final newline are part of each match, so a line with anything added
  // after the type fails.
  for (const char* line :
       {"    id: string;\n", "    month?: string;\n", "    monthFilter?: string;\n",
        "    type?: \"\" | \"expense\" | \"income\";\n",
        "    direction: \"income\" | \"expense\";\n", "    n?: number;\n",
        "  bare: Record<string, never>;\n"}) {
    EXPECT_NE(types.find(line), std::string::npos) << line << "\n" << types;
  }
  const std::string docs = viewParamsMarkdown(routes);
  for (const char* line :
       {"| `id` | account id | refused | no account of the document has this id | the account |\n",
        "| `month` | month `YYYY-MM` | the current month | not a month | the shown month |\n",
        "| `monthFilter` | month `YYYY-MM` | none | not a month | the month of the rows |\n",
        "| `direction` | one of `income`, `expense` | refused | another value | the side |\n",
        "| `n` | whole number | 50 (also below 1) | not a whole number | how many rows |\n",
        "the months before and after `month`", "| [`bare`](#bare) | none |\n"}) {
    EXPECT_NE(docs.find(line), std::string::npos) << line << "\n" << docs;
  }
}

}  // namespace
}  // namespace calepa
