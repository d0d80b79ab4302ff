#pragma once

// The arithmetic of a loan: its monthly payment, its amortisation schedule,
// the capital still due at a date, and the typed and written forms of an
// interest rate. Nothing here is stored; every figure is computed again from
// the terms. The arithmetic is in real numbers (euros), each figure shown
// being rounded to the cent on its own, halves upward.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/money.h"
#include "features/credits/credit.h"

namespace calepa {

// The largest number of monthly installments of a loan.
inline constexpr std::int64_t kMaxInstallments = 1200;

// True when the terms can be used: principal above 0, annualRate 0 or more,
// installments from 1 to 1200, startDate a valid calendar date and insurance 0
// or more.
bool isCompleteCredit(const CreditTerms& terms);
// The terms when present and complete, else nothing.
std::optional<CreditTerms> completeCreditTerms(const std::optional<CreditTerms>& terms);

// A typed rate in thousandths of a percent: white space and "%" signs are
// ignored, the first comma is a decimal point, at most three decimals ("3,5 %"
// gives 3500, "0,125" gives 125). Nothing for a sign, a second separator, a
// fourth decimal, or a value beyond what the document can hold exactly.
std::optional<std::int64_t> parseRate(std::string_view text);
// "3,50 %" (two decimals for a multiple of 10, else three: "3,525 %"), the
// space a no-break one; without the sign, "3,50", the form of a rate field.
std::string formatRate(std::int64_t rate, bool withSign = true);
// A typed number of installments: digits only once trimmed, from 1 to 1200.
std::optional<std::int64_t> parseInstallments(std::string_view text);

// The unrounded monthly payment in euros of `principal` cents at `annualRate`
// over `installments` months: the constant payment of an amortising loan, or
// principal / installments at 0 %. Nothing for terms outside their ranges or a
// result that is not a finite number.
std::optional<double> loanPayment(Cents principal, std::int64_t annualRate,
                                  std::int64_t installments);
// The payment rounded to the cent plus the insurance, in cents: what is debited
// every month. Nothing when loanPayment gives nothing or the insurance is
// negative.
std::optional<Cents> installmentWithInsurance(Cents principal, std::int64_t annualRate,
                                              std::int64_t installments, Cents insurance);

// One line of an amortisation schedule, amounts in cents. Row 0 is the start of
// the loan (remaining = principal, every other amount 0); rows 1 to n are the
// installments. `payment` is interest plus capital, the same on every
// installment row; `total` is payment plus insurance.
struct ScheduleRow {
  std::string date;
  std::int64_t installment = 0;
  Cents interest = Cents{0};
  Cents amortization = Cents{0};
  Cents insurance = Cents{0};
  Cents payment = Cents{0};
  Cents remaining = Cents{0};
  Cents total = Cents{0};
};

// `interest` is the rounded sum of the unrounded interests, which may differ by
// a cent or more from the sum of the rounded cells.
struct ScheduleTotals {
  Cents interest = Cents{0};
  Cents amortization = Cents{0};
  Cents insurance = Cents{0};
  Cents payment = Cents{0};
  Cents total = Cents{0};
};

struct Schedule {
  std::vector<ScheduleRow> rows;  // installments + 1 rows
  std::string endDate;            // the date of the last row
  ScheduleTotals totals;
};

// The schedule of complete terms. Row k falls on addMonthsToDate(startDate, k),
// always counted from the start date; the last installment repays exactly the
// capital still due while its payment stays that of the other rows. Nothing
// when the terms are incomplete, or when a figure is not finite or does not fit
// in cents. Costs one pass over the installments.
std::optional<Schedule> buildSchedule(const CreditTerms& terms);

// The capital still due on `date` (YYYY-MM-DD, compared as text): the principal
// on or before the start date, the remaining of the last row dated on or
// before `date`, 0 from the end date on. Nothing when buildSchedule gives
// nothing.
std::optional<Cents> remainingCapitalAt(const CreditTerms& terms, std::string_view date);
// The same, read from a schedule already built.
Cents remainingCapitalAt(const Schedule& schedule, std::string_view date);

// Whole calendar months from `earlier` to `later`, days ignored; 0 when
// negative or when either date is not valid.
std::int64_t monthsBetween(std::string_view later, std::string_view earlier);
// (installments - remaining) / installments; 0 when installments is 0 or less.
// Not clamped.
double elapsedShare(std::int64_t installments, std::int64_t remainingMonths);

// The share clamped to 0 to 1 as a whole percentage, halves upward (0.425 gives 43).
int wholePercent(double share);

}  // namespace calepa
