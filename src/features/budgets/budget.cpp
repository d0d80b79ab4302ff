#include "features/budgets/budget.h"

#include "features/document/record_fields.h"

namespace calepa {

Budget Budget::fromJson(Json json) {
  Budget budget;
  budget.json = std::move(json);
  const Json& j = budget.json;
  budget.id = textField(j.find("id"));
  budget.accountId = textField(j.find("accountId"));
  budget.categoryId = textField(j.find("categoryId"));
  budget.amount = centsField(j.find("amount"));
  budget.active = trueField(j.find("active"));
  budget.createdAt = textField(j.find("createdAt"));
  budget.updatedAt = textField(j.find("updatedAt"));
  return budget;
}

MonthAddition MonthAddition::fromJson(Json json) {
  MonthAddition addition;
  addition.json = std::move(json);
  const Json& j = addition.json;
  addition.accountId = textField(j.find("accountId"));
  addition.month = textField(j.find("month"));
  addition.addedAt = textField(j.find("addedAt"));
  return addition;
}

}  // namespace calepa
