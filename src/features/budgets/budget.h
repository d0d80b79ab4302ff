#pragma once

// Monthly spending plans per expense category, and the record of the months to
// which an account's plan was added.

#include <cstdint>
#include <string_view>

#include "core/json.h"
#include "core/money.h"
#include "features/document/document.h"

namespace calepa {

// Fields: id, accountId, categoryId, amount, active, createdAt, updatedAt.
struct Budget {
  Json json;
  std::string_view id;
  std::string_view accountId;
  std::string_view categoryId;
  Cents amount = Cents{0};
  bool active = false;  // only the stored value true counts as active
  std::string_view createdAt;
  std::string_view updatedAt;

  static Budget fromJson(Json json);
  bool isRecord() const { return json.isObject(); }
};

// Fields: accountId, month (YYYY-MM), addedAt.
struct MonthAddition {
  Json json;
  std::string_view accountId;
  std::string_view month;
  std::string_view addedAt;

  static MonthAddition fromJson(Json json);
  bool isRecord() const { return json.isObject(); }
};

}  // namespace calepa
