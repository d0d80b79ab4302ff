#pragma once

// The changes of the household situation: incomes and expenses from their
// dialogs, the wealth class and holder of an account, and the properties. The
// dialogs' checks run here, in their fixed order; the first failure is a
// catalogue key.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/money.h"
#include "features/document/change.h"
#include "features/document/document.h"
#include "features/situation/household.h"
#include "features/situation/situation.h"

namespace calepa {

// ---- Incomes and expenses ----

// The monthly amount of an expense: the sum of its details when it has any,
// else its own.
Cents expenseMonthly(const HouseholdExpense& expense);
// The yearly amount of a line: the monthly amount counted monthsInYear times.
Cents yearlyAmount(const HouseholdIncome& income);
Cents yearlyAmount(const HouseholdExpense& expense);

struct LineTotals {
  Cents monthly = Cents{0};
  Cents yearly = Cents{0};
  friend bool operator==(const LineTotals&, const LineTotals&) = default;
};
LineTotals lineTotals(const RecordList<HouseholdIncome>& incomes);
LineTotals lineTotals(const RecordList<HouseholdExpense>& expenses);

// The income dialog as typed: amounts and months are texts.
struct IncomeFormFields {
  std::string label;
  std::string amount;
  std::string months;
  IncomeRole role = IncomeRole::Salary;
  bool rentCushion = false;
};

struct IncomeValues {
  std::string label;  // trimmed
  Cents monthlyAmount = Cents{0};
  int monthsInYear = 12;
  IncomeRole role = IncomeRole::Salary;
  bool rentCushion = false;  // only for a rent
};

// The values, or the key of the first failed check: the label, the months, the
// amount that must parse, then be above 0.
struct IncomeFormResult {
  std::optional<IncomeValues> values;
  std::string_view errorKey;
  bool ok() const { return values.has_value(); }
};
IncomeFormResult checkIncomeForm(const IncomeFormFields& fields);

HouseholdIncome newIncome(const IncomeValues& values, const ChangeContext& context);
HouseholdIncome editIncome(const HouseholdIncome& income, const IncomeValues& values,
                           const ChangeContext& context);
// The income replacing the one with its id where it stands, or appended.
AppData saveIncome(const AppData& document, const HouseholdIncome& income);
// Without the income, and without any property's link to it.
AppData deleteIncome(const AppData& document, std::string_view id);

struct ExpenseDetailFields {
  std::string id;  // empty for a line added in the dialog
  std::string label;
  std::string amount;
};

struct ExpenseFormFields {
  std::string label;
  std::string amount;  // read only when there is no detail line
  std::string months;
  bool inDebtRatio = false;
  std::vector<ExpenseDetailFields> details;
};

struct ExpenseValues {
  std::string label;
  Cents monthlyAmount = Cents{0};  // the sum of the details when there are any
  int monthsInYear = 12;
  bool inDebtRatio = false;
  std::vector<ExpenseDetail> details;  // ids as typed, maybe empty
};

struct ExpenseFormResult {
  std::optional<ExpenseValues> values;
  std::string_view errorKey;
  bool ok() const { return values.has_value(); }
};
// The label, the months, then each detail line in order (label, amount that
// parses, above 0), or without details the amount as for incomes.
ExpenseFormResult checkExpenseForm(const ExpenseFormFields& fields);

// New details get new ids; in an edit, a detail keeps the id it names when the
// stored expense has that detail.
HouseholdExpense newExpense(const ExpenseValues& values, const ChangeContext& context);
HouseholdExpense editExpense(const HouseholdExpense& expense, const ExpenseValues& values,
                             const ChangeContext& context);
AppData saveExpense(const AppData& document, const HouseholdExpense& expense);
AppData deleteExpense(const AppData& document, std::string_view id);

// The sum, in whole-euro field form ("501"), of the detail amounts that parse
// and are above 0; empty when none does.
std::string detailSumText(const std::vector<std::string>& amounts);

// ---- Wealth ----

// The account's entry replaced: none when the class is the account's default
// and the holder is empty after trimming, else one with the class when it
// differs from the default and the holder when there is one.
Situation setAccountWealth(const Situation& situation, std::string_view accountId,
                           WealthClass defaultClass, WealthClass wealthClass,
                           std::string_view holder);

struct PropertyFormFields {
  std::string name;
  std::string estimate;
  std::string holder;
  std::string creditAccountId;  // empty: no link
  std::string rentLineId;       // empty: no link
  bool primaryResidence = false;
};

struct PropertyValues {
  std::string name, holder;  // trimmed
  Cents estimate = Cents{0};
  std::optional<std::string> creditAccountId, rentLineId;
  bool primaryResidence = false;
};

struct PropertyFormResult {
  std::optional<PropertyValues> values;
  std::string_view errorKey;
  bool ok() const { return values.has_value(); }
};
// The name, then the estimate: required, an amount, 0 or more.
PropertyFormResult checkPropertyForm(const PropertyFormFields& fields);

Property newProperty(const PropertyValues& values, const ChangeContext& context);
Property editProperty(const Property& property, const PropertyValues& values,
                      const ChangeContext& context);
// The property moved to the end of the list in its new form; a primary
// residence clears the flag of every other property.
Situation saveProperty(const Situation& situation, const Property& property);
Situation deleteProperty(const Situation& situation, std::string_view id);

const HouseholdIncome* findIncome(const AppData& document, std::string_view id);
const HouseholdExpense* findExpense(const AppData& document, std::string_view id);
const Property* findProperty(const Situation& situation, std::string_view id);

}  // namespace calepa
