#pragma once

// A monthly template of a current account (rent, salary, standing transfer).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/money.h"
#include "features/document/change.h"
#include "features/document/document.h"
#include "features/operations/operation.h"

namespace calepa {

// Fields in the order a new record is written: id, accountId, label, categoryId,
// destinationAccountId, type, amount, dayOfMonth, active, createdAt, updatedAt.
// Read tolerantly; a stored `dayOfMonth` outside 1 to 31 is kept as stored (0
// when it is not a whole number) and clamped when occurrences are dated.
struct RecurringOperation {
  Json json;
  std::string_view id;
  std::string_view accountId;
  std::string_view label;
  std::optional<std::string_view> categoryId;
  std::optional<std::string_view> destinationAccountId;
  OperationType type = OperationType::Expense;
  Cents amount = Cents{0};
  std::int64_t dayOfMonth = 0;
  bool active = false;  // only the stored value true counts as active
  std::string_view createdAt;
  std::string_view updatedAt;

  static RecurringOperation fromJson(Json json);
  bool isRecord() const { return json.isObject(); }
};

// The member order of a recurring operation written new.
inline constexpr std::array<std::string_view, 11> kRecurringMemberOrder = {
    "id",         "accountId", "label",     "categoryId", "destinationAccountId", "type", "amount",
    "dayOfMonth", "active",    "createdAt", "updatedAt"};

// The order of the recurring table: smaller day of the month first, then the
// label in French collation, then the id as text.
bool compareRecurringOperations(const RecurringOperation& a, const RecurringOperation& b);

// The fields of the recurring dialog as typed. `type` is "income" or anything
// else for an expense; `categoryId` and `destinationAccountId` are "" for none.
struct RecurringFormFields {
  std::string label = {};
  std::string type = "expense";
  std::string categoryId = {};
  std::string destinationAccountId = {};
  std::string day = "1";
  std::string amount = {};
};

// What a valid recurring form gives.
struct RecurringFormValues {
  std::string label;  // trimmed
  OperationType type = OperationType::Expense;
  std::optional<std::string> categoryId;
  std::optional<std::string> destinationAccountId;
  Cents amount = Cents{0};
  std::int64_t dayOfMonth = 1;
};

// Either the values or the catalogue key of the first failed check.
struct RecurringFormResult {
  std::optional<RecurringFormValues> values;
  std::string errorKey;
  bool ok() const { return values.has_value(); }
};

// Runs the checks in the dialog's order: a label empty once trimmed, a day
// that is not a whole number from 1 to 31 ("2.5" and "" are refused, "1.0" is
// 1), an amount that parseAmount cannot read, an amount of 0 or less. The
// category is kept when the dialog offers it (it fits the type and is active,
// or it is `editedCategoryId`, the edited record's own); the destination only
// with the internal-transfer category and when it is another account that
// takes operations.
RecurringFormResult checkRecurringForm(const AppData& document, std::string_view accountId,
                                       const RecurringFormFields& fields,
                                       std::optional<std::string_view> editedCategoryId = {});

// A new active record of the account with a new id and both stamps now.
RecurringOperation createRecurringOperation(const RecurringFormValues& values,
                                            std::string_view accountId,
                                            const ChangeContext& context);
// The stored record edited: id, active and createdAt kept; label, category,
// destination (removed when none), type, amount and day from the form,
// `accountId` the account's, updatedAt now.
RecurringOperation editRecurringOperation(const RecurringOperation& stored,
                                          const RecurringFormValues& values,
                                          std::string_view accountId, const ChangeContext& context);
// The record with `active` set and updatedAt now.
RecurringOperation withRecurringActive(const RecurringOperation& stored, bool active,
                                       const ChangeContext& context);

// Replaces the record with the same id where it stands, or appends it.
AppData upsertRecurringOperation(const AppData& document, const RecurringOperation& record);
// Removes that record only: the operations it produced keep their
// recurringOperationId.
AppData deleteRecurringOperation(const AppData& document, std::string_view id);
// The first record with the id, or nullptr.
const RecurringOperation* findRecurringOperation(const AppData& document, std::string_view id);

}  // namespace calepa
