/*
 * Computes a household's wealth, debt ratio and liquidity cushion from the document and today's
 * date, then writes them as JSON made mostly of ready-formatted text. situationView builds one
 * wealth snapshot and passes it on to the indicators and the JSON builders, so they all work from
 * the same credits and balances. The snapshot holds plain pointers to accounts and properties of
 * the document, which must therefore outlive it. Additions of amounts saturate instead of
 * overflowing. Credits with unusable terms stay listed but add nothing to the sums.
 */
#include "features/accounts/situation_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/collation.h"
#include "core/dates.h"
#include "core/texts.h"
#include "features/accounts/credit_screen_view.h"
#include "features/credits/loan.h"
#include "features/document/record_fields.h"
#include "features/operations/balances.h"
#include "features/situation/household.h"
#include "features/situation/household_changes.h"

namespace calepa {
namespace {

// The classes in the order the view sends them. Sorting the included accounts follows the order of
// the enum values instead, so a new class has to be placed in both.
constexpr WealthClass kClasses[] = {WealthClass::Omitted, WealthClass::Cash,
                                    WealthClass::LifeInsurance, WealthClass::Investment,
                                    WealthClass::OutsideNet};

// The first entry with the account's id wins. The result belongs to the situation and is nullptr
// when the account has no entry.
const AccountWealthEntry* entryOf(const Account& account, const Situation& situation) {
  for (const auto& entry : situation.accountWealth) {
    if (entry->accountId == account.id) return entry.get();
  }
  return nullptr;
}

// amount × numerator / denominator for an amount of 0 or more, halves upward,
// saturating; the remainder is scaled apart so that nothing overflows.
Cents scaledHalfUp(Cents amount, std::int64_t numerator, std::int64_t denominator) {
  Cents whole = 0;
  if (__builtin_mul_overflow(amount / denominator, numerator, &whole)) {
    return std::numeric_limits<Cents>::max();
  }
  // Adding the denominator before dividing by twice its value rounds a half upward. For 12 345 ×
  // 90 / 100, the whole part is 123 × 90 = 11 070 and the rest is (45 × 90 × 2 + 100) / 200 = 41,
  // which gives 11 111 for an exact 11 110.5. The division truncates toward zero, hence the need
  // for an amount of 0 or more.
  const std::int64_t rest =
      ((amount % denominator) * numerator * 2 + denominator) / (2 * denominator);
  return addSaturating(whole, rest);
}

// Works in tenths of a percent so that the digits come from integers: 0.3456 becomes 346 tenths
// and reads 34,6 %.
std::string oneDecimalPercent(double value) {
  const double scaled = std::round(value * 1000.0);
  // This test has to come before the cast, since converting NaN, an infinity or a double beyond
  // the integer's range is undefined. Such values show as a dash.
  if (!std::isfinite(scaled) || std::abs(scaled) > 9e15) return "\u2014";
  const auto tenths = static_cast<std::int64_t>(scaled);
  const std::int64_t whole = tenths / 10;
  const std::int64_t digit = std::abs(tenths % 10);
  // The whole part carries the sign unless it is 0. For -0.004 there are -4 tenths, the whole part
  // is 0, and without this the text would read 0,4 % instead of -0,4 %.
  const std::string sign = tenths < 0 && whole == 0 ? "-" : "";
  return sign + std::to_string(whole) + "," + std::to_string(digit) + "\u00a0%";
}

std::string className(WealthClass wealthClass) {
  return translate("situation.wealth.classes." + std::string(wealthClassKey(wealthClass)));
}

Json wealthRowJson(const WealthRow& row) {
  return Json(JsonObject{
      {"accountId", Json(row.account->id)},
      {"name", Json(row.account->name)},
      {"wealthClass", Json(wealthClassKey(row.wealthClass))},
      {"holder", Json(row.holder)},
      {"balance", Json(formatWholeAmount(row.balance))},
      {"classLabel",
       Json(translate("situation.wealth.classOf", {{"name", std::string(row.account->name)}}))},
      {"holderLabel",
       Json(translate("situation.wealth.holderOf", {{"name", std::string(row.account->name)}}))},
  });
}

// Keeps the order in which the snapshot sorted the rows; an empty group gives an empty array.
Json wealthRows(const std::vector<WealthRow>& rows) {
  JsonArray items;
  for (const WealthRow& row : rows) items.push_back(wealthRowJson(row));
  return Json(std::move(items));
}

// A property refers to its credit by id alone, so the account may be gone or be of another type.
// Both cases give nullptr.
const Account* creditAccount(const AppData& document, std::string_view id) {
  for (const auto& account : document.accounts) {
    if (account->isRecord() && account->id == id && account->accountType == AccountType::Credit) {
      return account.get();
    }
  }
  return nullptr;
}

Json incomesJson(const AppData& document) {
  JsonArray rows;
  for (const auto& income : document.householdIncomes) {
    const std::string roleKey(incomeRoleKey(income->role));
    // Three texts are possible: a rent is marked or not marked for the cushion, while an income of
    // another role, which the cushion ignores, gets the text for none.
    const std::string cushion = income->role != IncomeRole::Rent ? translate("operations.none")
                                : income->rentCushion            ? translate("situation.marked")
                                                                 : translate("situation.notMarked");
    rows.emplace_back(JsonObject{
        {"id", Json(income->id)},
        {"label", Json(income->label)},
        {"role", Json(roleKey)},
        {"roleText", Json(translate("situation.roles." + roleKey))},
        {"monthly", Json(formatWholeAmount(income->monthlyAmount))},
        {"monthsInYear", Json(income->monthsInYear)},
        {"yearly", Json(formatWholeAmount(yearlyAmount(*income)))},
        {"cushion", Json(cushion)},
        {"rentCushion", Json(income->rentCushion)},
        {"amountField", Json(formatWholeAmountField(income->monthlyAmount))},
    });
  }
  // The totals are computed from the document's lines and not from the formatted texts above, so
  // rounding for display does not build up in them.
  const LineTotals totals = lineTotals(document.householdIncomes);
  return Json(JsonObject{{"rows", Json(std::move(rows))},
                         {"monthlyTotal", Json(formatWholeAmount(totals.monthly))},
                         {"yearlyTotal", Json(formatWholeAmount(totals.yearly))}});
}

Json expensesJson(const AppData& document) {
  JsonArray rows;
  for (const auto& expense : document.householdExpenses) {
    JsonArray details;
    for (const ExpenseDetail& detail : expense->details) {
      details.emplace_back(
          JsonObject{{"id", Json(detail.id)},
                     {"label", Json(detail.label)},
                     {"monthly", Json(formatWholeAmount(detail.monthlyAmount))},
                     {"amountField", Json(formatWholeAmountField(detail.monthlyAmount))}});
    }
    // One computed figure feeds both the shown amount and the edit field, so the two cannot
    // disagree.
    const Cents monthly = expenseMonthly(*expense);
    rows.emplace_back(JsonObject{
        {"id", Json(expense->id)},
        {"label", Json(expense->label)},
        {"monthly", Json(formatWholeAmount(monthly))},
        {"monthsInYear", Json(expense->monthsInYear)},
        {"yearly", Json(formatWholeAmount(yearlyAmount(*expense)))},
        {"inDebtRatio", Json(expense->inDebtRatio)},
        {"inDebtRatioText",
         Json(translate(expense->inDebtRatio ? "situation.marked" : "situation.notMarked"))},
        {"amountField", Json(formatWholeAmountField(monthly))},
        {"details", Json(std::move(details))},
    });
  }
  const LineTotals totals = lineTotals(document.householdExpenses);
  return Json(JsonObject{{"rows", Json(std::move(rows))},
                         {"monthlyTotal", Json(formatWholeAmount(totals.monthly))},
                         {"yearlyTotal", Json(formatWholeAmount(totals.yearly))}});
}

Json propertiesJson(const AppData& document, const WealthSnapshot& snapshot) {
  JsonArray rows;
  for (const Property* property : snapshot.properties) {
    const Account* credit =
        property->creditAccountId ? creditAccount(document, *property->creditAccountId) : nullptr;
    bool rentKnown = false;
    for (const auto& income : document.householdIncomes) {
      // The property's link is optional, and an empty optional equals no id, so a property without
      // a link never matches. A linked income whose role is no longer Rent does not match either.
      rentKnown =
          rentKnown || (income->role == IncomeRole::Rent && income->id == property->rentLineId);
    }
    // The two links behave differently when their target is missing: an unresolved credit is sent
    // as null, whereas the rent line keeps its id and is flagged as stale. A property with no rent
    // link is not stale.
    rows.emplace_back(JsonObject{
        {"id", Json(property->id)},
        {"name", Json(property->name)},
        {"estimate", Json(formatWholeAmount(property->estimate))},
        {"estimateField", Json(formatWholeAmountField(property->estimate))},
        {"holder", Json(property->holder)},
        {"credit", credit != nullptr
                       ? Json(JsonObject{{"id", Json(credit->id)}, {"name", Json(credit->name)}})
                       : Json()},
        {"rentLineId", property->rentLineId ? Json(*property->rentLineId) : Json()},
        {"rentLineStale", Json(property->rentLineId.has_value() && !rentKnown)},
        {"primaryResidence", Json(property->primaryResidence)},
        {"editLabel",
         Json(translate("situation.wealth.editPropertyOf", {{"name", property->name}}))},
        {"deleteLabel",
         Json(translate("situation.wealth.deletePropertyOf", {{"name", property->name}}))},
    });
  }
  return Json(std::move(rows));
}

Json creditsJson(const WealthSnapshot& snapshot) {
  JsonArray rows;
  for (const CreditLiability& credit : snapshot.credits) {
    JsonObject row{{"id", Json(credit.account->id)},
                   {"name", Json(credit.account->name)},
                   {"complete", Json(credit.complete)}};
    // For an incomplete credit the figures were never computed, so their keys are left out
    // altogether. A reader must check "complete" before using them.
    if (credit.complete) {
      row.emplace_back("monthly", Json(formatWholeAmount(credit.monthly)));
      row.emplace_back("remainingCapital", Json(formatWholeAmount(credit.remainingCapital)));
      row.emplace_back("principal", Json(formatWholeAmount(credit.principal)));
      row.emplace_back("rate", Json(formatRate(credit.annualRate)));
      row.emplace_back("startDate", Json(formatShortDate(credit.startDate)));
      row.emplace_back("installments", Json(credit.installments));
      row.emplace_back("endDate", Json(formatShortDate(credit.endDate)));
      row.emplace_back("remainingMonths", Json(credit.remainingMonths));
      row.emplace_back("remainingShare", Json(formatShare(credit.remainingShare)));
    }
    rows.emplace_back(std::move(row));
  }
  return Json(std::move(rows));
}

// Builds one labelled amount of an indicator; the key is a translation key, and the emphasised
// lines are the sums.
Json line(std::string_view key, Cents amount, bool emphasised = false) {
  return Json(JsonObject{{"text", Json(translate(key))},
                         {"amount", Json(formatWholeAmount(amount))},
                         {"emphasised", Json(emphasised)}});
}

Json indicatorsJson(const DebtRatio& debt, const LiquidityCushion& cushion) {
  // The note tells why the credit part of the cushion is zero. NoCredit also covers a residence
  // whose linked credit has incomplete terms; a counted credit needs no note.
  const std::optional<std::string> residenceNote =
      cushion.residence == ResidenceCredit::None
          ? std::optional(translate("situation.indicators.cushionNoResidence"))
      : cushion.residence == ResidenceCredit::NoCredit
          ? std::optional(translate("situation.indicators.cushionNoCredit"))
          : std::nullopt;
  // The note key is set even when there is no note, as null, so the cushion lines all have the
  // same shape.
  const auto noted = [](Json base, const std::optional<std::string>& note) {
    return base.with("note", note ? Json(*note) : Json());
  };
  return Json(JsonObject{
      {"debtRatio",
       Json(JsonObject{
           {"ratio", debt.ratio ? Json(formatRatio(*debt.ratio)) : Json()},
           {"numeratorLines",
            Json(JsonArray{line("situation.indicators.creditsAnnual", debt.creditsAnnual),
                           line("situation.indicators.markedExpenses", debt.markedExpensesAnnual),
                           line("situation.indicators.numerator", debt.numerator, true)})},
           {"denominatorLines",
            Json(JsonArray{line("situation.indicators.salariesAnnual", debt.salariesAnnual),
                           line("situation.indicators.rentsShare", debt.rentsShare),
                           line("situation.indicators.denominator", debt.denominator, true)})},
           {"creditsIncomplete", Json(debt.creditsIncomplete)},
       })},
      {"cushion",
       Json(JsonObject{
           {"total", Json(formatWholeAmount(cushion.total))},
           {"lines",
            Json(JsonArray{
                noted(line("situation.indicators.cushionExpenses", cushion.expenses), std::nullopt),
                noted(line("situation.indicators.cushionRents", cushion.rents),
                      cushion.rentMarked
                          ? std::nullopt
                          : std::optional(translate("situation.indicators.cushionNoRent"))),
                noted(line("situation.indicators.cushionCredit", cushion.residenceCredit),
                      residenceNote),
            })},
       })},
  });
}

}  // namespace

// Accounts other than savings and investments stay out of the totals until the situation gives
// them a class. Life insurance and the class outside the net are never defaults.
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

// An entry may exist without a class, for instance when it records just a holder, so the default
// applies both to a missing entry and to a missing class.
WealthClass wealthClassOf(const Account& account, const Situation& situation) {
  const AccountWealthEntry* entry = entryOf(account, situation);
  return entry != nullptr && entry->wealthClass ? *entry->wealthClass : defaultWealthClass(account);
}

// The text is returned as stored, without trimming; code that groups or compares holders trims it
// first.
std::string holderOf(const Account& account, const Situation& situation) {
  const AccountWealthEntry* entry = entryOf(account, situation);
  return entry != nullptr && entry->holder ? *entry->holder : std::string();
}

// Returns early with just the account set when the terms are incomplete or no usable schedule
// results, so callers must test complete before reading a figure.
CreditLiability creditLiability(const Account& account, std::string_view today) {
  CreditLiability liability;
  liability.account = &account;
  const std::optional<CreditTerms> terms = creditTermsOf(account);
  if (!terms) return liability;
  const std::optional<Schedule> schedule = buildSchedule(*terms);
  // The monthly payment is taken from the row at index 1, so a schedule with fewer than two rows
  // cannot be used.
  if (!schedule || schedule->rows.size() < 2) return liability;
  liability.complete = true;
  liability.monthly = schedule->rows[1].total;
  liability.remainingCapital = remainingCapitalAt(*schedule, today);
  // These optionals can be read without a test because creditTermsOf gives terms only when they
  // are complete.
  liability.principal = *terms->principal;
  liability.annualRate = *terms->annualRate;
  liability.startDate = std::string(*terms->startDate);
  liability.installments = *terms->installments;
  liability.endDate = schedule->endDate;
  liability.remainingMonths = monthsBetween(liability.endDate, today);
  // The share counts months, not capital: 90 months left of 240 give 0.375, shown as 37,5 %. The
  // test avoids a division by zero.
  liability.remainingShare = liability.installments > 0
                                 ? static_cast<double>(liability.remainingMonths) /
                                       static_cast<double>(liability.installments)
                                 : 0.0;
  return liability;
}

WealthSnapshot buildWealthSnapshot(const AppData& document, std::string_view today) {
  WealthSnapshot snapshot;
  // An empty situation stands in for a missing one, so the class and holder lookups below need no
  // test for its absence.
  const Situation situation = document.situation ? *document.situation : emptySituation();
  std::vector<const Account*> wealthAccounts;
  for (const auto& account : document.accounts) {
    if (!account->isRecord()) continue;
    // An account lands on one side only: a credit becomes a liability, and any other type goes
    // through the wealth classes. A credit therefore never reaches wealthClassOf here, even if the
    // situation has an entry for it.
    if (account->accountType == AccountType::Credit) {
      snapshot.credits.push_back(creditLiability(*account, today));
    } else {
      wealthAccounts.push_back(account.get());
    }
  }
  // All balances are computed in one call. The loop below relies on the result having the same
  // order as wealthAccounts, since it pairs the two by index.
  const std::vector<AccountBalance> balances =
      balancesAt(wealthAccounts, document.operations, today);
  for (std::size_t i = 0; i < wealthAccounts.size(); ++i) {
    const Account& account = *wealthAccounts[i];
    WealthRow row{&account, wealthClassOf(account, situation), holderOf(account, situation),
                  balances[i].balance};
    // Omitted accounts are listed but enter no total. Those outside the net have a total of their
    // own, which stays out of gross, net and the holder groups.
    switch (row.wealthClass) {
      case WealthClass::Omitted:
        snapshot.omitted.push_back(std::move(row));
        break;
      case WealthClass::OutsideNet:
        snapshot.outsideNetTotal = addSaturating(snapshot.outsideNetTotal, row.balance);
        snapshot.outsideNet.push_back(std::move(row));
        break;
      default: {
        // The reference picks the total to increase. Investment is the fallback, so a class added
        // to the enum would be counted there unless it gets its own case.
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
  // Included accounts are ordered by class, then by name in French order. The stable sort keeps
  // accounts of equal name in document order.
  std::stable_sort(snapshot.included.begin(), snapshot.included.end(),
                   [&](const WealthRow& a, const WealthRow& b) {
                     if (a.wealthClass != b.wealthClass) return a.wealthClass < b.wealthClass;
                     return byName(a, b);
                   });
  std::stable_sort(snapshot.outsideNet.begin(), snapshot.outsideNet.end(), byName);
  std::stable_sort(snapshot.omitted.begin(), snapshot.omitted.end(), byName);
  if (document.situation) {
    // Properties come from the situation and not from accounts, and each estimate counts in real
    // estate, whether or not a credit or a rent is linked.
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
  // Gross is derived from the four class totals, so both loops that fill them must have finished
  // by now.
  totals.gross = addSaturating(
      addSaturating(addSaturating(totals.realEstate, totals.lifeInsurance), totals.cash),
      totals.investment);
  for (const CreditLiability& credit : snapshot.credits) {
    if (!credit.complete) continue;
    snapshot.liabilityMonthly = addSaturating(snapshot.liabilityMonthly, credit.monthly);
    snapshot.liabilityCapital = addSaturating(snapshot.liabilityCapital, credit.remainingCapital);
  }
  // Holder groups: exact after trimming; named ones by name, the unnamed last.
  std::vector<HolderTotal> named;
  std::optional<HolderTotal> unnamed;
  // Groups cover the included accounts alone, without properties. Balances of 100 under "A" and 50
  // under " A " make one group of 150, while "a" would stay separate.
  for (const WealthRow& row : snapshot.included) {
    const std::string holder = trimmedText(row.holder);
    if (holder.empty()) {
      // The unnamed group is created by its first row, so it does not appear with a zero amount
      // when every included account has a holder.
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
  // Added after the sort, because sorting it along with the others would not keep the empty name
  // last.
  if (unnamed) named.push_back(*unnamed);
  snapshot.holders = std::move(named);
  // Net can be negative. With a gross of 250 000 and 180 000 of capital still due, it is 70 000.
  snapshot.net = subtractSaturating(totals.gross, snapshot.liabilityCapital);
  return snapshot;
}

// Offers the translated common holder first, then the distinct holders already in use, in French
// order.
std::vector<std::string> holderSuggestions(const WealthSnapshot& snapshot) {
  const std::string commun = translate("situation.wealth.commun");
  std::vector<std::string> holders;
  const auto offer = [&](std::string_view holder) {
    std::string trimmed = trimmedText(holder);
    // The common holder is skipped here because it is inserted at the front afterwards; otherwise
    // it would be listed twice.
    if (trimmed.empty() || trimmed == commun) return;
    if (std::find(holders.begin(), holders.end(), trimmed) == holders.end()) {
      holders.push_back(std::move(trimmed));
    }
  };
  // Holders of omitted accounts and of those outside the net are offered too, unlike in the holder
  // groups, which cover included accounts.
  for (const auto* rows : {&snapshot.included, &snapshot.outsideNet, &snapshot.omitted}) {
    for (const WealthRow& row : *rows) offer(row.holder);
  }
  for (const Property* property : snapshot.properties) offer(property->holder);
  // The sort must come before the insertion below, or the common holder would lose its first
  // place.
  std::stable_sort(holders.begin(), holders.end(), lessFrench);
  holders.insert(holders.begin(), commun);
  return holders;
}

// Divides yearly charges by yearly income. Charges are twelve payments of each complete credit
// plus the expenses marked for the ratio; income is the salaries plus 90 % of the rents.
DebtRatio debtRatio(const AppData& document, const std::vector<CreditLiability>& credits) {
  DebtRatio debt;
  for (const CreditLiability& credit : credits) {
    if (credit.complete) {
      debt.creditsAnnual = addSaturating(debt.creditsAnnual, repeatAmount(credit.monthly, 12));
    } else {
      // An incomplete credit has no payment to add, so the flag tells the reader that the
      // numerator leaves something out.
      debt.creditsIncomplete = true;
    }
  }
  Cents rents = 0;
  for (const auto& income : document.householdIncomes) {
    // Incomes that are neither salary nor rent do not enter the ratio.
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
  // The reduction applies to the sum of the rents, so it is rounded once. With rents of 12 000 and
  // salaries of 36 000, the denominator is 10 800 + 36 000 = 46 800; charges of 14 040 then give
  // 0.3, shown as 30,0 %.
  debt.rentsShare = scaledHalfUp(rents, 90, 100);
  debt.numerator = addSaturating(debt.creditsAnnual, debt.markedExpensesAnnual);
  debt.denominator = addSaturating(debt.salariesAnnual, debt.rentsShare);
  // Without salary or rent the ratio stays empty, and the view sends null instead of a number.
  if (debt.denominator != 0) {
    debt.ratio = static_cast<double>(debt.numerator) / static_cast<double>(debt.denominator);
  }
  return debt;
}

// Adds up six months of needs: half the yearly expenses, six months of the marked rents and six
// payments of the primary residence's credit.
LiquidityCushion liquidityCushion(const AppData& document, const WealthSnapshot& snapshot) {
  LiquidityCushion cushion;
  // Half the yearly total is used rather than six monthly amounts, because a line also says in how
  // many months of the year it applies. An odd total rounds up: 24 001 gives 12 001.
  cushion.expenses = scaledHalfUp(lineTotals(document.householdExpenses).yearly, 1, 2);
  Cents rentsMonthly = 0;
  for (const auto& income : document.householdIncomes) {
    if (income->role != IncomeRole::Rent || !income->rentCushion) continue;
    // Set by the mark and not by the amount, so a marked rent of zero still prevents the note
    // about having none.
    cushion.rentMarked = true;
    rentsMonthly = addSaturating(rentsMonthly, income->monthlyAmount);
  }
  cushion.rents = repeatAmount(rentsMonthly, 6);
  const Property* residence = nullptr;
  if (document.situation) {
    for (const auto& property : document.situation->properties) {
      // If several properties are marked as primary residence, the first in the situation's own
      // order is used, not the first by name.
      if (property->primaryResidence) {
        residence = property.get();
        break;
      }
    }
  }
  if (residence != nullptr) {
    // Assumed until a complete credit with the linked id turns up, so a missing link, an unknown
    // id and incomplete terms all end here with nothing added.
    cushion.residence = ResidenceCredit::NoCredit;
    for (const CreditLiability& credit : snapshot.credits) {
      if (residence->creditAccountId && credit.account->id == *residence->creditAccountId &&
          credit.complete) {
        cushion.residence = ResidenceCredit::Counted;
        // Six payments whatever the remaining term: 850 a month gives 5 100.
        cushion.residenceCredit = repeatAmount(credit.monthly, 6);
      }
    }
  }
  cushion.total =
      addSaturating(addSaturating(cushion.expenses, cushion.rents), cushion.residenceCredit);
  return cushion;
}

// The ratio is not clamped, so charges above income read as more than 100 %.
std::string formatRatio(double ratio) { return oneDecimalPercent(ratio); }

// A negative share is shown as zero; one above 1 is left as it is.
std::string formatShare(double share) { return oneDecimalPercent(std::max(share, 0.0)); }

Json situationView(const AppData& document, std::string_view today) {
  // The snapshot has to come first, since the debt ratio reads its credits and the cushion looks
  // up the residence's credit in it.
  const WealthSnapshot snapshot = buildWealthSnapshot(document, today);
  const DebtRatio debt = debtRatio(document, snapshot.credits);
  const LiquidityCushion cushion = liquidityCushion(document, snapshot);

  JsonArray classes;
  for (WealthClass each : kClasses) {
    classes.emplace_back(
        JsonObject{{"key", Json(wealthClassKey(each))}, {"text", Json(className(each))}});
  }
  JsonArray holders;
  for (const HolderTotal& holder : snapshot.holders) {
    // The group without a holder has an empty name in the snapshot and gets its label only here.
    holders.emplace_back(JsonObject{
        {"holder",
         Json(holder.holder.empty() ? translate("situation.wealth.noHolder") : holder.holder)},
        {"amount", Json(formatWholeAmount(holder.amount))}});
  }
  JsonArray suggestions;
  // The returned vector lives until the loop ends, so its strings can be moved out.
  for (std::string& holder : holderSuggestions(snapshot))
    suggestions.emplace_back(std::move(holder));
  JsonArray creditOptions;
  // Incomplete credits are offered too, so a property can be linked to one before its terms are
  // filled in.
  for (const CreditLiability& credit : snapshot.credits) {
    creditOptions.emplace_back(
        JsonObject{{"id", Json(credit.account->id)}, {"name", Json(credit.account->name)}});
  }
  JsonArray rentOptions;
  for (const auto& income : document.householdIncomes) {
    // The same role test as in propertiesJson, so a line offered here is not reported as stale
    // once linked.
    if (income->role == IncomeRole::Rent) {
      rentOptions.emplace_back(
          JsonObject{{"id", Json(income->id)}, {"label", Json(income->label)}});
    }
  }
  bool creditsIncomplete = false;
  for (const CreditLiability& credit : snapshot.credits) creditsIncomplete |= !credit.complete;
  // Omitted accounts alone do not count as content, although their list is still sent.
  const bool hasContent = !snapshot.included.empty() || !snapshot.outsideNet.empty() ||
                          !snapshot.properties.empty() || !snapshot.credits.empty();

  return Json(JsonObject{
      {"net", Json(formatWholeAmount(snapshot.net))},
      {"incomes", incomesJson(document)},
      {"expenses", expensesJson(document)},
      {"wealth", Json(JsonObject{
                     {"hasContent", Json(hasContent)},
                     {"classes", Json(std::move(classes))},
                     {"included", wealthRows(snapshot.included)},
                     {"outsideNet", wealthRows(snapshot.outsideNet)},
                     {"outsideNetTotal", Json(formatWholeAmount(snapshot.outsideNetTotal))},
                     {"omitted", wealthRows(snapshot.omitted)},
                     {"properties", propertiesJson(document, snapshot)},
                     {"allocation", allocationView(snapshot.totals)},
                     {"holders", Json(std::move(holders))},
                     {"credits", creditsJson(snapshot)},
                     {"creditsIncomplete", Json(creditsIncomplete)},
                     {"liabilityMonthly", Json(formatWholeAmount(snapshot.liabilityMonthly))},
                     {"liabilityCapital", Json(formatWholeAmount(snapshot.liabilityCapital))},
                     {"holderSuggestions", Json(std::move(suggestions))},
                     {"creditOptions", Json(std::move(creditOptions))},
                     {"rentOptions", Json(std::move(rentOptions))},
                 })},
      {"indicators", indicatorsJson(debt, cushion)},
  });
}

}  // namespace calepa
