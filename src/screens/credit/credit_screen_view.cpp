/*
 * Builds the screen of one credit: its heading, its main facts, a progress bar and the table of
 * installments. The account is looked up first, then its terms, then the schedule, and each step
 * gives nothing when the one before did. Without a schedule the view ends early with the same keys
 * holding empty or null values, so a reader finds the same shape in both cases. Otherwise the
 * facts, the bar and the table all come from the same terms and schedule.
 */
#include "screens/credit/credit_screen_view.h"

#include <algorithm>
#include <string>

#include "core/collation.h"
#include "core/dates.h"
#include "core/texts.h"
#include "features/accounts/banks.h"
#include "features/credits/loan.h"

namespace calepa {
namespace {

// "LA-778 — LCL", or the bank alone without a contract number.
std::string creditSubtitle(const Account& account) {
  std::string bank = upperFrench(bankName(account.bankId));
  // The sub-record, the number and its text are tested in that order, as each may be read only if
  // the previous one is there.
  if (account.credit && account.credit->contractNumber &&
      !account.credit->contractNumber->empty()) {
    return std::string(*account.credit->contractNumber) + " — " + bank;
  }
  return bank;
}

// The key is written as given while the label goes through translate, so a reader can tell facts
// apart whatever the wording.
Json fact(std::string_view key, std::string_view labelKey, std::string value) {
  return Json(JsonObject{
      {"key", Json(key)}, {"label", Json(translate(labelKey))}, {"value", Json(std::move(value))}});
}

// The past flag compares the row's raw date with today as text, not the formatted short date,
// whose leading day would break the order. The test is strict: an installment dated today isn't
// past yet.
Json rowView(const ScheduleRow& row, std::string_view today) {
  return Json(JsonObject{{"installment", Json(row.installment)},
                         {"date", Json(formatShortDate(row.date))},
                         {"interest", Json(formatAmount(row.interest))},
                         {"amortization", Json(formatAmount(row.amortization))},
                         {"insurance", Json(formatAmount(row.insurance))},
                         {"remaining", Json(formatAmount(row.remaining))},
                         {"total", Json(formatAmount(row.total))},
                         {"past", Json(std::string_view(row.date) < today)}});
}

}  // namespace

Json creditScreenView(const AppData& document, std::string_view accountId, std::string_view today) {
  const Account* found = document.accounts.findRecord(accountId);
  JsonObject view{{"found", Json(found != nullptr)}};
  if (found == nullptr) {
    view.emplace_back("account", Json());
  } else {
    view.emplace_back("account", Json(JsonObject{{"id", Json(found->id)},
                                                 {"name", Json(found->name)},
                                                 {"subtitle", Json(creditSubtitle(*found))}}));
  }

  const std::optional<CreditTerms> terms = found ? creditTermsOf(*found) : std::nullopt;
  const std::optional<Schedule> schedule = terms ? buildSchedule(*terms) : std::nullopt;
  // Beyond this point the account, terms and schedule are all present, so they are dereferenced
  // freely.
  if (!schedule) {
    view.emplace_back("complete", Json(false));
    view.emplace_back("facts", Json(JsonArray{}));
    view.emplace_back("progress", Json());
    view.emplace_back("schedule", Json());
    return Json(std::move(view));
  }

  const std::int64_t count = *terms->installments;
  const std::int64_t left = monthsBetween(schedule->endDate, today);
  const double share = elapsedShare(count, left);
  // The clamp covers days outside the loan. For 48 installments, 12 months left gives 36 done; 60
  // left would give -12 and is held at 0; -3 left would give 51 and is held at 48.
  const std::int64_t done = std::clamp<std::int64_t>(count - left, 0, count);
  // The percentage uses wholePercent on the same share as the progress bar, so both show the same
  // number.
  const std::string monthly = std::to_string(done) + " / " + std::to_string(count) + " (" +
                              std::to_string(wholePercent(share)) + "%)";

  JsonArray rows;
  rows.reserve(schedule->rows.size());
  for (const ScheduleRow& row : schedule->rows) rows.push_back(rowView(row, today));
  const ScheduleTotals& totals = schedule->totals;

  view.emplace_back("complete", Json(true));
  view.emplace_back(
      "facts",
      Json(JsonArray{
          fact("amount", "accounts.credit.amount", formatAmount(*terms->principal)),
          fact("annualRate", "accounts.credit.annualRate", formatRate(*terms->annualRate)),
          fact("startDate", "accounts.credit.startDate", formatShortDate(*terms->startDate)),
          fact("endDate", "accounts.credit.endDate", formatShortDate(schedule->endDate)),
          fact("monthly", "accounts.credit.monthly", monthly)}));
  view.emplace_back("progress", progressView(share, "credit"));
  view.emplace_back(
      "schedule",
      Json(JsonObject{{"rows", Json(std::move(rows))},
                      {"totals", Json(JsonObject{
                                     {"interest", Json(formatAmount(totals.interest))},
                                     {"amortization", Json(formatAmount(totals.amortization))},
                                     {"insurance", Json(formatAmount(totals.insurance))},
                                     {"total", Json(formatAmount(totals.total))},
                                 })}}));
  return Json(std::move(view));
}

Json creditScreenView(const DocumentVersion& version, std::string_view accountId,
                      std::string_view today) {
  return creditScreenView(version.document(), accountId, today);
}

}  // namespace calepa
