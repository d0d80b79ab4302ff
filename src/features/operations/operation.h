#pragma once

// One movement of funds on one account: an expense or an income.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/json.h"
#include "core/money.h"
#include "features/document/document.h"

namespace calepa {
// Stored as "expense" or "income"; any other stored value counts as an expense.
enum class OperationType : std::uint8_t { Expense, Income };

std::string_view operationTypeName(OperationType type);  // "expense" or "income"
// The type of that name; nothing for any other text.
std::optional<OperationType> parseOperationType(std::string_view name);

// Fields in the order a new operation is written: id, accountId, date, label,
// categoryId, type, amount, checked, recurringOperationId, budgetId, createdAt,
// updatedAt, destinationAccountId, preserveLabelCase, bankReference. Loading keeps operations
// exactly as stored, so every field is read tolerantly: a missing or malformed
// field gives the empty value (and `amount` is 0 unless it is a number).
struct Operation {
  Json json;
  std::string_view id;
  std::string_view accountId;
  std::string_view date;
  std::string_view label;
  std::optional<std::string_view> categoryId;
  OperationType type = OperationType::Expense;
  Cents amount = Cents{0};  // whole cents, always positive when entered
  bool checked = false;
  std::optional<std::string_view> recurringOperationId;
  std::optional<std::string_view> budgetId;  // set on a budget line
  std::string_view createdAt;
  std::string_view updatedAt;
  std::optional<std::string_view> destinationAccountId;
  bool preserveLabelCase = false;
  // The bank's own reference of the line an imported operation came from
  // (or was matched with), by which importing the bank's files again
  // recognises it.
  std::optional<std::string_view> bankReference;

  static Operation fromJson(Json json);
  // False for an element of the stored list that is not an object.
  bool isRecord() const { return json.isObject(); }
  bool isBudgetLine() const { return budgetId.has_value(); }
};

}  // namespace calepa
