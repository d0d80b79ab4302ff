/*
 * Checks the French comparison, which treats letters differing only by case or accent as equal,
 * its use for sorting names, and French upper-casing.
 */
#include "core/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calepa {
namespace {

TEST(Collation, IgnoresCaseAndAccents) {
  const struct {
    const char* a;
    const char* b;
  } same[] = {
      {"école", "Ecole"},   {"ÉCOLE", "ecole"}, {"Noël", "noel"},
      {"façade", "FACADE"}, {"", ""},           {"œuvre", "oeuvre"},
  };
  for (const auto& c : same) {
    EXPECT_EQ(compareFrench(c.a, c.b), 0) << c.a << " " << c.b;
  }
  EXPECT_LT(compareFrench("école", "étude"), 0);
  EXPECT_GT(compareFrench("Zèbre", "arbre"), 0);
  EXPECT_LT(compareFrench("", "a"), 0);
  EXPECT_TRUE(lessFrench("Épargne", "essence"));
  EXPECT_FALSE(lessFrench("essence", "Épargne"));
  // Names that compare equal are not less than each other, as std::stable_sort requires of its
  // predicate.
  EXPECT_FALSE(lessFrench("Ecole", "école"));
}

TEST(Collation, SortsNamesInFrenchOrder) {
  std::vector<std::string> names = {"Zoo",       "été",     "Alimentation", "Électricité", "eau",
                                    "assurance", "Énergie", "banque",       "Œuvres"};
  // Accents do not push a name behind the plain letters: "Électricité" follows "eau" by its second
  // letter, and "Œuvres" sorts as "oeuvres", before "Zoo".
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return lessFrench(a, b); });
  const std::vector<std::string> expected = {"Alimentation", "assurance",   "banque",
                                             "eau",          "Électricité", "Énergie",
                                             "été",          "Œuvres",      "Zoo"};
  EXPECT_EQ(names, expected);
}

TEST(Collation, UpperCasesInFrench) {
  // The ligature becomes one capital "Œ", not two letters, and the typographic apostrophe passes
  // through unchanged.
  EXPECT_EQ(upperFrench("équipe d’été"), "ÉQUIPE D’ÉTÉ");
  EXPECT_EQ(upperFrench("œuvre à façon"), "ŒUVRE À FAÇON");
  EXPECT_EQ(upperFrench(""), "");
}

}  // namespace
}  // namespace calepa
