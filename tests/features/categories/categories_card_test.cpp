/*
 * Builds a document of three categories, passes it to categoriesCardView and checks the JSON that
 * comes back: a list of groups with their rows, and a separate list of headers.
 */
#include "features/categories/categories_card.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

TEST(CategoriesCard, HeadersInOrderWithTheirRowsThenTheUnlistedUnderAutres) {
  DocumentParts parts;
  Json bakery = category("boulangerie", "Boulangerie", "expense", false);
  parts.categories = {
      category("salaire", "Salaire", "income").with("headerId", Json("revenus-et-rentrees")),
      bakery.with("headerId", Json("alimentation")),
      category("vieux", "Vieux", "both").with("headerId", Json("disparu"))};
  AppData data = document(parts);
  // The default headers do not include "disparu", so "vieux" matches none of them and lands in the
  // last group. "salaire" is listed before the bakery yet appears after it, because the groups
  // follow the headers' order.
  data.categoryHeaders = defaultCategoryHeaders();

  const Json view = categoriesCardView(data);
  const JsonArray& groups = view.find("groups")->asArray();
  ASSERT_EQ(groups.size(), 14u);  // every header, even empty, then "Autres"
  EXPECT_EQ(groups[0].find("headerId")->asString(), "alimentation");
  const Json& row = groups[0].find("rows")->asArray().at(0);
  EXPECT_EQ(row.find("name")->asString(), "Boulangerie");
  EXPECT_EQ(row.find("type")->asString(), "Dépense");
  EXPECT_FALSE(row.find("active")->asBool());
  EXPECT_TRUE(groups[1].find("rows")->asArray().empty());
  EXPECT_EQ(groups[13].find("name")->asString(), "Autres");
  EXPECT_EQ(groups[13].find("rows")->asArray().at(0).find("type")->asString(),
            "Dépense ou recette");

  // This list leaves out "Autres", hence 13 entries against the 14 groups.
  const JsonArray& headers = view.find("headers")->asArray();
  ASSERT_EQ(headers.size(), 13u);
  EXPECT_EQ(headers[8].find("typeLabel")->asString(), "Recette");
}

}  // namespace
}  // namespace calepa
