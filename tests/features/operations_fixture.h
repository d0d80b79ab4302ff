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
  SequentialIdSource ids;
  ChangeContext context{std::string(kNow), ids};
};

inline Json account(std::string_view id, std::string_view name, std::string_view type,
                    std::int64_t initialBalance = 0) {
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
                      std::string_view type, std::int64_t amount, JsonObject extra = {}) {
  Json json(JsonObject{{"id", Json(id)},
                       {"accountId", Json(accountId)},
                       {"date", Json(date)},
                       {"label", Json("Achat")},
                       {"type", Json(type)},
                       {"amount", Json(amount)},
                       {"checked", Json(false)},
                       {"createdAt", Json(kEarlier)},
                       {"updatedAt", Json(kEarlier)}});
  for (auto& [name, value] : extra)
    json = withMemberInOrder(json, name, value, kOperationMemberOrder);
  return json;
}

inline Json category(std::string_view id, std::string_view name, std::string_view type,
                     bool active = true) {
  return Category::make(std::string(id), std::string(name), std::string(type), "autres", active,
                        std::string(kEarlier), std::string(kEarlier))
      .json;
}

inline Json budget(std::string_view id, std::string_view accountId, std::string_view categoryId,
                   std::int64_t amount) {
  return Json(JsonObject{{"id", Json(id)},
                         {"accountId", Json(accountId)},
                         {"categoryId", Json(categoryId)},
                         {"amount", Json(amount)},
                         {"active", Json(true)},
                         {"createdAt", Json(kEarlier)},
                         {"updatedAt", Json(kEarlier)}});
}

struct DocumentParts {
  JsonArray accounts = {};
  JsonArray categories = {};
  JsonArray operations = {};
  JsonArray recurringOperations = {};
  JsonArray budgets = {};
  JsonArray monthAdditions = {};
  Json situation =
      Json(JsonObject{{"accountWealth", Json(JsonArray{})}, {"properties", Json(JsonArray{})}});
};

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

// The text with every space a no-break space, as written amounts have them.
inline std::string noBreak(std::string_view text) {
  std::string out;
  for (char c : text) out += c == ' ' ? std::string("\u00A0") : std::string(1, c);
  return out;
}

// The record with these members set (replaced where they stand, else appended).
inline Json withMembers(Json record, const JsonObject& members) {
  for (const auto& [name, value] : members) record = record.with(name, value);
  return record;
}

inline std::vector<std::string> memberNames(const Json& record) {
  std::vector<std::string> names;
  for (const auto& [name, value] : record.asObject()) names.push_back(name);
  return names;
}

inline std::vector<std::string> operationIds(const RecordList<Operation>& operations) {
  std::vector<std::string> ids;
  for (const auto& operation : operations) ids.emplace_back(operation->id);
  return ids;
}

inline const Operation* findOperation(const AppData& data, std::string_view id) {
  for (const auto& operation : data.operations) {
    if (operation->id == id) return operation.get();
  }
  return nullptr;
}

inline bool sameDocument(const AppData& a, const AppData& b) {
  return a.accounts == b.accounts && a.operations == b.operations &&
         a.recurringOperations == b.recurringOperations && a.budgets == b.budgets &&
         a.monthAdditions == b.monthAdditions && a.situation == b.situation;
}

}  // namespace calepa::testing
