/*
 * Turns a document and a date into the one JSON object that the situation screen draws. The wealth
 * snapshot is built first, and the debt ratio and the liquidity cushion are then derived from it;
 * the income and expense tables are read straight from the document. The helpers here take these
 * results and write amounts, rates and dates as finished texts, next to ids, keys and flags for
 * the page to act on. The snapshot's rows point at accounts and properties instead of carrying
 * their names, so document and snapshot must both stay alive until the JSON is built.
 */
#include "screens/situation/situation_view.h"

#include <utility>

#include "core/collation.h"
#include "core/dates.h"
#include "core/texts.h"
#include "features/credits/loan.h"
#include "features/document/record_fields.h"
#include "features/situation/household.h"
#include "features/situation/household_changes.h"

namespace calepa {
namespace {

// The order here is the order in which the class choices are sent. A class left out of this list
// would not be offered, even though a row could still carry its key.
constexpr WealthClass kClasses[] = {WealthClass::Omitted, WealthClass::Cash,
                                    WealthClass::LifeInsurance, WealthClass::Investment,
                                    WealthClass::OutsideNet};

// The text key is built from the class key, so every class listed above needs its own entry under
// "situation.wealth.classes.".
std::string className(WealthClass wealthClass) {
  return translate("situation.wealth.classes." + std::string(wealthClassKey(wealthClass)));
}

// The class goes out as its key, to be matched with the "classes" list; classLabel and holderLabel
// are texts naming the account, not the class or the holder. An empty holder is sent as it is. The
// account pointer is followed unchecked, so a row must have one.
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

Json wealthRows(const std::vector<WealthRow>& rows) {
  JsonArray items;
  for (const WealthRow& row : rows) items.push_back(wealthRowJson(row));
  return Json(std::move(items));
}

// Gives the first match, or null when the id is unknown or belongs to an account of another type.
// The pointer is borrowed from the document and must not outlive it.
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
    // The cushion mark has a meaning for rents only: another role shows the "none" text whatever
    // its flag says, while a rent shows marked or not marked. The raw flag is still sent below as
    // rentCushion.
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
  // The totals are computed from the document's lines, not by adding up the formatted texts, so
  // what formatting drops from each row does not build up in the sum.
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
    // Taken once, so that the amount shown and the amount put in the edit field come from the same
    // figure.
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

// The two links of a property are treated differently when their target is gone: a lost credit is
// sent as null, just like no credit, while a lost rent line keeps its id and is flagged stale.
Json propertiesJson(const AppData& document, const WealthSnapshot& snapshot) {
  JsonArray rows;
  for (const Property* property : snapshot.properties) {
    const Account* credit =
        property->creditAccountId ? creditAccount(document, *property->creditAccountId) : nullptr;
    // Stays false when the property has no rent line, as an empty optional equals no id. The role
    // counts as well as the id: if a property points at income "r1" and that income is no longer a
    // rent, rentKnown is false and the row is sent with rentLineId "r1" and rentLineStale true.
    bool rentKnown = false;
    for (const auto& income : document.householdIncomes) {
      rentKnown =
          rentKnown || (income->role == IncomeRole::Rent && income->id == property->rentLineId);
    }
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

// An incomplete credit is still listed, but with its id, name and flag alone. The page has to test
// "complete" before it reads any other field, since the keys are absent rather than null.
Json creditsJson(const WealthSnapshot& snapshot) {
  JsonArray rows;
  for (const CreditLiability& credit : snapshot.credits) {
    JsonObject row{{"id", Json(credit.account->id)},
                   {"name", Json(credit.account->name)},
                   {"complete", Json(credit.complete)}};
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

// Emphasis is kept for the lines that give a sum, such as the numerator and the denominator.
Json line(std::string_view key, Cents amount, bool emphasised = false) {
  return Json(JsonObject{{"text", Json(translate(key))},
                         {"amount", Json(formatWholeAmount(amount))},
                         {"emphasised", Json(emphasised)}});
}

Json indicatorsJson(const DebtRatio& debt, const LiquidityCushion& cushion) {
  // Explains the residence credit line in two cases: no primary residence, or one without a
  // credit. In any other case there is no note.
  const std::optional<std::string> residenceNote =
      cushion.residence == ResidenceCredit::None
          ? std::optional(translate("situation.indicators.cushionNoResidence"))
      : cushion.residence == ResidenceCredit::NoCredit
          ? std::optional(translate("situation.indicators.cushionNoCredit"))
          : std::nullopt;
  // Writes the "note" key even when there is nothing to say, as null, so that the three cushion
  // lines have the same shape.
  const auto noted = [](Json base, const std::optional<std::string>& note) {
    return base.with("note", note ? Json(*note) : Json());
  };
  // The ratio is null when none could be computed; the lines of both its parts are sent all the
  // same, so the page can still show what they are made of.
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

// The snapshot has to come first, because both indicators read it. The date is used for the
// snapshot alone: the income and expense tables do not depend on it.
Json situationView(const AppData& document, std::string_view today) {
  const WealthSnapshot snapshot = buildWealthSnapshot(document, today);
  const DebtRatio debt = debtRatio(document, snapshot.credits);
  const LiquidityCushion cushion = liquidityCushion(document, snapshot);

  JsonArray classes;
  for (WealthClass each : kClasses) {
    classes.emplace_back(
        JsonObject{{"key", Json(wealthClassKey(each))}, {"text", Json(className(each))}});
  }
  // The total of accounts without a holder gets a readable name here, whereas the rows themselves
  // keep the empty holder.
  JsonArray holders;
  for (const HolderTotal& holder : snapshot.holders) {
    holders.emplace_back(JsonObject{
        {"holder",
         Json(holder.holder.empty() ? translate("situation.wealth.noHolder") : holder.holder)},
        {"amount", Json(formatWholeAmount(holder.amount))}});
  }
  JsonArray suggestions;
  for (std::string& holder : holderSuggestions(snapshot))
    suggestions.emplace_back(std::move(holder));
  // Incomplete credits are offered too: a property can be linked to a credit before its terms are
  // filled in.
  JsonArray creditOptions;
  for (const CreditLiability& credit : snapshot.credits) {
    creditOptions.emplace_back(
        JsonObject{{"id", Json(credit.account->id)}, {"name", Json(credit.account->name)}});
  }
  // Same role test as in propertiesJson, so a rent line flagged stale there is one that is missing
  // from these choices.
  JsonArray rentOptions;
  for (const auto& income : document.householdIncomes) {
    if (income->role == IncomeRole::Rent) {
      rentOptions.emplace_back(
          JsonObject{{"id", Json(income->id)}, {"label", Json(income->label)}});
    }
  }
  // One incomplete credit is enough to set the flag; without credits it stays false.
  bool creditsIncomplete = false;
  for (const CreditLiability& credit : snapshot.credits) creditsIncomplete |= !credit.complete;
  // Omitted accounts do not count: with nothing but omitted accounts this is false, though their
  // rows are still sent under "omitted".
  const bool hasContent = !snapshot.included.empty() || !snapshot.outsideNet.empty() ||
                          !snapshot.properties.empty() || !snapshot.credits.empty();

  // The arrays built above are moved into the result and must not be read after this point.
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

// Reads nothing but the version's document, so both overloads give the same view for the same
// document and date.
Json situationView(const DocumentVersion& version, std::string_view today) {
  return situationView(version.document(), today);
}

}  // namespace calepa
