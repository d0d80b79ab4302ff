/*
 * Turns what was typed in the situation dialogs into records and puts them into a new document or
 * situation. Data passes three stages: a check function gives values or an error key, a new or
 * edit function writes the values onto a record's JSON and reads the record back with fromJson,
 * and a save function returns a changed copy. Ids and times come from the ChangeContext. Edits go
 * to the JSON and the typed fields are read from it, so the two agree.
 */
#include "features/situation/household_changes.h"

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <utility>

#include "features/document/record_fields.h"
#include "features/document/record_list_ops.h"

namespace calepa {
namespace {

// The order lists for withMemberInOrder repeat the file orders given in household.h, so a new
// member has to be added in both places and the written array size raised.
constexpr std::array<std::string_view, 8> kIncomeOrder = {
    "id",   "label",       "monthlyAmount", "monthsInYear",
    "role", "rentCushion", "createdAt",     "updatedAt"};
constexpr std::array<std::string_view, 8> kExpenseOrder = {
    "id",          "label",   "monthlyAmount", "monthsInYear",
    "inDebtRatio", "details", "createdAt",     "updatedAt"};
constexpr std::array<std::string_view, 9> kPropertyOrder = {
    "id",         "name",      "estimate", "holder", "primaryResidence", "creditAccountId",
    "rentLineId", "createdAt", "updatedAt"};

// The typed amount, or the key of the check it fails.
std::optional<Cents> positiveAmount(std::string_view text, std::string_view& errorKey) {
  const std::optional<Cents> amount = parseTypedAmount(text);
  if (!amount) {
    errorKey = "errors.invalidAmount";
    return std::nullopt;
  }
  if (*amount <= Cents{0}) {
    errorKey = "errors.amountPositive";
    return std::nullopt;
  }
  return amount;
}

// Writes the five members the form controls and leaves id and timestamps to the callers. Starting
// from a stored record's JSON keeps what the form does not know. The cushion is tied to the rent
// role here too, for values not built by checkIncomeForm.
Json incomeMembers(Json json, const IncomeValues& values) {
  const auto set = [&](std::string_view name, Json value) {
    json = withMemberInOrder(json, name, std::move(value), kIncomeOrder);
  };
  set("label", Json(values.label));
  set("monthlyAmount", Json(values.monthlyAmount));
  set("monthsInYear", Json(values.monthsInYear));
  set("role", Json(incomeRoleKey(values.role)));
  set("rentCushion", Json(values.role == IncomeRole::Rent && values.rentCushion));
  return json;
}

// Rebuilds the details and settles their ids. With stored ids a and b, typed lines naming a, a, x
// and nothing keep a for the first and get new ids for the other three: the second a is already
// taken, x is not stored, and the last is empty.
Json expenseMembers(Json json, const ExpenseValues& values, const std::set<std::string>& storedIds,
                    const ChangeContext& context) {
  JsonArray details;
  Cents sum = Cents{0};
  std::set<std::string> taken;
  for (const ExpenseDetail& detail : values.details) {
    std::string id = detail.id;
    // The insert comes last because it has an effect: only an id that is non-empty and stored may
    // be claimed.
    if (id.empty() || !storedIds.contains(id) || !taken.insert(id).second) {
      id = context.ids.next();
      taken.insert(id);
    }
    sum = addSaturating(sum, detail.monthlyAmount);
    details.push_back(Json(JsonObject{{"id", Json(std::move(id))},
                                      {"label", Json(trimmedText(detail.label))},
                                      {"monthlyAmount", Json(detail.monthlyAmount)}}));
  }
  // The details are moved into the JSON last, because the monthlyAmount step still asks whether
  // the list is empty.
  const auto set = [&](std::string_view name, Json value) {
    json = withMemberInOrder(json, name, std::move(value), kExpenseOrder);
  };
  set("label", Json(values.label));
  set("monthlyAmount", Json(details.empty() ? values.monthlyAmount : sum));
  set("monthsInYear", Json(values.monthsInYear));
  set("inDebtRatio", Json(values.inDebtRatio));
  set("details", Json(std::move(details)));
  return json;
}

// Replaces both lists, keeps the other members of the JSON, and reads the result back. A caller
// that changes one list passes the other through wealthJson or propertiesJson.
Situation situationWith(const Situation& situation, JsonArray accountWealth, JsonArray properties) {
  return Situation::fromJson(situation.json.with("accountWealth", Json(std::move(accountWealth)))
                                 .with("properties", Json(std::move(properties))));
}

JsonArray wealthJson(const Situation& situation) { return recordsToJson(situation.accountWealth); }
JsonArray propertiesJson(const Situation& situation) { return recordsToJson(situation.properties); }

Json propertyMembers(Json json, const PropertyValues& values) {
  const auto set = [&](std::string_view name, Json value) {
    json = withMemberInOrder(json, name, std::move(value), kPropertyOrder);
  };
  set("name", Json(values.name));
  set("estimate", Json(values.estimate));
  set("holder", Json(values.holder));
  set("primaryResidence", Json(values.primaryResidence));
  for (const auto& [name, link] : {std::pair{"creditAccountId", &values.creditAccountId},
                                   std::pair{"rentLineId", &values.rentLineId}}) {
    if (*link) {
      set(name, Json(**link));
    } else {
      // An unset link is removed rather than stored empty; otherwise clearing a link in an edit
      // would leave the old one in place.
      json = json.without(name);
    }
  }
  return json;
}

}  // namespace

Cents expenseMonthly(const HouseholdExpense& expense) {
  // The details win over the stored monthlyAmount, even when the two disagree.
  if (expense.details.empty()) return expense.monthlyAmount;
  Cents sum = Cents{0};
  for (const ExpenseDetail& detail : expense.details)
    sum = addSaturating(sum, detail.monthlyAmount);
  return sum;
}

Cents yearlyAmount(const HouseholdIncome& income) {
  return repeatAmount(income.monthlyAmount, income.monthsInYear);
}

Cents yearlyAmount(const HouseholdExpense& expense) {
  return repeatAmount(expenseMonthly(expense), expense.monthsInYear);
}

// The yearly total is added up line by line, since lines may differ in months. For 2,000 over 13
// months and 500 over 12, monthly is 2,500 and yearly is 26,000 + 6,000 = 32,000, not 12 times
// 2,500.
LineTotals lineTotals(const RecordList<HouseholdIncome>& incomes) {
  LineTotals totals;
  for (const auto& income : incomes) {
    totals.monthly = addSaturating(totals.monthly, income->monthlyAmount);
    totals.yearly = addSaturating(totals.yearly, yearlyAmount(*income));
  }
  return totals;
}

LineTotals lineTotals(const RecordList<HouseholdExpense>& expenses) {
  LineTotals totals;
  for (const auto& expense : expenses) {
    totals.monthly = addSaturating(totals.monthly, expenseMonthly(*expense));
    totals.yearly = addSaturating(totals.yearly, yearlyAmount(*expense));
  }
  return totals;
}

// The values reach the result only at the end, so a failed check leaves ok() false. When months
// and amount are both wrong, the key for the months is reported.
IncomeFormResult checkIncomeForm(const IncomeFormFields& fields) {
  IncomeFormResult result;
  IncomeValues values;
  values.label = trimmedText(fields.label);
  if (values.label.empty()) {
    result.errorKey = "situation.labelRequired";
    return result;
  }
  const std::optional<int> months = parseMonthsInYear(fields.months);
  if (!months) {
    result.errorKey = "situation.monthsInvalid";
    return result;
  }
  const std::optional<Cents> amount = positiveAmount(fields.amount, result.errorKey);
  if (!amount) return result;
  values.monthlyAmount = *amount;
  values.monthsInYear = *months;
  values.role = fields.role;
  values.rentCushion = fields.role == IncomeRole::Rent && fields.rentCushion;
  result.values = std::move(values);
  return result;
}

HouseholdIncome newIncome(const IncomeValues& values, const ChangeContext& context) {
  Json json(JsonObject{{"id", Json(context.ids.next())}});
  json = incomeMembers(std::move(json), values);
  json = json.with("createdAt", Json(context.now)).with("updatedAt", Json(context.now));
  return HouseholdIncome::fromJson(std::move(json));
}

// Works on the stored JSON, so id, createdAt and members unknown to the form stay; of the
// timestamps only updatedAt moves.
HouseholdIncome editIncome(const HouseholdIncome& income, const IncomeValues& values,
                           const ChangeContext& context) {
  Json json = incomeMembers(income.json, values);
  json = withMemberInOrder(json, "updatedAt", Json(context.now), kIncomeOrder);
  return HouseholdIncome::fromJson(std::move(json));
}

AppData saveIncome(const AppData& document, const HouseholdIncome& income) {
  AppData next = document;
  next.householdIncomes =
      upsertRecord(document.householdIncomes, std::make_shared<const HouseholdIncome>(income));
  return next;
}

// Removes the income, then clears rentLineId on the properties that name it, so none points at a
// line that is gone. Those properties keep their updatedAt.
AppData deleteIncome(const AppData& document, std::string_view id) {
  AppData next = document;
  next.householdIncomes = removeRecord(document.householdIncomes, id);
  if (document.situation == nullptr) return next;
  bool linked = false;
  JsonArray properties;
  for (const auto& property : document.situation->properties) {
    if (property->rentLineId == id) {
      linked = true;
      properties.push_back(property->json.without("rentLineId"));
    } else {
      properties.push_back(property->json);
    }
  }
  // When no property was linked, the copy keeps the document's situation and the list built above
  // is discarded.
  if (linked) {
    next.situation = std::make_shared<const Situation>(
        situationWith(*document.situation, wealthJson(*document.situation), std::move(properties)));
  }
  return next;
}

ExpenseFormResult checkExpenseForm(const ExpenseFormFields& fields) {
  ExpenseFormResult result;
  ExpenseValues values;
  values.label = trimmedText(fields.label);
  if (values.label.empty()) {
    result.errorKey = "situation.labelRequired";
    return result;
  }
  const std::optional<int> months = parseMonthsInYear(fields.months);
  if (!months) {
    result.errorKey = "situation.monthsInvalid";
    return result;
  }
  values.monthsInYear = *months;
  values.inDebtRatio = fields.inDebtRatio;
  // With detail lines the amount field is not read, so leftover text in it cannot fail the check.
  // Details of 120 and 30 give a monthly amount of 150.
  if (fields.details.empty()) {
    const std::optional<Cents> amount = positiveAmount(fields.amount, result.errorKey);
    if (!amount) return result;
    values.monthlyAmount = *amount;
  } else {
    Cents sum = Cents{0};
    for (const ExpenseDetailFields& line : fields.details) {
      std::string label = trimmedText(line.label);
      if (label.empty()) {
        result.errorKey = "situation.labelRequired";
        return result;
      }
      const std::optional<Cents> amount = positiveAmount(line.amount, result.errorKey);
      if (!amount) return result;
      sum = addSaturating(sum, *amount);
      // The id is passed on as typed; expenseMembers decides later whether it may be kept.
      values.details.push_back({line.id, std::move(label), *amount});
    }
    values.monthlyAmount = sum;
  }
  result.values = std::move(values);
  return result;
}

// The empty set of stored ids gives every detail a new id, even when the values name one.
HouseholdExpense newExpense(const ExpenseValues& values, const ChangeContext& context) {
  Json json(JsonObject{{"id", Json(context.ids.next())}});
  json = expenseMembers(std::move(json), values, {}, context);
  json = json.with("createdAt", Json(context.now)).with("updatedAt", Json(context.now));
  return HouseholdExpense::fromJson(std::move(json));
}

HouseholdExpense editExpense(const HouseholdExpense& expense, const ExpenseValues& values,
                             const ChangeContext& context) {
  // The ids that may be kept come from the stored expense, so a typed line cannot bring in an
  // unknown one.
  std::set<std::string> storedIds;
  for (const ExpenseDetail& detail : expense.details) storedIds.insert(detail.id);
  Json json = expenseMembers(expense.json, values, storedIds, context);
  json = withMemberInOrder(json, "updatedAt", Json(context.now), kExpenseOrder);
  return HouseholdExpense::fromJson(std::move(json));
}

AppData saveExpense(const AppData& document, const HouseholdExpense& expense) {
  AppData next = document;
  next.householdExpenses =
      upsertRecord(document.householdExpenses, std::make_shared<const HouseholdExpense>(expense));
  return next;
}

AppData deleteExpense(const AppData& document, std::string_view id) {
  AppData next = document;
  next.householdExpenses = removeRecord(document.householdExpenses, id);
  return next;
}

// More lenient than checkExpenseForm: a line that does not parse or is not above 0 is passed over.
// Lines of 500, unreadable text and 1 add up to 501.
std::string detailSumText(const std::vector<std::string>& amounts) {
  bool any = false;
  Cents sum = Cents{0};
  for (const std::string& text : amounts) {
    const std::optional<Cents> amount = parseTypedAmount(text);
    if (!amount || *amount <= Cents{0}) continue;
    any = true;
    sum = addSaturating(sum, *amount);
  }
  return any ? formatWholeAmountField(sum) : std::string();
}

// Drops the account's old entry and adds the new one at the end, so an edited entry changes its
// place. With "cash" as the default, choosing "cash" and a blank holder stores nothing,
// "investment" stores the class, and "cash" with a holder stores the holder alone.
Situation setAccountWealth(const Situation& situation, std::string_view accountId,
                           WealthClass defaultClass, WealthClass wealthClass,
                           std::string_view holder) {
  const std::string trimmed = trimmedText(holder);
  JsonArray entries;
  for (const auto& entry : situation.accountWealth) {
    if (entry->accountId != accountId) entries.push_back(entry->json);
  }
  if (wealthClass != defaultClass || !trimmed.empty()) {
    JsonObject members{{"accountId", Json(accountId)}};
    if (wealthClass != defaultClass) {
      members.emplace_back("wealthClass", Json(wealthClassKey(wealthClass)));
    }
    if (!trimmed.empty()) members.emplace_back("holder", Json(trimmed));
    entries.push_back(Json(std::move(members)));
  }
  return situationWith(situation, std::move(entries), propertiesJson(situation));
}

PropertyFormResult checkPropertyForm(const PropertyFormFields& fields) {
  PropertyFormResult result;
  PropertyValues values;
  values.name = trimmedText(fields.name);
  if (values.name.empty()) {
    result.errorKey = "errors.nameRequired";
    return result;
  }
  if (trimText(fields.estimate).empty()) {
    result.errorKey = "situation.wealth.estimateRequired";
    return result;
  }
  // An estimate of 0 is accepted, which is why positiveAmount is not used here.
  const std::optional<Cents> estimate = parseTypedAmount(fields.estimate);
  if (!estimate || *estimate < Cents{0}) {
    result.errorKey = "errors.invalidAmount";
    return result;
  }
  values.estimate = *estimate;
  values.holder = trimmedText(fields.holder);
  values.primaryResidence = fields.primaryResidence;
  // An empty choice becomes an unset optional, which propertyMembers turns into a removed member.
  if (!fields.creditAccountId.empty()) values.creditAccountId = fields.creditAccountId;
  if (!fields.rentLineId.empty()) values.rentLineId = fields.rentLineId;
  result.values = std::move(values);
  return result;
}

Property newProperty(const PropertyValues& values, const ChangeContext& context) {
  Json json(JsonObject{{"id", Json(context.ids.next())}});
  json = propertyMembers(std::move(json), values);
  json = withMemberInOrder(json, "createdAt", Json(context.now), kPropertyOrder);
  json = withMemberInOrder(json, "updatedAt", Json(context.now), kPropertyOrder);
  return Property::fromJson(std::move(json));
}

Property editProperty(const Property& property, const PropertyValues& values,
                      const ChangeContext& context) {
  Json json = propertyMembers(property.json, values);
  json = withMemberInOrder(json, "updatedAt", Json(context.now), kPropertyOrder);
  return Property::fromJson(std::move(json));
}

// Saving A in the list A, B gives B, A, whereas saveIncome keeps a record's place. A property that
// loses its primary flag here keeps its updatedAt.
Situation saveProperty(const Situation& situation, const Property& property) {
  JsonArray properties;
  for (const auto& each : situation.properties) {
    // The old form is left out because the new one is added after the loop; keeping it would give
    // two properties with one id.
    if (each->id == property.id) continue;
    if (property.primaryResidence && each->primaryResidence) {
      properties.push_back(each->json.with("primaryResidence", Json(false)));
    } else {
      properties.push_back(each->json);
    }
  }
  properties.push_back(property.json);
  return situationWith(situation, wealthJson(situation), std::move(properties));
}

Situation deleteProperty(const Situation& situation, std::string_view id) {
  JsonArray properties;
  for (const auto& each : situation.properties) {
    if (each->id != id) properties.push_back(each->json);
  }
  return situationWith(situation, wealthJson(situation), std::move(properties));
}

// The pointer is borrowed from the document's list, so the document must stay alive while it is
// used.
const HouseholdIncome* findIncome(const AppData& document, std::string_view id) {
  return document.householdIncomes.findRecord(id);
}

const HouseholdExpense* findExpense(const AppData& document, std::string_view id) {
  return document.householdExpenses.findRecord(id);
}

const Property* findProperty(const Situation& situation, std::string_view id) {
  return situation.properties.findRecord(id);
}

}  // namespace calepa
