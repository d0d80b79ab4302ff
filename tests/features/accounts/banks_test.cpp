/*
 * Checks that bankName finds the display name of an id, or returns the id when it is unknown, and
 * that banksForSelector lists the banks in reading order.
 */
#include "features/accounts/banks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calepa {
namespace {

TEST(Banks, NameOfAnIdOrTheIdItself) {
  EXPECT_EQ(bankCatalogue().size(), 28u);
  EXPECT_EQ(bankName("boursorama"), "BoursoBank");
  EXPECT_EQ(bankName("caisse-epargne"), "Caisse d'Épargne");
  EXPECT_EQ(bankName("other"), "Autre");
  EXPECT_EQ(bankName("ma-banque"), "ma-banque");
  EXPECT_EQ(bankName(""), "");
}

TEST(Banks, SelectorSortsByFrenchNameWithOtherLast) {
  std::vector<std::string> names;
  for (const Bank& bank : banksForSelector()) names.emplace_back(bank.name);
  ASSERT_EQ(names.size(), 28u);
  // "Autre" would sort before "Axa Banque", so its last place is a rule of its own.
  EXPECT_EQ(names.back(), "Autre");
  EXPECT_EQ(names.front(), "Axa Banque");
  const auto at = [&](std::string_view name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  // The lower-case initial does not send "bunq" behind the capitalised names.
  EXPECT_EQ(at("bunq"), at("BoursoBank") + 1);
  EXPECT_EQ(at("Caisse d'Épargne"), at("bunq") + 1);
  EXPECT_LT(at("Crédit Agricole"), at("Crédit Coopératif"));
}

}  // namespace
}  // namespace calepa
