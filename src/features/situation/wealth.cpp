/*
 * Works out a household's wealth, debts, debt ratio and cash reserve at a given day.
 * buildWealthSnapshot sorts the accounts into rows by class, turns the credit accounts into
 * liabilities through creditLiability, then adds up totals, holders and net worth.
 * liquidityCushion and holderSuggestions read that snapshot, while debtRatio takes a list of
 * liabilities like the one it holds. Sums saturate, so huge amounts stop at the limit instead of
 * wrapping. Rows, properties and liabilities point at the document's records, which have to
 * outlive the snapshot.
 */
#include "features/situation/wealth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "core/collation.h"
#include "core/dates.h"
#include "core/texts.h"
#include "features/credits/loan.h"
#include "features/document/record_fields.h"
#include "features/operations/balances.h"
#include "features/situation/household.h"
#include "features/situation/household_changes.h"

namespace calepa {
namespace {

// The first entry with the account's id wins. With nullptr, the two callers fall back to the
// default class or to an empty holder.
const AccountWealthEntry* entryOf(const Account& account, const Situation& situation) {
  for (const auto& entry : situation.accountWealth) {
    if (entry->accountId == account.id) return entry.get();
  }
  return nullptr;
}

// amount × numerator / denominator for an amount of 0 or more, halves upward,
// saturating; the remainder is scaled apart so that nothing overflows.
Cents scaledHalfUp(Cents amount, std::int64_t numerator, std::int64_t denominator) {
  std::int64_t whole = 0;
  // Both callers pass a numerator below the denominator, so the product stays under the amount;
  // the check matters for a fraction above one.
  if (__builtin_mul_overflow(amount.value() / denominator, numerator, &whole)) {
    return std::numeric_limits<Cents>::max();
  }
  // Adding the denominator to the doubled product rounds halves up. For 90/100 of 12345: whole is
  // 123 × 90 = 11070, rest is (45 × 90 × 2 + 100) / 200 = 41, so 11111 for an exact 11110.5.
  const std::int64_t rest =
      ((amount.value() % denominator) * numerator * 2 + denominator) / (2 * denominator);
  return addSaturating(Cents(whole), Cents(rest));
}

// The value is a fraction: times 1000 gives tenths of a percent, so 0.4 becomes 400 and reads
// "40,0 %".
std::string oneDecimalPercent(double value) {
  const double scaled = std::round(value * 1000.0);
  // NaN, infinities and sizes past 9e15 show as a dash, since casting a double that does not fit
  // the integer would be undefined.
  if (!std::isfinite(scaled) || std::abs(scaled) > 9e15) return "\u2014";
  const auto tenths = static_cast<std::int64_t>(scaled);
  const std::int64_t whole = tenths / 10;
  const std::int64_t digit = std::abs(tenths % 10);
  // Integer division drops the sign when the whole part is 0: -0.004 gives -4 tenths, whole 0,
  // digit 4, and needs its minus added by hand. For -0.125 the whole part is -12 and brings its
  // own.
  const std::string sign = tenths < 0 && whole == 0 ? "-" : "";
  return sign + std::to_string(whole) + "," + std::to_string(digit) + "\u00a0%";
}

}  // namespace

WealthClass defaultWealthClass(const Account& account) {
  switch (account.accountType) {
    case AccountType::Savings:
      return WealthClass::Cash;
    case AccountType::Investment:
      return WealthClass::Investment;
    default:
      return WealthClass::Omitted;
  }
}

// An entry may name a holder without a class, so finding one is not enough: the class falls back
// to the account type's default.
WealthClass wealthClassOf(const Account& account, const Situation& situation) {
  const AccountWealthEntry* entry = entryOf(account, situation);
  return entry != nullptr && entry->wealthClass ? *entry->wealthClass : defaultWealthClass(account);
}

std::string holderOf(const Account& account, const Situation& situation) {
  const AccountWealthEntry* entry = entryOf(account, situation);
  return entry != nullptr && entry->holder ? *entry->holder : std::string();
}

// Each early return leaves complete false and the figures at zero, so callers test complete before
// adding them. The account is set first because an incomplete loan is still listed and sorted by
// its name.
CreditLiability creditLiability(const Account& account, std::string_view today) {
  CreditLiability liability;
  liability.account = &account;
  const std::optional<CreditTerms> terms = completeCreditTerms(account.credit);
  if (!terms) return liability;
  const std::optional<Schedule> schedule = buildSchedule(*terms);
  // The monthly figure comes from the second row, so a shorter schedule counts as incomplete.
  if (!schedule || schedule->rows.size() < 2) return liability;
  liability.complete = true;
  liability.monthly = schedule->rows[1].total;
  liability.remainingCapital = remainingCapitalAt(*schedule, today);
  liability.principal = *terms->principal;
  liability.annualRate = *terms->annualRate;
  liability.startDate = std::string(*terms->startDate);
  liability.installments = *terms->installments;
  liability.endDate = schedule->endDate;
  liability.remainingMonths = monthsBetween(liability.endDate, today);
  // With 240 installments and 60 months left the share is 0.25. It is not clamped here;
  // formatShare shows a negative share as 0.
  liability.remainingShare = liability.installments > 0
                                 ? static_cast<double>(liability.remainingMonths) /
                                       static_cast<double>(liability.installments)
                                 : 0.0;
  return liability;
}

// The order of steps matters: gross needs the class totals and the real estate, and net needs
// gross and the capital of the complete loans. Credit accounts become liabilities and get no row,
// so their balances do not enter the totals.
WealthSnapshot buildWealthSnapshot(const AppData& document, std::string_view today) {
  WealthSnapshot snapshot;
  const Situation situation = document.situation ? *document.situation : emptySituation();
  std::vector<const Account*> wealthAccounts;
  for (const auto& account : document.accounts) {
    if (!account->isRecord()) continue;
    if (account->accountType == AccountType::Credit) {
      snapshot.credits.push_back(creditLiability(*account, today));
    } else {
      wealthAccounts.push_back(account.get());
    }
  }
  // balances[i] is read beside wealthAccounts[i] below, so the two lists have to keep the same
  // order and length.
  const std::vector<AccountBalance> balances =
      balancesAt(wealthAccounts, document.operations, today);
  for (std::size_t i = 0; i < wealthAccounts.size(); ++i) {
    const Account& account = *wealthAccounts[i];
    WealthRow row{&account, wealthClassOf(account, situation), holderOf(account, situation),
                  balances[i].balance};
    // Omitted rows count in no total and OutsideNet rows only in their own. Balance and class are
    // read before the row is moved into its list.
    switch (row.wealthClass) {
      case WealthClass::Omitted:
        snapshot.omitted.push_back(std::move(row));
        break;
      case WealthClass::OutsideNet:
        snapshot.outsideNetTotal = addSaturating(snapshot.outsideNetTotal, row.balance);
        snapshot.outsideNet.push_back(std::move(row));
        break;
      default: {
        // Three classes reach this branch, and the last arm stands for Investment. A class added
        // to the enum would be counted there too unless it gets its own case.
        Cents& total = row.wealthClass == WealthClass::Cash ? snapshot.totals.cash
                       : row.wealthClass == WealthClass::LifeInsurance
                           ? snapshot.totals.lifeInsurance
                           : snapshot.totals.investment;
        total = addSaturating(total, row.balance);
        snapshot.included.push_back(std::move(row));
      }
    }
  }
  const auto byName = [](const WealthRow& a, const WealthRow& b) {
    return lessFrench(a.account->name, b.account->name);
  };
  // Classes follow the enum's order, names the French collation. The sort is stable, so accounts
  // of one class and equal names stay in document order.
  std::stable_sort(snapshot.included.begin(), snapshot.included.end(),
                   [&](const WealthRow& a, const WealthRow& b) {
                     if (a.wealthClass != b.wealthClass) return a.wealthClass < b.wealthClass;
                     return byName(a, b);
                   });
  std::stable_sort(snapshot.outsideNet.begin(), snapshot.outsideNet.end(), byName);
  std::stable_sort(snapshot.omitted.begin(), snapshot.omitted.end(), byName);
  if (document.situation) {
    for (const auto& property : document.situation->properties) {
      snapshot.properties.push_back(property.get());
      snapshot.totals.realEstate = addSaturating(snapshot.totals.realEstate, property->estimate);
    }
  }
  std::stable_sort(
      snapshot.properties.begin(), snapshot.properties.end(),
      [](const Property* a, const Property* b) { return lessFrench(a->name, b->name); });
  std::stable_sort(snapshot.credits.begin(), snapshot.credits.end(),
                   [](const CreditLiability& a, const CreditLiability& b) {
                     return lessFrench(a.account->name, b.account->name);
                   });
  AllocationTotals& totals = snapshot.totals;
  totals.gross = addSaturating(
      addSaturating(addSaturating(totals.realEstate, totals.lifeInsurance), totals.cash),
      totals.investment);
  // An incomplete loan stays in the list but lowers neither the net worth nor raises the monthly
  // sum.
  for (const CreditLiability& credit : snapshot.credits) {
    if (!credit.complete) continue;
    snapshot.liabilityMonthly = addSaturating(snapshot.liabilityMonthly, credit.monthly);
    snapshot.liabilityCapital = addSaturating(snapshot.liabilityCapital, credit.remainingCapital);
  }
  // Holder groups: exact after trimming; named ones by name, the unnamed last.
  std::vector<HolderTotal> named;
  std::optional<HolderTotal> unnamed;
  // Only included rows are grouped, so the holders' amounts cover cash, life insurance and
  // investments, but not the properties, which gross does count.
  for (const WealthRow& row : snapshot.included) {
    const std::string holder = trimmedText(row.holder);
    if (holder.empty()) {
      if (!unnamed) unnamed = HolderTotal{};
      unnamed->amount = addSaturating(unnamed->amount, row.balance);
      continue;
    }
    auto found = std::find_if(named.begin(), named.end(),
                              [&](const HolderTotal& each) { return each.holder == holder; });
    if (found == named.end()) {
      named.push_back({holder, row.balance});
    } else {
      found->amount = addSaturating(found->amount, row.balance);
    }
  }
  std::stable_sort(named.begin(), named.end(), [](const HolderTotal& a, const HolderTotal& b) {
    return lessFrench(a.holder, b.holder);
  });
  if (unnamed) named.push_back(*unnamed);
  snapshot.holders = std::move(named);
  // May be negative when the debts exceed the assets. Balances outside the net touch neither side.
  snapshot.net = subtractSaturating(totals.gross, snapshot.liabilityCapital);
  return snapshot;
}

// The translated shared holder is skipped while collecting and put in front after the sort, so it
// comes first and once even when rows name it. Omitted rows and properties offer their holders
// too.
std::vector<std::string> holderSuggestions(const WealthSnapshot& snapshot) {
  const std::string commun = translate("situation.wealth.commun");
  std::vector<std::string> holders;
  const auto offer = [&](std::string_view holder) {
    std::string trimmed = trimmedText(holder);
    if (trimmed.empty() || trimmed == commun) return;
    if (std::find(holders.begin(), holders.end(), trimmed) == holders.end()) {
      holders.push_back(std::move(trimmed));
    }
  };
  for (const auto* rows : {&snapshot.included, &snapshot.outsideNet, &snapshot.omitted}) {
    for (const WealthRow& row : *rows) offer(row.holder);
  }
  for (const Property* property : snapshot.properties) offer(property->holder);
  std::stable_sort(holders.begin(), holders.end(), lessFrench);
  holders.insert(holders.begin(), commun);
  return holders;
}

DebtRatio debtRatio(const AppData& document, const std::vector<CreditLiability>& credits) {
  DebtRatio debt;
  for (const CreditLiability& credit : credits) {
    if (credit.complete) {
      debt.creditsAnnual = addSaturating(debt.creditsAnnual, repeatAmount(credit.monthly, 12));
    } else {
      // The loan adds nothing to the ratio; the flag tells the caller that the credits are
      // understated.
      debt.creditsIncomplete = true;
    }
  }
  Cents rents = Cents{0};
  for (const auto& income : document.householdIncomes) {
    // Incomes with another role than Salary or Rent do not count.
    if (income->role == IncomeRole::Salary) {
      debt.salariesAnnual = addSaturating(debt.salariesAnnual, yearlyAmount(*income));
    } else if (income->role == IncomeRole::Rent) {
      rents = addSaturating(rents, yearlyAmount(*income));
    }
  }
  for (const auto& expense : document.householdExpenses) {
    if (expense->inDebtRatio) {
      debt.markedExpensesAnnual = addSaturating(debt.markedExpensesAnnual, yearlyAmount(*expense));
    }
  }
  debt.rentsShare = scaledHalfUp(rents, 90, 100);
  debt.numerator = addSaturating(debt.creditsAnnual, debt.markedExpensesAnnual);
  debt.denominator = addSaturating(debt.salariesAnnual, debt.rentsShare);
  // Credits of 10 200 € and marked expenses of 1 800 € over salaries of 30 000 € and 90 % of 10
  // 000 € in rents give 12 000 / 39 000, shown as "30,8 %".
  if (debt.denominator != Cents{0}) {
    debt.ratio =
        static_cast<double>(debt.numerator.value()) / static_cast<double>(debt.denominator.value());
  }
  return debt;
}

// Adds three six-month amounts. Yearly expenses of 24 000 €, a marked rent of 700 € a month and a
// residence installment of 850 € give 12 000 + 4 200 + 5 100 = 21 300 €. The rents are added, not
// deducted.
LiquidityCushion liquidityCushion(const AppData& document, const WealthSnapshot& snapshot) {
  LiquidityCushion cushion;
  cushion.expenses = scaledHalfUp(lineTotals(document.householdExpenses).yearly, 1, 2);
  Cents rentsMonthly = Cents{0};
  for (const auto& income : document.householdIncomes) {
    if (income->role != IncomeRole::Rent || !income->rentCushion) continue;
    cushion.rentMarked = true;
    rentsMonthly = addSaturating(rentsMonthly, income->monthlyAmount);
  }
  cushion.rents = repeatAmount(rentsMonthly, 6);
  const Property* residence = nullptr;
  if (document.situation) {
    for (const auto& property : document.situation->properties) {
      if (property->primaryResidence) {
        residence = property.get();
        break;
      }
    }
  }
  if (residence != nullptr) {
    // NoCredit holds until a complete loan matches the residence's credit account, so a missing
    // link and an incomplete loan end the same way. Without a primary residence the state stays
    // None.
    cushion.residence = ResidenceCredit::NoCredit;
    for (const CreditLiability& credit : snapshot.credits) {
      if (residence->creditAccountId && credit.account->id == *residence->creditAccountId &&
          credit.complete) {
        cushion.residence = ResidenceCredit::Counted;
        cushion.residenceCredit = repeatAmount(credit.monthly, 6);
      }
    }
  }
  cushion.total =
      addSaturating(addSaturating(cushion.expenses, cushion.rents), cushion.residenceCredit);
  return cushion;
}

std::string formatRatio(double ratio) { return oneDecimalPercent(ratio); }

// NaN passes through std::max here, as it is the first argument, and shows as the dash.
std::string formatShare(double share) { return oneDecimalPercent(std::max(share, 0.0)); }

}  // namespace calepa
