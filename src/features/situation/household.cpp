/*
 * Turns stored JSON into income and expense records in two stages. The normalise functions drop
 * entries that can't be used, repair what can be, and rebuild the JSON with a fixed set of
 * members. `fromJson` then reads the typed fields from that JSON and keeps it in the record, so
 * the two agree. Lists come out without repeated ids, in their stored order.
 */
#include "features/situation/household.h"

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "features/document/record_fields.h"

namespace calepa {
namespace {

// Indexed by the numeric value of IncomeRole, in both directions, so the order here must follow
// the enum: "rent" at index 1 becomes the role with value 1.
constexpr std::array<std::string_view, 3> kRoleKeys = {"salary", "rent", "other"};

std::optional<IncomeRole> roleFromKey(std::string_view key) {
  for (std::size_t i = 0; i < kRoleKeys.size(); ++i) {
    if (kRoleKeys[i] == key) return static_cast<IncomeRole>(i);
  }
  return std::nullopt;
}

// A missing text reads as "", so `fromJson` needs no failure path.
std::string textOf(const Json& record, std::string_view name) {
  return std::string(textMember(record, name).value_or(""));
}

Cents amountOf(const Json& record, std::string_view name) {
  return wholeCentsField(record.find(name)).value_or(Cents{0});
}

// A missing member is passed on as a null Json, which leaves the choice of the default to
// `normaliseMonthsInYear`.
int monthsOf(const Json& record) {
  const Json* months = record.find("monthsInYear");
  return normaliseMonthsInYear(months != nullptr ? *months : Json());
}

// A stored timestamp, or the time of loading when it is missing or empty.
std::string stampOr(const Json& record, std::string_view name, std::string_view now) {
  return nonEmptyTextMember(record, name).value_or(std::string(now));
}

// A whole amount of 0 or more.
std::optional<Cents> nonNegativeAmount(const Json& record, std::string_view name) {
  const std::optional<Cents> amount = wholeCentsField(record.find(name));
  // 0 is kept and -1 gives nothing, which makes the caller drop the record instead of storing a
  // made-up amount.
  if (amount && *amount >= Cents{0}) return amount;
  return std::nullopt;
}

// An entry without an id, a known role, a label or a usable amount is dropped whole; months and
// timestamps are repaired instead. A label of spaces only counts as missing, since it is trimmed
// first.
std::optional<HouseholdIncome> normaliseIncome(const Json& entry, std::string_view now) {
  const std::optional<std::string> id = nonEmptyTextMember(entry, "id");
  if (!entry.isObject() || !id) return std::nullopt;
  const std::optional<std::string_view> roleKey = textMember(entry, "role");
  const std::optional<IncomeRole> role = roleKey ? roleFromKey(*roleKey) : std::nullopt;
  if (!role) return std::nullopt;
  const std::optional<std::string_view> storedLabel = textMember(entry, "label");
  std::string label = storedLabel ? trimmedText(*storedLabel) : std::string();
  if (label.empty()) return std::nullopt;
  const std::optional<Cents> amount = nonNegativeAmount(entry, "monthlyAmount");
  if (!amount) return std::nullopt;
  // The flag is cleared for roles other than rent, even if the stored entry has it set.
  const bool rentCushion = *role == IncomeRole::Rent && trueMember(entry, "rentCushion");
  return HouseholdIncome::fromJson(Json(JsonObject{
      {"id", Json(*id)},
      {"label", Json(std::move(label))},
      {"monthlyAmount", Json(*amount)},
      {"monthsInYear", Json(monthsOf(entry))},
      {"role", Json(incomeRoleKey(*role))},
      {"rentCushion", Json(rentCushion)},
      {"createdAt", Json(stampOr(entry, "createdAt", now))},
      {"updatedAt", Json(stampOr(entry, "updatedAt", now))},
  }));
}

// The kept details of an expense, rebuilt in member order.
JsonArray normaliseDetails(const Json* stored, Cents& sum) {
  JsonArray details;
  // Reset first, so `sum` is 0 on the early return too.
  sum = Cents{0};
  if (stored == nullptr || !stored->isArray()) return details;
  std::set<std::string> ids;
  for (const Json& detail : stored->asArray()) {
    const std::optional<std::string> id = nonEmptyTextMember(detail, "id");
    if (!detail.isObject() || !id) continue;
    const std::optional<std::string_view> storedLabel = textMember(detail, "label");
    std::string label = storedLabel ? trimmedText(*storedLabel) : std::string();
    if (label.empty()) continue;
    const std::optional<Cents> amount = wholeCentsField(detail.find("monthlyAmount"));
    // Stricter than for an income: a detail of 0 is dropped as well.
    if (!amount || *amount <= Cents{0}) continue;
    // Tested last, so that only a kept detail claims its id. With id "a" at 0 and then "a" at 500,
    // the first is skipped and the second kept.
    if (!ids.insert(*id).second) continue;
    // The saturating addition keeps very large amounts from overflowing.
    sum = addSaturating(sum, *amount);
    details.push_back(Json(JsonObject{
        {"id", Json(*id)}, {"label", Json(std::move(label))}, {"monthlyAmount", Json(*amount)}}));
  }
  return details;
}

std::optional<HouseholdExpense> normaliseExpense(const Json& entry, std::string_view now) {
  const std::optional<std::string> id = nonEmptyTextMember(entry, "id");
  if (!entry.isObject() || !id) return std::nullopt;
  Cents detailSum = Cents{0};
  JsonArray details = normaliseDetails(entry.find("details"), detailSum);
  std::optional<Cents> amount;
  // Kept details win over the stored amount: details of 4000 and 3000 cents give 7000, even if
  // `monthlyAmount` says 10000. When none is kept, the stored amount is used, and a missing or
  // negative one drops the expense.
  if (!details.empty()) {
    amount = detailSum;
  } else {
    amount = nonNegativeAmount(entry, "monthlyAmount");
  }
  if (!amount) return std::nullopt;
  const std::optional<std::string_view> storedLabel = textMember(entry, "label");
  std::string label = storedLabel ? trimmedText(*storedLabel) : std::string();
  if (label.empty()) return std::nullopt;
  return HouseholdExpense::fromJson(Json(JsonObject{
      {"id", Json(*id)},
      {"label", Json(std::move(label))},
      {"monthlyAmount", Json(*amount)},
      {"monthsInYear", Json(monthsOf(entry))},
      {"inDebtRatio", Json(trueMember(entry, "inDebtRatio"))},
      {"details", Json(std::move(details))},
      {"createdAt", Json(stampOr(entry, "createdAt", now))},
      {"updatedAt", Json(stampOr(entry, "updatedAt", now))},
  }));
}

// Keeps the first valid entry of each id.
template <typename T, typename Normalise>
RecordList<T> normaliseList(const Json& stored, Normalise normalise) {
  RecordList<T> list;
  if (!stored.isArray()) return list;
  std::set<std::string> ids;
  for (const Json& entry : stored.asArray()) {
    std::optional<T> record = normalise(entry);
    // The id is inserted only once the record is valid, so a broken entry doesn't shut out a later
    // good one with the same id.
    if (!record || !ids.insert(record->id).second) continue;
    list.push_back(std::make_shared<const T>(std::move(*record)));
  }
  return list;
}

}  // namespace

// `role` must be one of the enum's values, as the array access isn't checked.
std::string_view incomeRoleKey(IncomeRole role) {
  return kRoleKeys[static_cast<std::size_t>(role)];
}

std::optional<IncomeRole> incomeRoleFromKey(std::string_view key) { return roleFromKey(key); }

// Never refuses: missing values get defaults, and an unknown role becomes Other. Dropping bad
// entries is the task of `normaliseIncome`.
HouseholdIncome HouseholdIncome::fromJson(Json json) {
  HouseholdIncome income;
  income.id = textOf(json, "id");
  income.label = textOf(json, "label");
  income.monthlyAmount = amountOf(json, "monthlyAmount");
  income.monthsInYear = monthsOf(json);
  income.role = roleFromKey(textOf(json, "role")).value_or(IncomeRole::Other);
  income.rentCushion = income.role == IncomeRole::Rent && trueMember(json, "rentCushion");
  income.createdAt = textOf(json, "createdAt");
  income.updatedAt = textOf(json, "updatedAt");
  // Moved last, because the lines above still read from `json`.
  income.json = std::move(json);
  return income;
}

HouseholdExpense HouseholdExpense::fromJson(Json json) {
  HouseholdExpense expense;
  expense.id = textOf(json, "id");
  expense.label = textOf(json, "label");
  expense.monthlyAmount = amountOf(json, "monthlyAmount");
  expense.monthsInYear = monthsOf(json);
  expense.inDebtRatio = trueMember(json, "inDebtRatio");
  // `details` may be absent, but must be a list when present; `normaliseExpense` always writes
  // one.
  if (const Json* details = json.find("details")) {
    for (const Json& detail : details->asArray()) {
      expense.details.push_back(
          {textOf(detail, "id"), textOf(detail, "label"), amountOf(detail, "monthlyAmount")});
    }
  }
  expense.createdAt = textOf(json, "createdAt");
  expense.updatedAt = textOf(json, "updatedAt");
  expense.json = std::move(json);
  return expense;
}

// `now` is used only to fill in missing timestamps, so records that have both keep them.
RecordList<HouseholdIncome> normaliseIncomes(const Json& stored, std::string_view now) {
  return normaliseList<HouseholdIncome>(
      stored, [&](const Json& entry) { return normaliseIncome(entry, now); });
}

RecordList<HouseholdExpense> normaliseExpenses(const Json& stored, std::string_view now) {
  return normaliseList<HouseholdExpense>(
      stored, [&](const Json& entry) { return normaliseExpense(entry, now); });
}

}  // namespace calepa
