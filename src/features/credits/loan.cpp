/*
 * Turns loan terms and typed text into the figures of a loan. The text readers strip white space
 * through one shared helper and give whole numbers, so rates travel as integers and become real
 * numbers in monthlyRate. buildSchedule checks the terms, takes the unrounded payment from
 * loanPayment, then walks the months with an unrounded balance, rounding copies of its figures
 * into the rows. The remaining capital is read from such a schedule. Input out of range gives an
 * empty optional or a neutral value such as 0, not an exception.
 */
#include "features/credits/loan.h"

#include <algorithm>
#include <cmath>

#include "core/dates.h"
#include "core/white_space.h"

namespace calepa {
namespace {

// Whole numbers beyond 2^53 - 1 are not held exactly by the document's numbers.
constexpr std::int64_t kLargestExact = 9007199254740991;

// Rounds to the nearest whole number, halves upward, and gives nothing for a
// value that is not finite or does not fit in cents (an amount no screen could
// show, and a conversion that would otherwise be undefined).
std::optional<Cents> roundedCents(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // Adding a half and flooring sends halves upward on both sides of zero: 2.5 gives 3 and -2.5
  // gives -2.
  const double rounded = std::floor(value + 0.5);
  // The bound sits just under the 64-bit limit of about 9.22e18, which keeps the cast defined. The
  // finite test must come first, since NaN would fail both comparisons and reach the cast.
  if (rounded >= 9.2e18 || rounded <= -9.2e18) return std::nullopt;
  return Cents(static_cast<std::int64_t>(rounded));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text without its white space; `inner` tells whether white space stood
// between two other characters.
std::string withoutWhiteSpace(std::string_view text, bool& inner) {
  std::string out;
  out.reserve(text.size());
  bool pending = false;
  inner = false;
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t length = whiteSpaceAt(text, at); length > 0) {
      // White space before the first character does not count, and trailing white space never sets
      // `inner` because no character follows it: " 12 " leaves it false, "1 2" makes it true.
      pending = !out.empty();
      at += length;
      continue;
    }
    if (pending) inner = true;
    pending = false;
    out += text[at++];
  }
  return out;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `month` must be 1 to 12, as it indexes the table directly.
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The installment dates of a schedule: addMonthsToDate(start, k) for every k,
// with the start date read once rather than at every row.
class InstallmentDates {
 public:
  // Keeps a view of the start text, so that string must outlive this object. An invalid date would
  // silently become a default LocalDay; buildSchedule rules that out with isCompleteCredit
  // beforehand.
  explicit InstallmentDates(std::string_view start)
      : start_(start), day_(parseIsoDate(start).value_or(LocalDay{})) {}

  std::string at(std::int64_t months) const {
    // Counts months from year 0 with January as 0, so that one division crosses year ends: 2025-11
    // plus 3 is 2025 * 12 + 10 + 3 = 24313, which gives year 2026, remainder 1, hence February.
    const std::int64_t index = std::int64_t{day_.year} * 12 + (day_.month - 1) + months;
    const auto year = static_cast<int>(index / 12);
    const auto month = static_cast<int>(index % 12) + 1;
    // Beyond the years that dates can hold, addMonthsToDate keeps the date.
    if (year > 9999) return std::string(start_);
    std::string out = "0000-00-00";
    write(out.data(), year, 4);
    write(out.data() + 5, month, 2);
    // The day is clamped from the original day each time, so a short month does not shorten the
    // later ones: 2025-01-31 gives 2025-02-28, then 2025-03-31.
    write(out.data() + 8, std::min(day_.day, daysInMonth(year, month)), 2);
    return out;
  }

 private:
  static void write(char* at, int value, int digits) {
    // Fills from the last digit backwards, which leaves leading zeros: 3 on two digits gives "03".
    for (int i = digits - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
  }

  std::string_view start_;
  LocalDay day_;
};

double monthlyRate(std::int64_t annualRate) {
  // Thousandths of a percent to a monthly fraction: 3500 is 3.5 %, so 0.035 a year and about
  // 0.0029167 a month.
  return static_cast<double>(annualRate) / 100000.0 / 12.0;
}

}  // namespace

bool isCompleteCredit(const CreditTerms& terms) {
  // Each optional is tested before it is dereferenced, so the order within each pair of conditions
  // matters.
  return terms.principal && *terms.principal > Cents{0} && terms.annualRate &&
         *terms.annualRate >= 0 && terms.installments && *terms.installments >= 1 &&
         *terms.installments <= kMaxInstallments && terms.startDate &&
         parseIsoDate(*terms.startDate).has_value() && terms.insurance &&
         *terms.insurance >= Cents{0};
}

std::optional<CreditTerms> completeCreditTerms(const std::optional<CreditTerms>& terms) {
  if (terms && isCompleteCredit(*terms)) return terms;
  return std::nullopt;
}

std::optional<std::int64_t> parseRate(std::string_view text) {
  bool inner = false;
  // `inner` is not looked at here, unlike in parseInstallments: "1 000" reads as 1000 %.
  std::string compact = withoutWhiteSpace(text, inner);
  std::erase(compact, '%');
  // A second comma stays in the text and then fails the digit test on the decimals, as "1,2,3"
  // does.
  if (const std::size_t comma = compact.find(','); comma != std::string::npos) compact[comma] = '.';

  const std::size_t point = compact.find('.');
  const std::string_view whole = std::string_view(compact).substr(0, point);
  const std::string_view decimals =
      point == std::string::npos ? std::string_view() : std::string_view(compact).substr(point + 1);
  if (whole.empty() || !std::ranges::all_of(whole, isDigit)) return std::nullopt;
  // A separator with nothing after it is refused, so "3," is not a rate while "3" is.
  if (point != std::string::npos &&
      (decimals.empty() || decimals.size() > 3 || !std::ranges::all_of(decimals, isDigit))) {
    return std::nullopt;
  }

  std::int64_t value = 0;
  for (const char c : whole) {
    value = value * 10 + (c - '0');
    // Tested after each digit, so a long run of digits stops here well before the 64-bit value
    // could overflow.
    if (value > kLargestExact / 1000) return std::nullopt;
  }
  std::int64_t fraction = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    // Missing decimals count as zeros: "3,5" gives a fraction of 500, and 3 * 1000 + 500 = 3500.
    fraction = fraction * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
  }
  return value * 1000 + fraction;
}

std::string formatRate(std::int64_t rate, bool withSign) {
  const bool negative = rate < 0;
  // Computed on the magnitude so that the most negative value cannot overflow.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(rate) : static_cast<std::uint64_t>(rate);
  // A last digit of 0 is dropped: 3500 becomes 350 over 100, "3,50", while 3525 stays over 1000,
  // "3,525".
  const int decimals = magnitude % 10 == 0 ? 2 : 3;
  const std::uint64_t scaled = decimals == 2 ? magnitude / 10 : magnitude;
  const std::uint64_t unit = decimals == 2 ? 100 : 1000;
  std::string out = negative ? "-" : "";
  out += std::to_string(scaled / unit);
  out += ',';
  std::string digits = std::to_string(scaled % unit);
  // Restores the zeros that to_string loses: 3050 leaves a remainder of 5, written "05" to give
  // "3,05". The remainder is below `unit`, so the subtraction cannot go under zero.
  out.append(static_cast<std::size_t>(decimals) - digits.size(), '0');
  out += digits;
  if (withSign) out += "\u00a0%";
  return out;
}

std::optional<std::int64_t> parseInstallments(std::string_view text) {
  bool inner = false;
  const std::string digits = withoutWhiteSpace(text, inner);
  // Inner white space is refused so that "12 0" is not taken for 120.
  if (inner || digits.empty() || !std::ranges::all_of(digits, isDigit)) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) {
    value = value * 10 + (c - '0');
    if (value > kMaxInstallments) return std::nullopt;
  }
  if (value < 1) return std::nullopt;
  return value;
}

std::optional<double> loanPayment(Cents principal, std::int64_t annualRate,
                                  std::int64_t installments) {
  if (principal <= Cents{0} || annualRate < 0 || installments < 1 ||
      installments > kMaxInstallments) {
    return std::nullopt;
  }
  const double amount = static_cast<double>(principal.value()) / 100.0;
  const double rate = monthlyRate(annualRate);
  const auto count = static_cast<double>(installments);
  // At a zero rate the general formula would be 0 / 0, a NaN that the test below would turn into
  // no payment at all, hence the plain division.
  const double payment =
      rate == 0.0 ? amount / count : amount * rate / (1.0 - std::pow(1.0 + rate, -count));
  if (!std::isfinite(payment)) return std::nullopt;
  return payment;
}

std::optional<Cents> installmentWithInsurance(Cents principal, std::int64_t annualRate,
                                              std::int64_t installments, Cents insurance) {
  if (insurance < Cents{0}) return std::nullopt;
  const std::optional<double> payment = loanPayment(principal, annualRate, installments);
  if (!payment) return std::nullopt;
  // The payment is rounded before the insurance is added, as in buildSchedule, so both give the
  // same debited amount.
  const std::optional<Cents> rounded = roundedCents(*payment * 100.0);
  if (!rounded) return std::nullopt;
  return addSaturating(*rounded, insurance);
}

std::optional<Schedule> buildSchedule(const CreditTerms& terms) {
  if (!isCompleteCredit(terms)) return std::nullopt;
  const Cents principal = *terms.principal;
  const std::int64_t count = *terms.installments;
  const Cents insurance = *terms.insurance;
  const std::optional<double> payment = loanPayment(principal, *terms.annualRate, count);
  if (!payment) return std::nullopt;
  const std::optional<Cents> rounded = roundedCents(*payment * 100.0);
  if (!rounded) return std::nullopt;
  const Cents paid = *rounded;
  const Cents debited = addSaturating(paid, insurance);
  const double rate = monthlyRate(*terms.annualRate);

  Schedule schedule;
  schedule.rows.reserve(static_cast<std::size_t>(count) + 1);
  schedule.rows.push_back(ScheduleRow{std::string(*terms.startDate), 0, Cents{0}, Cents{0},
                                      Cents{0}, Cents{0}, principal, Cents{0}});

  const InstallmentDates dates(*terms.startDate);
  // The balance is carried in unrounded euros. Rounding it each month would feed the error into
  // the next interest. With 1000 € at 12 % over 2 months, the payment is 507.5124: row 1 shows
  // interest 10.00, capital 497.51 and 502.49 due; row 2 shows interest 5.02, capital 502.49 and 0
  // due.
  double due = static_cast<double>(principal.value()) / 100.0;
  double interestSum = 0.0;
  for (std::int64_t k = 1; k <= count; ++k) {
    const double interest = due * rate;
    double repaid = 0.0;
    if (k == count) {
      // Repaying the whole balance makes the final remaining amount exactly 0, whatever residue
      // the floating-point steps have left.
      repaid = due;
      due = 0.0;
    } else {
      repaid = *payment - interest;
      due -= repaid;
    }
    interestSum += interest;
    const std::optional<Cents> interestCents = roundedCents(interest * 100.0);
    const std::optional<Cents> repaidCents = roundedCents(repaid * 100.0);
    const std::optional<Cents> dueCents = roundedCents(due * 100.0);
    // One unusable figure drops the whole schedule, so callers do not receive a partial one.
    if (!interestCents || !repaidCents || !dueCents) return std::nullopt;
    schedule.rows.push_back(ScheduleRow{dates.at(k), k, *interestCents, *repaidCents, insurance,
                                        paid, *dueCents, debited});
  }

  const std::optional<Cents> totalInterest = roundedCents(interestSum * 100.0);
  if (!totalInterest) return std::nullopt;
  ScheduleTotals& totals = schedule.totals;
  totals.interest = *totalInterest;
  totals.amortization = principal;
  totals.insurance = repeatAmount(insurance, static_cast<int>(count));
  // Built from the interest total and the principal, not from the rows, so it may differ by some
  // cents from `paid` times the number of installments.
  totals.payment = addSaturating(totals.interest, principal);
  totals.total = addSaturating(totals.payment, totals.insurance);
  schedule.endDate = schedule.rows.back().date;
  return schedule;
}

Cents remainingCapitalAt(const Schedule& schedule, std::string_view date) {
  Cents remaining = schedule.rows.empty() ? Cents{0} : schedule.rows.front().remaining;
  for (const ScheduleRow& row : schedule.rows) {
    // YYYY-MM-DD text sorts like the calendar, and the rows are in date order, so the first later
    // row ends the search. A row dated on `date` itself counts as reached.
    if (std::string_view(row.date) > date) break;
    remaining = row.remaining;
  }
  return remaining;
}

std::optional<Cents> remainingCapitalAt(const CreditTerms& terms, std::string_view date) {
  // Builds the whole schedule for a single date; for several dates, build it once and use the
  // other overload.
  const std::optional<Schedule> schedule = buildSchedule(terms);
  if (!schedule) return std::nullopt;
  return remainingCapitalAt(*schedule, date);
}

std::int64_t monthsBetween(std::string_view later, std::string_view earlier) {
  const std::optional<LocalDay> last = parseIsoDate(later);
  const std::optional<LocalDay> first = parseIsoDate(earlier);
  if (!last || !first) return 0;
  // Days play no part: from 2025-01-31 to 2025-02-01 counts as 1 month.
  const std::int64_t months = (std::int64_t{last->year} * 12 + last->month) -
                              (std::int64_t{first->year} * 12 + first->month);
  return std::max<std::int64_t>(months, 0);
}

double elapsedShare(std::int64_t installments, std::int64_t remainingMonths) {
  if (installments <= 0) return 0.0;
  // More months remaining than installments gives a negative share, which wholePercent shows as 0.
  return static_cast<double>(installments - remainingMonths) / static_cast<double>(installments);
}

int wholePercent(double share) {
  if (!(share > 0.0)) return 0;  // NaN counts as nothing done
  if (share >= 1.0) return 100;
  // A share just short of 1 can already show 100: 0.996 gives floor(100.1).
  return static_cast<int>(std::floor(share * 100.0 + 0.5));
}

}  // namespace calepa
