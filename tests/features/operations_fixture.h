/*
 * Builds records as JSON and parses them into an AppData, so tests start from the stored form and
 * go through the same fromJson functions as real data. A test fills the arrays of a DocumentParts,
 * or takes a ready-made set and alters it, then calls document(). The remaining helpers read
 * results back as plain lists of names or ids, or compare documents. Records get the earlier of
 * two fixed times by default and changes run at the later one, so a test can tell an untouched
 * record from a changed one.
 */
#pragma once

// Small documents for the tests of accounts, operations, balances,
// suggestions and budget lines, built record by record.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids.h"
#include "core/json.h"
#include "features/accounts/account.h"
#include "features/budgets/budget.h"
#include "features/categories/catalogue.h"
#include "features/document/change.h"
#include "features/document/document.h"
#include "features/operations/operation.h"
#include "features/operations/operations_ops.h"
#include "features/recurring/recurring.h"
#include "features/situation/situation.h"

namespace calepa::testing {

inline constexpr std::string_view kNow = "2025-03-05T10:00:00.000Z";
inline constexpr std::string_view kEarlier = "2025-01-01T09:00:00.000Z";

// A change context at kNow with identifiers numbered from 1.
struct Changes {
  // Must stay declared before `context`, whose initialiser uses it: members are initialised in the
  // order of their declaration.
  SequentialIdSource ids;
  ChangeContext context{std::string(kNow), ids};
};

// Amounts are in cents, so Cents{10000} is 100,00 €. The bank, the two times and `includeInTotal`
// are fixed; a test that needs others can set them with withMembers().
inline Json account(std::string_view id, std::string_view name, std::string_view type,
                    Cents initialBalance = Cents{0}) {
  return Json(JsonObject{{"id", Json(id)},
                         {"name", Json(name)},
                         {"bankId", Json("lcl")},
                         {"accountType", Json(type)},
                         {"initialBalance", Json(initialBalance)},
                         {"includeInTotal", Json(true)},
                         {"createdAt", Json(kEarlier)},
                         {"updatedAt", Json(kEarlier)}});
}

// An operation with the members of a new one; `extra` members are set after.
inline Json operation(std::string_view id, std::string_view accountId, std::string_view date,
                      std::string_view type, Cents amount, JsonObject extra = {}) {
  // `categoryId` and `budgetId` are left out rather than set to null, so an operation has them
  // when `extra` names them.
  Json json(JsonObject{{"id", Json(id)},
                       {"accountId", Json(accountId)},
                       {"date", Json(date)},
                       {"label", Json("Achat")},
                       {"type", Json(type)},
                       {"amount", Json(amount)},
                       {"checked", Json(false)},
                       {"createdAt", Json(kEarlier)},
                       {"updatedAt", Json(kEarlier)}});
  // Members are set one after another: {"label", "Marché"} replaces the "Achat" above, while a new
  // one such as `categoryId` goes to its place in kOperationMemberOrder instead of the end. Tests
  // that look at member order depend on this.
  for (auto& [name, value] : extra)
    json = withMemberInOrder(json, name, value, kOperationMemberOrder);
  return json;
}

// The JSON is taken from Category::make, so its members follow that function and are not spelled
// out again here. `type` is "expense", "income" or "both" in these tests.
inline Json category(std::string_view id, std::string_view name, std::string_view type,
                     bool active = true) {
  return Category::make(std::string(id), std::string(name), std::string(type), "autres", active,
                        std::string(kEarlier), std::string(kEarlier))
      .json;
}

// The ids are not checked against any account or category, so a test may refer to one that does
// not exist.
inline Json budget(std::string_view id, std::string_view accountId, std::string_view categoryId,
                   Cents amount) {
  return Json(JsonObject{{"id", Json(id)},
                         {"accountId", Json(accountId)},
                         {"categoryId", Json(categoryId)},
                         {"amount", Json(amount)},
                         {"active", Json(true)},
                         {"createdAt", Json(kEarlier)},
                         {"updatedAt", Json(kEarlier)}});
}

// Each part has a default, so a test sets just the ones it needs. The parts stay JSON until
// document() parses them and can be altered freely before that.
struct DocumentParts {
  JsonArray accounts = {};
  JsonArray categories = {};
  JsonArray operations = {};
  JsonArray recurringOperations = {};
  JsonArray budgets = {};
  JsonArray monthAdditions = {};
  // Both members are present as empty arrays, so a test unconcerned with the situation still
  // parses a complete object.
  Json situation =
      Json(JsonObject{{"accountWealth", Json(JsonArray{})}, {"properties", Json(JsonArray{})}});
};

// Parses each part on its own, without checking references between them, which lets tests build
// budget lines whose budget is gone. Two calls on the same parts give equal contents but separate
// record objects, which matters to sameDocument().
inline AppData document(const DocumentParts& parts) {
  AppData data;
  data.accounts = recordsFromJson<Account>(parts.accounts);
  data.categories = recordsFromJson<Category>(parts.categories);
  data.operations = recordsFromJson<Operation>(parts.operations);
  data.recurringOperations = recordsFromJson<RecurringOperation>(parts.recurringOperations);
  data.budgets = recordsFromJson<Budget>(parts.budgets);
  data.monthAdditions = recordsFromJson<MonthAddition>(parts.monthAdditions);
  data.situation = std::make_shared<const Situation>(Situation::fromJson(parts.situation));
  return data;
}

// A current account, a savings account and a loan, with one expense category.
inline DocumentParts threeAccounts() {
  DocumentParts parts;
  // The first name keeps its outer spaces, as nothing trims it here. The loan has type "credit",
  // which the recurring form does not accept as a transfer destination.
  parts.accounts = {account("courant", "  Courant ", "checking"),
                    account("livret", "Livret", "savings"), account("pret", "Prêt", "credit")};
  parts.categories = {category("courses", "Courses", "expense")};
  return parts;
}

// An account of 100,00 € with operations given out of order: the list order
// breaks same-day ties by income first, pointed first, ordinary before budget
// lines, then createdAt.
inline AppData mixedAccount() {
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking", Cents{10000}),
                    account("livret", "Livret", "savings", Cents{0})};
  parts.categories = {category("courses", "Courses", "expense"),
                      category("salaire", "Salaire", "income")};
  // Four operations fall on 2026-01-10, and the tie rules put them as salary (income), pointed
  // (checked), early (08:00), late (12:00). The balance of "courant" over all its operations is
  // 10000 + 300000 - 4000 - 1000 - 2000 - 500 = 302500 cents. "other" belongs to "livret" and must
  // not enter it.
  parts.operations = {
      operation("late", "courant", "2026-01-10", "expense", Cents{1000},
                {{"createdAt", Json("2026-01-10T12:00:00.000Z")}}),
      operation("early", "courant", "2026-01-10", "expense", Cents{2000},
                {{"createdAt", Json("2026-01-10T08:00:00.000Z")}}),
      operation("pointed", "courant", "2026-01-10", "expense", Cents{500},
                {{"checked", Json(true)}}),
      operation("salary", "courant", "2026-01-10", "income", Cents{300000},
                {{"categoryId", Json("salaire")}}),
      operation("first", "courant", "2026-01-02", "expense", Cents{4000},
                {{"categoryId", Json("courses")}, {"label", Json("Marché")}}),
      operation("other", "livret", "2026-01-03", "income", Cents{7000}),
  };
  return document(parts);
}

// A budget of 300 € on groceries whose line is in January.
inline DocumentParts budgetedAccount(Cents budgetAmount) {
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking"),
                    account("joint", "Joint", "checking")};
  parts.categories = {category("courses", "Courses", "expense"),
                      category("loisirs", "Loisirs", "expense")};
  // The amount is whatever the caller passes, while the spending below is fixed. With 30000 cents
  // the budget is exceeded by 2000.
  parts.budgets = {budget("b1", "courant", "courses", budgetAmount)};
  const auto expense = [](std::string id, std::string account, std::string date,
                          std::string categoryId, Cents amount) {
    return operation(id, account, date, "expense", amount, {{"categoryId", Json(categoryId)}});
  };
  // What counts for "b1" in January is s1 + s2 = 12000 + 20000 = 32000 cents. "line" carries the
  // budget's id and starts at 0, and "orphan" names a budget that is not in the parts. Each of x1
  // to x4 misses on a single point, and its 90000 is larger than the true sum, so counting one by
  // mistake is plain to see.
  parts.operations = {
      operation(
          "line", "courant", "2026-01-31", "expense", Cents{0},
          {{"label", Json("Courses")}, {"categoryId", Json("courses")}, {"budgetId", Json("b1")}}),
      operation("orphan", "courant", "2026-01-31", "expense", Cents{1500},
                {{"label", Json("Ancien budget")},
                 {"categoryId", Json("loisirs")},
                 {"budgetId", Json("gone")}}),
      expense("s1", "courant", "2026-01-03", "courses", Cents{12000}),
      expense("s2", "courant", "2026-01-20", "courses", Cents{20000}),
      // None of these count: another account, month or category, an income.
      expense("x1", "joint", "2026-01-04", "courses", Cents{90000}),
      expense("x2", "courant", "2025-12-31", "courses", Cents{90000}),
      expense("x3", "courant", "2026-01-04", "loisirs", Cents{90000}),
      operation("x4", "courant", "2026-01-05", "income", Cents{90000},
                {{"categoryId", Json("courses")}}),
  };
  return parts;
}

// The text with every space a no-break space, as written amounts have them.
inline std::string noBreak(std::string_view text) {
  // Works byte by byte. A space byte never occurs inside a longer UTF-8 character, so accented
  // letters and "€" pass through whole. Each replaced space takes two bytes, so "1 000" grows from
  // 5 bytes to 6.
  std::string out;
  for (char c : text) out += c == ' ' ? std::string("\u00A0") : std::string(1, c);
  return out;
}

// The record with these members set (replaced where they stand, else appended).
inline Json withMembers(Json record, const JsonObject& members) {
  // Unlike operation(), this puts a new member at the end, not at its place in the usual order.
  for (const auto& [name, value] : members) record = record.with(name, value);
  return record;
}

// Names come in the order the object stores them, so a test can check the layout as well as the
// presence of members.
inline std::vector<std::string> memberNames(const Json& record) {
  std::vector<std::string> names;
  for (const auto& [name, value] : record.asObject()) names.emplace_back(name);
  return names;
}

inline std::vector<std::string> operationIds(const RecordList<Operation>& operations) {
  std::vector<std::string> ids;
  for (const auto& operation : operations) ids.emplace_back(operation->id);
  return ids;
}

// Returns null when no operation has this id. The pointer does not own the record: it holds as
// long as some list keeps that record, so do not call this on a temporary document.
inline const Operation* findOperation(const AppData& data, std::string_view id) {
  for (const auto& operation : data.operations) {
    if (operation->id == id) return operation.get();
  }
  return nullptr;
}

// The lists hold shared pointers, so equality here means the same record objects, not equal
// contents. It shows that a change which had nothing to do left the records themselves in place.
inline bool sameDocument(const AppData& a, const AppData& b) {
  return a.accounts == b.accounts && a.operations == b.operations &&
         a.recurringOperations == b.recurringOperations && a.budgets == b.budgets &&
         a.monthAdditions == b.monthAdditions && a.situation == b.situation;
}

}  // namespace calepa::testing
