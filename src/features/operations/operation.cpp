/*
 * Reads a stored operation into typed fields and maps its type to and from a name. fromJson walks
 * the members once and passes over names it does not know, which stay in the kept JSON. It takes
 * any type but "income" as an expense, where parseOperationType gives nothing for unknown text.
 */
#include "features/operations/operation.h"

#include "features/document/record_fields.h"

namespace calepa {

std::string_view operationTypeName(OperationType type) {
  return type == OperationType::Income ? "income" : "expense";
}

std::optional<OperationType> parseOperationType(std::string_view name) {
  if (name == "expense") return OperationType::Expense;
  if (name == "income") return OperationType::Income;
  return std::nullopt;
}

Operation Operation::fromJson(Json json) {
  Operation op;
  // Moved in before anything is read, because the text fields are views into the JSON this
  // operation keeps, not copies.
  op.json = std::move(json);
  // One pass over the members: loading builds one view per stored operation.
  for (const auto& [name, value] : op.json.asObject()) {
    const Json* v = &value;
    // A missing member leaves the field's default, and a name that occurs twice leaves its last
    // value.
    if (name == "id") {
      op.id = textField(v);
    } else if (name == "accountId") {
      op.accountId = textField(v);
    } else if (name == "date") {
      op.date = textField(v);
    } else if (name == "label") {
      op.label = textField(v);
    } else if (name == "categoryId") {
      op.categoryId = optionalTextField(v);
    } else if (name == "type") {
      op.type = textField(v) == "income" ? OperationType::Income : OperationType::Expense;
    } else if (name == "amount") {
      op.amount = centsField(v);
    } else if (name == "checked") {
      op.checked = trueField(v);
    } else if (name == "recurringOperationId") {
      op.recurringOperationId = optionalTextField(v);
    } else if (name == "budgetId") {
      op.budgetId = optionalTextField(v);
    } else if (name == "createdAt") {
      op.createdAt = textField(v);
    } else if (name == "updatedAt") {
      op.updatedAt = textField(v);
    } else if (name == "destinationAccountId") {
      op.destinationAccountId = optionalTextField(v);
    } else if (name == "preserveLabelCase") {
      op.preserveLabelCase = trueField(v);
    } else if (name == "bankReference") {
      op.bankReference = optionalTextField(v);
    }
  }
  return op;
}

}  // namespace calepa
