#include "features/recurring/recurring.h"

#include "features/document/record_fields.h"

namespace calepa {

RecurringOperation RecurringOperation::fromJson(Json json) {
  return readRecord<RecurringOperation>(
      std::move(json), [](RecurringOperation& item, const FieldReader& field) {
        item.id = field.text("id");
        item.accountId = field.text("accountId");
        item.label = field.text("label");
        item.categoryId = field.optionalText("categoryId");
        item.destinationAccountId = field.optionalText("destinationAccountId");
        item.type = field.text("type") == "income" ? OperationType::Income : OperationType::Expense;
        item.amount = field.cents("amount");
        item.dayOfMonth = field.wholeNumber("dayOfMonth").value_or(0);
        item.active = field.isTrue("active");
        item.createdAt = field.text("createdAt");
        item.updatedAt = field.text("updatedAt");
      });
}

}  // namespace calepa
