/*
 * Turns the credit accounts of a document into loans laid out on a timeline of years, then into
 * the Json the calendar draws. buildCreditCalendar builds each schedule once, keeps it in its row
 * and sets the order; yearFigures sums over those kept schedules for one year; creditCalendarView
 * turns rows and sums into text. A row holds both its terms and its schedule or neither, so a
 * check of complete() covers reading either. The overloads that take CreditTerms build a schedule
 * for that call alone and give zero when none can be built.
 */
#include "screens/credit/credit_calendar.h"

#include <algorithm>

#include "core/collation.h"
#include "core/dates.h"
#include "core/texts.h"
#include "features/document/record_fields.h"
#include "screens/credit/credit_screen_view.h"

namespace calepa {
namespace {

// The year of a date the schedule wrote (always four digits), or -1.
int yearOf(std::string_view date) {
  // Reads the digits from the left, so "2024-03-15" goes 2, 20, 202, 2024. A short text or a
  // non-digit gives -1, which matches no year of the calendar.
  if (date.size() < 4) return -1;
  int year = 0;
  for (const char c : date.substr(0, 4)) {
    if (c < '0' || c > '9') return -1;
    year = year * 10 + (c - '0');
  }
  return year;
}

// "2024-12-31", the year written on four digits as dates are.
std::string yearEnd(int year) { return toIsoDate(LocalDay{year, 12, 31}); }

// The row must be complete, as its terms and schedule are read without a check. The schedule also
// needs at least one row: value_or evaluates its argument first, so rows.back() is read even when
// the installment is known.
Json popoverOf(const CreditCalendarRow& row, const std::string& title) {
  const CreditTerms& terms = *row.terms;
  const std::optional<Cents> installment = installmentWithInsurance(
      *terms.principal, *terms.annualRate, *terms.installments, *terms.insurance);
  const auto line = [](std::string_view key, std::string value) {
    return Json(JsonObject{{"label", Json(translate(key))}, {"value", Json(std::move(value))}});
  };
  return Json(JsonObject{
      {"title", Json(title)},
      {"lines", Json(JsonArray{
                    line("accounts.credit.borrowed", formatWholeAmount(*terms.principal)),
                    line("accounts.credit.startDate", formatShortDate(*terms.startDate)),
                    line("accounts.credit.endDate", formatShortDate(row.schedule->endDate)),
                    line("accounts.credit.installmentAmount",
                         formatAmount(installment.value_or(row.schedule->rows.back().total))),
                })}});
}

}  // namespace

Cents repaidInYear(const Schedule& schedule, int year) {
  Cents repaid = Cents{0};
  // Starting at 1 also covers an empty schedule, where the loop doesn't run and the sum stays
  // zero.
  for (std::size_t k = 1; k < schedule.rows.size(); ++k) {
    if (yearOf(schedule.rows[k].date) == year) {
      repaid = addSaturating(repaid, schedule.rows[k].total);
    }
  }
  return repaid;
}

Cents repaidInYear(const CreditTerms& terms, int year) {
  const std::optional<Schedule> schedule = buildSchedule(terms);
  return schedule ? repaidInYear(*schedule, year) : Cents{0};
}

Cents remainingAtYearEnd(const Schedule& schedule, int year) {
  const std::string end = yearEnd(year);
  // The empty test has to come first, since front() needs a row. Dates are compared as text, which
  // follows time order because the year has four digits and comes first: for a loan starting on
  // 2024-03-15, "2023-12-31" sorts before it and gives zero, while "2024-12-31" goes on to the
  // schedule.
  if (schedule.rows.empty() || end < schedule.rows.front().date) return Cents{0};
  return remainingCapitalAt(schedule, end);
}

Cents remainingAtYearEnd(const CreditTerms& terms, int year) {
  const std::optional<Schedule> schedule = buildSchedule(terms);
  return schedule ? remainingAtYearEnd(*schedule, year) : Cents{0};
}

YearFigures yearFigures(const std::vector<CreditCalendarRow>& rows, int year) {
  YearFigures figures;
  for (const CreditCalendarRow& row : rows) {
    // Rows without a schedule add nothing, and skipping them here is what allows the dereferences
    // below.
    if (!row.complete()) continue;
    figures.repaid = addSaturating(figures.repaid, repaidInYear(*row.schedule, year));
    figures.remaining = addSaturating(figures.remaining, remainingAtYearEnd(*row.schedule, year));
  }
  return figures;
}

CreditCalendar buildCreditCalendar(const RecordList<Account>& accounts, std::string_view today) {
  CreditCalendar calendar;
  std::vector<CreditCalendarRow> incomplete;
  for (const auto& account : accounts) {
    if (!account->isRecord() || accountTypeOf(*account) != AccountType::Credit) continue;
    CreditCalendarRow row;
    // The row shares ownership of the account, so it can be read for as long as the calendar
    // lives.
    row.account = account;
    if (account->credit && account->credit->contractNumber) {
      row.contractNumber = std::string(trimText(*account->credit->contractNumber));
    }
    row.terms = creditTermsOf(*account);
    if (row.terms) row.schedule = buildSchedule(*row.terms);
    // The start comes from the terms and the end from the schedule; both are parsed only once a
    // schedule exists, which keeps the dereferences valid.
    const std::optional<LocalDay> start =
        row.schedule ? parseIsoDate(*row.terms->startDate) : std::nullopt;
    const std::optional<LocalDay> end =
        row.schedule ? parseIsoDate(row.schedule->endDate) : std::nullopt;
    if (start && end) {
      row.startYear = start->year;
      row.startMonth = start->month;
      row.endYear = end->year;
      row.endMonth = end->month;
      calendar.rows.push_back(std::move(row));
    } else {
      // A schedule whose start or end can't be parsed is dropped, so that complete() turns false
      // and the years and months left at 0 are never used for a bar or a sum.
      row.terms.reset();
      row.schedule.reset();
      incomplete.push_back(std::move(row));
    }
  }

  const auto byName = [](const CreditCalendarRow& a, const CreditCalendarRow& b) {
    return lessFrench(a.account->name, b.account->name);
  };
  // Being stable, the sort leaves loans with the same start year and equal names in document
  // order.
  std::ranges::stable_sort(calendar.rows,
                           [&](const CreditCalendarRow& a, const CreditCalendarRow& b) {
                             if (a.startYear != b.startYear) return a.startYear < b.startYear;
                             return byName(a, b);
                           });
  std::ranges::stable_sort(incomplete, byName);

  // The last year has to be searched for, because the rows are sorted by start and not by end:
  // with loans over 2020 to 2030 and 2022 to 2024, the final row ends in 2024 but the calendar
  // runs to 2030.
  if (!calendar.rows.empty()) {
    int first = calendar.rows.front().startYear;
    int last = calendar.rows.front().endYear;
    for (const CreditCalendarRow& row : calendar.rows) {
      first = std::min(first, row.startYear);
      last = std::max(last, row.endYear);
    }
    for (int year = first; year <= last; ++year) calendar.years.push_back(year);
  }
  // Appended only after the years are worked out: these rows carry year 0, which would stretch the
  // timeline back to it.
  for (CreditCalendarRow& row : incomplete) calendar.rows.push_back(std::move(row));

  const std::optional<LocalDay> day = parseIsoDate(today);
  // When today isn't a full valid date, its first four digits still give the year, or -1 if they
  // can't be read.
  calendar.currentYear = day ? day->year : yearOf(today);
  // The clamp needs both bounds, hence the test. With years 2020 to 2024 and a current year of
  // 2026, the calendar scrolls to 2024.
  if (!calendar.years.empty()) {
    calendar.scrollYear =
        std::clamp(calendar.currentYear, calendar.years.front(), calendar.years.back());
  }
  return calendar;
}

Json creditCalendarView(const AppData& document, std::string_view today) {
  const CreditCalendar calendar = buildCreditCalendar(document.accounts, today);
  // The 0 is never used for an offset, since no years means no complete row.
  const int firstYear = calendar.years.empty() ? 0 : calendar.years.front();

  JsonArray rows;
  bool hasGrid = false;
  for (const CreditCalendarRow& row : calendar.rows) {
    const std::string number = row.contractNumber.empty() ? "" : "n° " + row.contractNumber;
    // Both stay null for an incomplete credit, which is still listed with its name and number.
    Json bar;
    Json popover;
    if (row.complete()) {
      hasGrid = true;
      // Months are counted from 0 for the offset: a start in March 2024 on a calendar opening in
      // 2023 gives 12 + 3 - 1 = 14.
      const int offset = (row.startYear - firstYear) * 12 + row.startMonth - 1;
      // The + 1 counts both end months: March 2024 to June 2027 gives 36 + 6 - 3 + 1 = 40, and a
      // loan starting and ending in the same month still gets 1.
      const int months = (row.endYear - row.startYear) * 12 + row.endMonth - row.startMonth + 1;
      bar = Json(JsonObject{{"offsetMonths", Json(offset)}, {"months", Json(months)}});
      const std::string name(row.account->name);
      popover = popoverOf(row, number.empty() ? name : name + " " + number);
    }
    rows.emplace_back(JsonObject{{"id", Json(row.account->id)},
                                 {"name", Json(row.account->name)},
                                 {"number", Json(number)},
                                 {"complete", Json(row.complete())},
                                 {"bar", std::move(bar)},
                                 {"popover", std::move(popover)}});
  }

  JsonArray years;
  for (const int year : calendar.years) {
    // Each year walks the installments of every complete row again, so the cost grows with years
    // times installments.
    const YearFigures figures = yearFigures(calendar.rows, year);
    const TextParams params{{"year", std::to_string(year)}};
    years.emplace_back(
        JsonObject{{"year", Json(year)},
                   {"current", Json(year == calendar.currentYear)},
                   {"repaid", Json(translate("accounts.credit.calendarRepaid", params))},
                   {"repaidAmount", Json(formatAmount(figures.repaid))},
                   {"remaining", Json(translate("accounts.credit.calendarRemaining", params))},
                   {"remainingAmount", Json(formatAmount(figures.remaining))}});
  }

  return Json(JsonObject{
      {"hasCredits", Json(!calendar.rows.empty())},
      {"hasGrid", Json(hasGrid)},
      {"rows", Json(std::move(rows))},
      {"years", Json(std::move(years))},
      {"currentYear", Json(calendar.currentYear)},
      {"scrollYear", calendar.scrollYear ? Json(*calendar.scrollYear) : Json()},
  });
}

Json creditCalendarView(const DocumentVersion& version, std::string_view today) {
  return creditCalendarView(version.document(), today);
}

}  // namespace calepa
