#pragma once

// A monthly template of a current account (rent, salary, standing transfer).

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/json.h"
#include "core/money.h"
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
  Cents amount = 0;
  std::int64_t dayOfMonth = 0;
  bool active = false;  // only the stored value true counts as active
  std::string_view createdAt;
  std::string_view updatedAt;

  static RecurringOperation fromJson(Json json);
  bool isRecord() const { return json.isObject(); }
};

}  // namespace calepa
