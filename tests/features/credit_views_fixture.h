/*
 * Builds credit accounts as JSON for tests, by adding a credit member to the account that the
 * shared operations fixture makes.
 */
#pragma once

#include <string_view>

#include "operations_fixture.h"

namespace calepa::testing {

// A credit account with these terms and an optional contract number.
inline Json loan(std::string_view id, std::string_view name, Cents principal, std::int64_t rate,
                 std::int64_t installments, std::string_view startDate, Cents insurance = Cents{0},
                 std::string_view contractNumber = {}) {
  JsonObject terms{{"principal", Json(principal)},
                   {"annualRate", Json(rate)},
                   {"installments", Json(installments)},
                   {"startDate", Json(startDate)},
                   {"insurance", Json(insurance)}};
  // An empty number leaves the member out altogether, so the terms then hold five members instead
  // of six.
  if (!contractNumber.empty()) terms.emplace_back("contractNumber", Json(contractNumber));
  return withMembers(account(id, name, "credit"), {{"credit", Json(std::move(terms))}});
}

}  // namespace calepa::testing
