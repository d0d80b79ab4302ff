#pragma once

// The fixed catalogue of banks. Documents store the ids; the names are shown.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace calepa {

struct Bank {
  std::string_view id;
  std::string_view name;
};

inline constexpr std::size_t kBankCount = 28;

// The 28 banks in catalogue order, "other" last.
const std::array<Bank, kBankCount>& bankCatalogue();

// The catalogue name of the id, or the id itself when the catalogue does not
// know it.
std::string bankName(std::string_view bankId);

// The banks in the order of the bank selector: by name in French collation
// ignoring case and accents, except "other" ("Autre"), which always comes last.
std::vector<Bank> banksForSelector();

}  // namespace calepa
