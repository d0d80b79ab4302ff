/*
 * Derives what a loan shows on a card, its complete terms, capital due and progress, from the
 * account and the day alone.
 */
#include "screens/shared/loan_card.h"

#include <cstdint>
#include <string>

#include "core/dates.h"
#include "features/credits/loan.h"

namespace calepa {

std::optional<CreditTerms> creditTermsOf(const Account& account) {
  return completeCreditTerms(account.credit);
}

Json progressView(double share, std::string_view tone) {
  // Rounded once, so the bar's number and its label agree.
  const int percent = wholePercent(share);
  return Json(JsonObject{{"tone", Json(tone)},
                         {"percent", Json(percent)},
                         {"label", Json(std::to_string(percent) + " %")}});
}

std::optional<CreditCardFigure> creditCardFigure(const Account& account, std::string_view today) {
  if (accountTypeOf(account) != AccountType::Credit) return std::nullopt;
  const std::optional<CreditTerms> terms = creditTermsOf(account);
  // Terms can be complete and still give no schedule, so both are tested before either is read.
  if (!terms) return std::nullopt;
  const std::optional<Schedule> schedule = buildSchedule(*terms);
  if (!schedule) return std::nullopt;
  // Months are counted against the schedule's end date, then set against the number of
  // installments to give the share.
  const std::int64_t left = monthsBetween(schedule->endDate, today);
  return CreditCardFigure{remainingCapitalAt(*schedule, today),
                          elapsedShare(*terms->installments, left)};
}

}  // namespace calepa
