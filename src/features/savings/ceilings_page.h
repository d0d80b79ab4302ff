#pragma once

// Reading the legal ceilings of the five regulated savings books out of the
// official public-service page that lists them. The page is untrusted input:
// every step gives nothing rather than a guess, and one unreadable product row
// makes the whole page untrusted.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/money.h"
#include "features/savings/savings.h"

namespace calepa {

// The ceilings of the regulated products, in product order (Livret A, LDDS,
// LEP, Livret jeune, PEL), in cents.
using RefreshedCeilings = std::array<Cents, 5>;

// The five ceilings, or nothing when the page has no table rows, when a
// product row has no readable amount in the ceiling column, or when one of
// the five products is missing. The ceiling column is the fourth cell, or the
// cell of a header row that reads "Plafond"; a later row of a product
// replaces an earlier one.
std::optional<RefreshedCeilings> parseCeilingsPage(std::string_view html);

// A cell's content as plain text: tags become spaces; &nbsp; &#160; &#39;
// &apos; &amp; and &euro; are decoded (no other entity); white space runs
// become one space; trimmed.
std::string cellText(std::string_view html);

// The product a row's first cell names, or nothing. A row about the savings
// account for housing (CEL) is never taken for the housing plan (PEL).
std::optional<SavingsProduct> productOfRowLabel(std::string_view cellText);

// The first "digits and spaces, then €" in the cell, in cents; nothing when
// there is none or it is not a whole amount above 0.
std::optional<Cents> amountInCell(std::string_view cellText);

// The Livret A cell may give one ceiling per kind of holder: the amount after
// "Particulier :" when present, else the cell's only amount; nothing when it
// holds none or several.
std::optional<Cents> livretACeilingInCell(std::string_view cellText);

// "22 950" (any white space) as whole euros, in cents; nothing for anything
// that is not a whole number above 0 of at most 13 digits.
std::optional<Cents> wholeEurosToCents(std::string_view digits);

}  // namespace calepa
