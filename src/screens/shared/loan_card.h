#pragma once

// What a screen shows of a loan on a card, shared by the accounts screen and
// the credit screens: the credit's complete terms, its figure and bar.

#include <optional>
#include <string_view>

#include "core/json.h"
#include "core/money.h"
#include "features/accounts/account.h"
#include "features/credits/credit.h"

namespace calepa {

// The account's `credit` sub-record when present and complete, else nothing.
std::optional<CreditTerms> creditTermsOf(const Account& account);

// A progress bar: {"tone": "credit"|"savings", "percent": 42, "label": "42 %"},
// the share clamped to 0 to 1 and shown as a whole percentage.
Json progressView(double share, std::string_view tone);

// The figure of a credit card: the capital due today and the share of the
// loan's months gone by (not clamped).
struct CreditCardFigure {
  Cents remaining = Cents{0};
  double elapsed = 0.0;
};
// Nothing for an account that is not a credit with complete terms whose
// schedule can be built: such a card shows its plain balance and no bar.
std::optional<CreditCardFigure> creditCardFigure(const Account& account, std::string_view today);

}  // namespace calepa
