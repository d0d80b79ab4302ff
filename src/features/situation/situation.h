#pragma once

// The household situation record: a wealth class and holder per account, and
// the real-estate properties.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/money.h"
#include "features/document/document.h"

namespace calepa {

// Always in this order; stored as "omitted", "cash", "lifeInsurance",
// "investment", "outsideNet".
enum class WealthClass : std::uint8_t { Omitted, Cash, LifeInsurance, Investment, OutsideNet };
std::string_view wealthClassKey(WealthClass wealthClass);
std::optional<WealthClass> wealthClassFromKey(std::string_view key);

// Members in file order: accountId, wealthClass, holder (the last two
// optional, at least one present).
struct AccountWealthEntry {
  Json json;
  std::string accountId;
  std::optional<WealthClass> wealthClass;
  std::optional<std::string> holder;  // trimmed, not empty

  static AccountWealthEntry fromJson(Json json);
};

// Members in file order: id, name, estimate, holder, primaryResidence,
// creditAccountId, rentLineId, createdAt, updatedAt.
struct Property {
  Json json;
  std::string id, name;
  Cents estimate = Cents{0};  // cents, 0 or more
  std::string holder;
  bool primaryResidence = false;
  std::optional<std::string> creditAccountId, rentLineId;
  std::string createdAt, updatedAt;

  static Property fromJson(Json json);
};

// Members in file order: accountWealth, properties.
struct Situation {
  Json json;
  RecordList<AccountWealthEntry> accountWealth;
  RecordList<Property> properties;

  static Situation fromJson(Json json);
};

// The empty situation: two empty lists.
Situation emptySituation();

// A clean situation from the stored member; a value that is not a record gives
// the empty situation. Invalid entries and repeated ids are dropped, only the
// first primary residence keeps its flag, missing or empty property
// timestamps become `now`.
Situation normaliseSituation(const Json& stored, std::string_view now);

}  // namespace calepa
