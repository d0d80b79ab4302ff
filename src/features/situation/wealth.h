#pragma once

// The household situation at a date: the wealth read from the accounts and the
// properties, the liabilities read from the loans, the net worth, the debt
// ratio and the liquidity cushion. The situation screen draws them
// (screens/situation/situation_view.h); a new account takes its default class
// from here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/money.h"
#include "features/accounts/account.h"
#include "features/credits/credit.h"
#include "features/document/document.h"
#include "features/situation/allocation.h"
#include "features/situation/situation.h"

namespace calepa {

// Savings accounts count as cash, investment accounts as investments, current
// accounts are left out until the user picks a class.
WealthClass defaultWealthClass(const Account& account);
WealthClass wealthClassOf(const Account& account, const Situation& situation);
std::string holderOf(const Account& account, const Situation& situation);

struct WealthRow {
  const Account* account = nullptr;
  WealthClass wealthClass = WealthClass::Omitted;
  std::string holder;
  Cents balance = Cents{0};  // at today
};

// A loan as a debt. The figures are set only for a complete loan (complete
// terms with a schedule).
struct CreditLiability {
  const Account* account = nullptr;
  bool complete = false;
  Cents monthly = Cents{0};  // the installment, insurance included
  Cents remainingCapital = Cents{0};
  Cents principal = Cents{0};
  std::int64_t annualRate = 0;
  std::string startDate, endDate;
  std::int64_t installments = 0;
  std::int64_t remainingMonths = 0;
  double remainingShare = 0.0;
};
CreditLiability creditLiability(const Account& account, std::string_view today);

struct HolderTotal {
  std::string holder;  // empty: the rows without holder
  Cents amount = Cents{0};
  friend bool operator==(const HolderTotal&, const HolderTotal&) = default;
};

struct WealthSnapshot {
  std::vector<WealthRow> included, outsideNet, omitted;
  std::vector<const Property*> properties;  // by name
  AllocationTotals totals;
  Cents outsideNetTotal = Cents{0};
  std::vector<HolderTotal> holders;
  std::vector<CreditLiability> credits;  // every credit account, by name
  Cents liabilityMonthly = Cents{0}, liabilityCapital = Cents{0};
  Cents net = Cents{0};
};
WealthSnapshot buildWealthSnapshot(const AppData& document, std::string_view today);

// "Commun" first, then the other holders of the rows and the properties.
std::vector<std::string> holderSuggestions(const WealthSnapshot& snapshot);

// Yearly amounts in cents.
struct DebtRatio {
  Cents creditsAnnual = Cents{0};
  bool creditsIncomplete = false;
  Cents markedExpensesAnnual = Cents{0};
  Cents numerator = Cents{0};
  Cents salariesAnnual = Cents{0};
  Cents rentsShare = Cents{0};  // 90 % of the yearly rents, to the cent, halves upward
  Cents denominator = Cents{0};
  std::optional<double> ratio;  // nothing when the denominator is 0
};
DebtRatio debtRatio(const AppData& document, const std::vector<CreditLiability>& credits);

enum class ResidenceCredit : std::uint8_t { None, NoCredit, Counted };

struct LiquidityCushion {
  Cents expenses = Cents{0};  // half the yearly expenses, halves upward
  Cents rents = Cents{0};     // six months of the marked rents
  bool rentMarked = false;
  Cents residenceCredit = Cents{0};  // six installments of the primary residence's loan
  ResidenceCredit residence = ResidenceCredit::None;
  Cents total = Cents{0};
};
LiquidityCushion liquidityCushion(const AppData& document, const WealthSnapshot& snapshot);

// "40,0 %": one decimal, a no-break space.
std::string formatRatio(double ratio);
// The same, a negative share counting as 0.
std::string formatShare(double share);

}  // namespace calepa
