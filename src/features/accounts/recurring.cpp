/*
 * Turns the JSON of a recurring operation into typed fields and keeps the JSON itself beside them.
 */
#include "features/accounts/recurring.h"

#include "features/document/record_fields.h"

namespace calepa {

RecurringOperation RecurringOperation::fromJson(Json json) {
  RecurringOperation item;
  item.json = std::move(json);
  // The fields are read from the stored JSON because the parameter has just been moved from.
  const Json& j = item.json;
  item.id = textField(j.find("id"));
  item.accountId = textField(j.find("accountId"));
  item.label = textField(j.find("label"));
  item.categoryId = optionalTextField(j.find("categoryId"));
  item.destinationAccountId = optionalTextField(j.find("destinationAccountId"));
  item.type =
      textField(j.find("type")) == "income" ? OperationType::Income : OperationType::Expense;
  item.amount = centsField(j.find("amount"));
  // A day that is not a whole number becomes 0, which is no calendar day.
  item.dayOfMonth = wholeNumberField(j.find("dayOfMonth")).value_or(0);
  item.active = trueField(j.find("active"));
  item.createdAt = textField(j.find("createdAt"));
  item.updatedAt = textField(j.find("updatedAt"));
  return item;
}

}  // namespace calepa
