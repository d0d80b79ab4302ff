#pragma once

// The household's regular incomes and expenses, kept apart from the accounts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/money.h"
#include "features/document/document.h"

namespace calepa {

// Stored as "salary", "rent" or "other".
enum class IncomeRole : std::uint8_t { Salary, Rent, Other };
std::string_view incomeRoleKey(IncomeRole role);
std::optional<IncomeRole> incomeRoleFromKey(std::string_view key);

// Members in file order: id, label, monthlyAmount, monthsInYear, role,
// rentCushion, createdAt, updatedAt.
struct HouseholdIncome {
  Json json;
  std::string id, label;
  Cents monthlyAmount = Cents{0};  // cents
  int monthsInYear = 12;
  IncomeRole role = IncomeRole::Salary;
  bool rentCushion = false;
  std::string createdAt, updatedAt;

  static HouseholdIncome fromJson(Json json);
};

// Members in file order: id, label, monthlyAmount.
struct ExpenseDetail {
  std::string id, label;
  Cents monthlyAmount = Cents{0};  // cents
};

// Members in file order: id, label, monthlyAmount, monthsInYear, inDebtRatio,
// details, createdAt, updatedAt.
struct HouseholdExpense {
  Json json;
  std::string id, label;
  Cents monthlyAmount = Cents{0};  // cents; the sum of the details when there are any
  int monthsInYear = 12;
  bool inDebtRatio = false;
  std::vector<ExpenseDetail> details;
  std::string createdAt, updatedAt;

  static HouseholdExpense fromJson(Json json);
};

// Clean lists from the stored members: a value that is not a list gives an
// empty list; invalid lines and later repeats of an id are dropped; missing or
// empty timestamps become `now`.
RecordList<HouseholdIncome> normaliseIncomes(const Json& stored, std::string_view now);
RecordList<HouseholdExpense> normaliseExpenses(const Json& stored, std::string_view now);

}  // namespace calepa
