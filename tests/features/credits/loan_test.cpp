/*
 * Pins the arithmetic of loans and the reading and writing of their rates, counts and elapsed
 * time. Terms go through JSON into buildSchedule, whose rows and totals are compared with fixed
 * figures; remainingCapitalAt is then checked against the same loan. Amounts are whole cents and
 * rates are thousandths of a percent, so 3 500 is 3,5 %. Rounding is the main thing protected:
 * each displayed figure is rounded by itself, and the totals are not sums of displayed figures.
 * Unusable terms or text must give an empty optional, while the month and percentage helpers fall
 * back to 0.
 */
#include "features/credits/loan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/dates.h"

namespace calepa {
namespace {

// Goes through fromJson instead of filling the struct, so invalid values reach the code the same
// way as stored ones, and can be built here without failing.
CreditTerms terms(Cents principal, std::int64_t rate, std::int64_t installments,
                  std::string_view startDate, Cents insurance = Cents{0}) {
  return CreditTerms::fromJson(Json(JsonObject{{"principal", Json(principal)},
                                               {"annualRate", Json(rate)},
                                               {"installments", Json(installments)},
                                               {"startDate", Json(startDate)},
                                               {"insurance", Json(insurance)}}));
}

// One installment row as the table compares it: date, interest, amortization,
// remaining.
struct RowFigures {
  // Position in the schedule's rows. Row 0 is the start of the loan, so the index is also the
  // installment number.
  std::size_t index;
  std::string_view date;
  Cents interest = Cents{0};
  Cents amortization = Cents{0};
  Cents remaining = Cents{0};
};

// Compares a few chosen rows in full, and all rows for what can be known without the amortization:
// number, payment, total and date.
TEST(BuildSchedule, SchedulesHoldTheirFigures) {
  struct Case {
    std::string_view name;
    CreditTerms terms;
    Cents payment = Cents{0};  // the rounded payment on every installment row
    Cents total = Cents{0};    // payment plus insurance
    std::vector<RowFigures> rows;
    // In order: interest, amortization, insurance, payment, total. In the first case 1 000 000 +
    // 19 060 = 1 019 060 for the payments, and 12 x 500 = 6 000 of insurance brings the total to 1
    // 025 060.
    ScheduleTotals totals;
    std::string_view endDate;
  };
  // Cells of a row need not add up. In row 2 of the first case, 2 677 + 82 244 = 84 921 although
  // the payment shows 84 922. With 100 cents over 8 installments, 12.5 shows as 13 and the 87.5
  // left after the first shows as 88, yet the total stays 100 and not 8 x 13 = 104.
  const Case cases[] = {
      {"3,5 % over 12 months from the 31st, across a leap February",
       terms(Cents{1000000}, 3500, 12, "2024-01-31", Cents{500}),
       Cents{84922},
       Cents{85422},
       {{1, "2024-02-29", Cents{2917}, Cents{82005}, Cents{917995}},
        {2, "2024-03-31", Cents{2677}, Cents{82244}, Cents{835751}},
        {12, "2025-01-31", Cents{247}, Cents{84675}, Cents{0}}},
       {Cents{19060}, Cents{1000000}, Cents{6000}, Cents{1019060}, Cents{1025060}},
       "2025-01-31"},
      {"8,24 % over 12 months",
       terms(Cents{250000}, 8240, 12, "2024-01-01"),
       Cents{21775},
       Cents{21775},
       {{1, "2024-02-01", Cents{1717}, Cents{20058}, Cents{229942}},
        {12, "2025-01-01", Cents{149}, Cents{21626}, Cents{0}}},
       {Cents{11298}, Cents{250000}, Cents{0}, Cents{261298}, Cents{261298}},
       "2025-01-01"},
      {"0 % divides the principal evenly",
       terms(Cents{120000}, 0, 12, "2024-01-15"),
       Cents{10000},
       Cents{10000},
       {{1, "2024-02-15", Cents{0}, Cents{10000}, Cents{110000}},
        {12, "2025-01-15", Cents{0}, Cents{10000}, Cents{0}}},
       {Cents{0}, Cents{120000}, Cents{0}, Cents{120000}, Cents{120000}},
       "2025-01-15"},
      {"halves of a cent round upward, each figure on its own",
       terms(Cents{100}, 0, 8, "2024-01-01"),
       Cents{13},
       Cents{13},
       {{1, "2024-02-01", Cents{0}, Cents{13}, Cents{88}},
        {8, "2024-09-01", Cents{0}, Cents{13}, Cents{0}}},
       {Cents{0}, Cents{100}, Cents{0}, Cents{100}, Cents{100}},
       "2024-09-01"},
      {"a single installment",
       terms(Cents{100000}, 5000, 1, "2024-01-31"),
       Cents{100417},
       Cents{100417},
       {{1, "2024-02-29", Cents{417}, Cents{100000}, Cents{0}}},
       {Cents{417}, Cents{100000}, Cents{0}, Cents{100417}, Cents{100417}},
       "2024-02-29"},
      {"dates beyond the year 9999 stay as addMonthsToDate leaves them",
       terms(Cents{120000}, 0, 24, "9998-06-30"),
       Cents{5000},
       Cents{5000},
       {{1, "9998-07-30", Cents{0}, Cents{5000}, Cents{115000}},
        {24, "9998-06-30", Cents{0}, Cents{5000}, Cents{0}}},
       {Cents{0}, Cents{120000}, Cents{0}, Cents{120000}, Cents{120000}},
       "9998-06-30"},
      {"1 200 installments",
       terms(Cents{10000000}, 4000, 1200, "2024-01-31", Cents{1000}),
       Cents{33959},
       Cents{34959},
       {{1, "2024-02-29", Cents{33333}, Cents{626}, Cents{9999374}},
        {1200, "2124-01-31", Cents{113}, Cents{33847}, Cents{0}}},
       {Cents{30751369}, Cents{10000000}, Cents{1200000}, Cents{40751369}, Cents{41951369}},
       "2124-01-31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Schedule> schedule = buildSchedule(c.terms);
    ASSERT_TRUE(schedule);
    // One row more than there are installments, for the start row. The assertion stops the test
    // here, before a short schedule is indexed.
    ASSERT_EQ(schedule->rows.size(), static_cast<std::size_t>(*c.terms.installments) + 1);
    const ScheduleRow& start = schedule->rows.front();
    EXPECT_EQ(start.date, *c.terms.startDate);
    EXPECT_EQ(start.remaining, *c.terms.principal);
    // No money moves on the start date: the row only carries the principal still owed.
    EXPECT_EQ(start.interest + start.amortization + start.payment + start.total + start.insurance,
              Cents{0});
    for (std::size_t k = 1; k < schedule->rows.size(); ++k) {
      const ScheduleRow& row = schedule->rows[k];
      ASSERT_EQ(row.installment, static_cast<std::int64_t>(k));
      ASSERT_EQ(row.payment, c.payment);
      ASSERT_EQ(row.total, c.total);
      // Dates count from the start date, not from the row before. From 31 January, two months give
      // 31 March; adding one month to the clamped 29 February would give 29 March. Past the year
      // 9999 addMonthsToDate returns the start date, as the last row of the 9998 case shows.
      ASSERT_EQ(row.date, addMonthsToDate(*c.terms.startDate, static_cast<int>(k)));
    }
    for (const RowFigures& expected : c.rows) {
      SCOPED_TRACE(expected.index);
      // Uses at() so that a wrong index in the table throws instead of reading outside the rows.
      const ScheduleRow& row = schedule->rows.at(expected.index);
      EXPECT_EQ(row.date, expected.date);
      EXPECT_EQ(row.interest, expected.interest);
      EXPECT_EQ(row.amortization, expected.amortization);
      EXPECT_EQ(row.remaining, expected.remaining);
    }
    EXPECT_EQ(schedule->totals.interest, c.totals.interest);
    EXPECT_EQ(schedule->totals.amortization, c.totals.amortization);
    EXPECT_EQ(schedule->totals.insurance, c.totals.insurance);
    EXPECT_EQ(schedule->totals.payment, c.totals.payment);
    EXPECT_EQ(schedule->totals.total, c.totals.total);
    EXPECT_EQ(schedule->endDate, c.endDate);
  }
}

// The interest cells are rounded one by one and add up to 19 061, while the total is 1 019 060 - 1
// 000 000 = 19 060. Replacing the total by a sum over the rows would shift it by a cent here.
TEST(BuildSchedule, TheTotalInterestIsNotTheSumOfTheCells) {
  const std::optional<Schedule> schedule =
      buildSchedule(terms(Cents{1000000}, 3500, 12, "2024-01-31", Cents{500}));
  ASSERT_TRUE(schedule);
  Cents cells = Cents{0};
  for (const ScheduleRow& row : schedule->rows) cells += row.interest;
  EXPECT_EQ(cells, Cents{19061});
  EXPECT_EQ(schedule->totals.interest, Cents{19060});
}

TEST(BuildSchedule, IncompleteOrUnrepresentableTermsGiveNothing) {
  // Past the plain range errors, the JSON cases cover a missing insurance, a principal stored as
  // text and a rate with a fraction. None of them is repaired or given a default: the whole loan
  // is refused.
  const CreditTerms cases[] = {
      terms(Cents{0}, 3500, 12, "2024-01-31"),
      terms(Cents{-100}, 3500, 12, "2024-01-31"),
      terms(Cents{100000}, -1, 12, "2024-01-31"),
      terms(Cents{100000}, 3500, 0, "2024-01-31"),
      terms(Cents{100000}, 3500, 1201, "2024-01-31"),
      terms(Cents{100000}, 3500, 12, "2024-02-30"),
      terms(Cents{100000}, 3500, 12, "31/01/2024"),
      terms(Cents{100000}, 3500, 12, "2024-01-31", Cents{-1}),
      CreditTerms::fromJson(Json(JsonObject{{"principal", Json(100000)},
                                            {"annualRate", Json(3500)},
                                            {"installments", Json(12)},
                                            {"startDate", Json("2024-01-31")}})),
      CreditTerms::fromJson(Json(JsonObject{{"principal", Json("100000")},
                                            {"annualRate", Json(3500)},
                                            {"installments", Json(12)},
                                            {"startDate", Json("2024-01-31")},
                                            {"insurance", Json(0)}})),
      CreditTerms::fromJson(Json(JsonObject{{"principal", Json(100000)},
                                            {"annualRate", Json(3500.5)},
                                            {"installments", Json(12)},
                                            {"startDate", Json("2024-01-31")},
                                            {"insurance", Json(0)}})),
      // A rate so high that the payment is finite but no amount of cents.
      terms(Cents{9007199254740991}, 9007199254740991, 12, "2024-01-31"),
  };
  for (const CreditTerms& c : cases) {
    SCOPED_TRACE(writeJson(c.json));
    EXPECT_FALSE(buildSchedule(c));
    // The date lies within the loan's term, so the empty answer comes from the terms and not from
    // the date.
    EXPECT_FALSE(remainingCapitalAt(c, "2024-06-30"));
  }
  EXPECT_FALSE(isCompleteCredit(terms(Cents{100000}, 3500, 12, "2024-01-31", Cents{-1})));
  // Lower bounds of principal and rate with the upper bound of the count. One cent over 1 200
  // installments is complete even though a payment is far below a cent.
  EXPECT_TRUE(isCompleteCredit(terms(Cents{1}, 0, 1200, "2024-01-31")));
}

TEST(LoanPayment, GivesTheUnroundedPaymentOrNothing) {
  // The principal is in cents but the result is in whole currency units: 120 000 cents over 12
  // months give 100.0. The doubles are compared exactly, so reordering the floating-point
  // operations can break the first line.
  EXPECT_EQ(loanPayment(Cents{20000000}, 7500, 180), 1854.0247200054619);
  EXPECT_EQ(loanPayment(Cents{120000}, 0, 12), 100.0);
  EXPECT_FALSE(loanPayment(Cents{0}, 3500, 12));
  EXPECT_FALSE(loanPayment(Cents{100000}, -1, 12));
  EXPECT_FALSE(loanPayment(Cents{100000}, 3500, 0));
  EXPECT_FALSE(loanPayment(Cents{100000}, 3500, 1201));

  // The payment is rounded to cents before the insurance is added: 84 922 + 500 = 85 422.
  EXPECT_EQ(installmentWithInsurance(Cents{1000000}, 3500, 12, Cents{500}), Cents{85422});
  EXPECT_EQ(installmentWithInsurance(Cents{20000000}, 7500, 180, Cents{0}), Cents{185402});
  EXPECT_FALSE(installmentWithInsurance(Cents{1000000}, 3500, 12, Cents{-1}));
  EXPECT_FALSE(installmentWithInsurance(Cents{1000000}, 3500, 0, Cents{0}));
  // A payment too large for an amount in cents gives nothing instead of an overflowed figure.
  EXPECT_FALSE(installmentWithInsurance(Cents{9007199254740991}, 9007199254740991, 12, Cents{0}));
}

// Between two installments the capital stays at the last row reached. Before the start it is the
// full principal, and after the end it is zero, which differs from the empty answer given for
// unusable terms.
TEST(RemainingCapitalAt, ReadsTheLastRowOnOrBeforeTheDate) {
  const CreditTerms loan = terms(Cents{1000000}, 3500, 12, "2024-01-31", Cents{500});
  struct Case {
    std::string_view date;
    Cents remaining = Cents{0};
  };
  const Case cases[] = {
      {"2023-12-31", Cents{1000000}},  // before the start
      {"2024-01-31", Cents{1000000}},  // on the start date
      {"2024-02-28", Cents{1000000}},  // the day before the first installment
      {"2024-02-29", Cents{917995}},   // on installment 1
      {"2024-03-30", Cents{917995}},  {"2024-03-31", Cents{835751}},  // on installment 2
      {"2025-01-30", Cents{84675}},                                   // the day before the last
      {"2025-01-31", Cents{0}},                                       // on the end date
      {"2030-01-01", Cents{0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(remainingCapitalAt(loan, c.date), c.remaining);
  }
}

// Up to three decimals are read, after a comma or a point, and scaled to thousandths: 3,25 becomes
// 3 250. A no-break space groups digits, so the text with one between 3 and 525 means 3 525 %, not
// 3,525 %. A separator needs digits on both sides, and a number too long for the integer is
// refused.
TEST(ParseRate, ReadsTwoOrThreeDecimalsAndNothingElse) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> rate;
  };
  const Case cases[] = {
      {"3,5 %", 3500},
      {"3.5", 3500},
      {" 3,5 ", 3500},
      {"3,25 %", 3250},
      {"0,125", 125},
      {"4", 4000},
      {"3\u00a0525", 3525000},
      {"3,525", 3525},
      {"0", 0},
      {"3,5555", std::nullopt},
      {"-1", std::nullopt},
      {"3,5,1", std::nullopt},
      {"3.5.1", std::nullopt},
      {"+1", std::nullopt},
      {"", std::nullopt},
      {"%", std::nullopt},
      {",5", std::nullopt},
      {"3,", std::nullopt},
      {"abc", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseRate(c.text), c.rate);
  }
}

// A rate divisible by 10 has a zero third decimal, which is dropped: 3 500 gives 3,50 while 3 125
// gives 3,125. Passing false leaves out the no-break space and the percent sign.
TEST(FormatRate, WritesTwoDecimalsForMultiplesOfTenElseThree) {
  struct Case {
    std::int64_t rate;
    std::string_view text;
    std::string_view field;
  };
  const Case cases[] = {
      {3500, "3,50\u00a0%", "3,50"},      {3000, "3,00\u00a0%", "3,00"},
      {3125, "3,125\u00a0%", "3,125"},    {3525, "3,525\u00a0%", "3,525"},
      {10, "0,01\u00a0%", "0,01"},        {0, "0,00\u00a0%", "0,00"},
      {12345, "12,345\u00a0%", "12,345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(formatRate(c.rate), c.text);
    EXPECT_EQ(formatRate(c.rate, false), c.field);
    // Reading back the written text must return the same rate, so displaying and retyping a rate
    // loses nothing.
    EXPECT_EQ(parseRate(c.text), c.rate);
  }
}

// Outer spaces and leading zeros are accepted, but a space between digits is not, unlike in an
// amount.
TEST(ParseInstallments, AcceptsOneToTwelveHundred) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> count;
  };
  const Case cases[] = {
      {"1", 1},
      {"1200", 1200},
      {" 240 ", 240},
      {"0012", 12},
      {"0", std::nullopt},
      {"1201", std::nullopt},
      {"12,5", std::nullopt},
      {"1 200", std::nullopt},
      {"-12", std::nullopt},
      {"", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseInstallments(c.text), c.count);
  }
}

// The later date comes first. From January 2024 to March 2026 is 2 x 12 + 2 = 26 months; a
// reversed pair or an unreadable date gives 0, not a negative count or an error.
TEST(MonthsBetween, CountsCalendarMonthsIgnoringDays) {
  EXPECT_EQ(monthsBetween("2025-01-31", "2025-01-15"), 0);
  EXPECT_EQ(monthsBetween("2025-02-01", "2025-01-31"), 1);
  EXPECT_EQ(monthsBetween("2026-03-15", "2024-01-31"), 26);
  EXPECT_EQ(monthsBetween("2024-01-31", "2026-03-15"), 0);
  EXPECT_EQ(monthsBetween("2025-13-01", "2024-01-31"), 0);
  EXPECT_EQ(monthsBetween("2025-01-31", ""), 0);

  // Takes the total and what remains: (240 - 228) / 240 = 0.05. The comparison is exact, and
  // computing 1 - 228 / 240 in doubles would miss it by a tiny amount.
  EXPECT_EQ(elapsedShare(240, 228), 0.05);
  // A total of zero or less gives a share of 0 and avoids the division.
  EXPECT_EQ(elapsedShare(0, 0), 0.0);
  EXPECT_EQ(elapsedShare(-3, 0), 0.0);
  EXPECT_EQ(wholePercent(elapsedShare(12, 0)), 100);
  EXPECT_EQ(wholePercent(-0.5), 0);
  EXPECT_EQ(wholePercent(1.7), 100);
  EXPECT_EQ(wholePercent(0.42), 42);
  EXPECT_EQ(wholePercent(0.005), 1);
  // NaN needs its own handling, since converting it to an integer is undefined in C++.
  EXPECT_EQ(wholePercent(std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace calepa
