#pragma once

// The credit calendar: every loan of the household on one timeline of
// calendar years, with what all of them repay in a year and still owe at its
// end. Every figure comes from the loans' schedules.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/money.h"
#include "features/accounts/account.h"
#include "features/credits/loan.h"
#include "features/document/document.h"
#include "features/versions/document_version.h"

namespace calepa {

// One credit account. `terms` and `schedule` are present for a complete
// credit only, and so are the years and months (1 to 12) of its start date and
// of its last installment.
struct CreditCalendarRow {
  std::shared_ptr<const Account> account;
  std::string contractNumber;  // trimmed, possibly empty
  std::optional<CreditTerms> terms;
  std::optional<Schedule> schedule;
  int startYear = 0;
  int startMonth = 0;
  int endYear = 0;
  int endMonth = 0;

  bool complete() const { return schedule.has_value(); }
};

struct CreditCalendar {
  // The complete credits by start year then name, then the incomplete ones by
  // name (French collation, ignoring case and accents).
  std::vector<CreditCalendarRow> rows;
  // Every year from the first start to the last end of the complete credits.
  std::vector<int> years;
  int currentYear = 0;
  // The current year clamped into `years`; nothing when `years` is empty.
  std::optional<int> scrollYear;
};

// The sum of the totals (payment and insurance) of the installments dated in
// the year; row 0 is no installment.
Cents repaidInYear(const Schedule& schedule, int year);
Cents repaidInYear(const CreditTerms& terms, int year);
// The capital due on 31 December of the year: 0 when that day comes before the
// start date, else remainingCapitalAt of that day.
Cents remainingAtYearEnd(const Schedule& schedule, int year);
Cents remainingAtYearEnd(const CreditTerms& terms, int year);

struct YearFigures {
  Cents repaid = Cents{0};
  Cents remaining = Cents{0};
};
// The sums over the complete rows.
YearFigures yearFigures(const std::vector<CreditCalendarRow>& rows, int year);

// The credit accounts of the list, in the calendar's order.
CreditCalendar buildCreditCalendar(const RecordList<Account>& accounts, std::string_view today);

// The calendar screen (shape in ui/src/screens/credit/api.ts):
// {
//   "hasCredits": bool, "hasGrid": bool,    // any credit; any complete credit
//   "rows": [{"id", "name", "number": "n° LA-778" | "", "complete": bool,
//             "bar": null | {"offsetMonths": 14, "months": 40},
//             "popover": null | {"title", "lines": [{"label", "value"}]}}],
//   "years": [{"year": 2024, "current": bool, "repaid": "Total des échéances
//              remboursées 2024 : ", "repaidAmount", "remaining": "Capital restant
//              dû au 31/12/2024 : ", "remainingAmount"}],
//   "currentYear": 2026, "scrollYear": 2026 | null
// }
// A bar starts `offsetMonths` after the January of the first year and covers
// `months` months, from the start month to the month of the last installment.
Json creditCalendarView(const AppData& document, std::string_view today);
Json creditCalendarView(const DocumentVersion& version, std::string_view today);

}  // namespace calepa
