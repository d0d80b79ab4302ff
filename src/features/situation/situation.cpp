/*
 * Cleans the stored wealth entries and properties and turns them into typed records.
 * normaliseSituation builds fresh JSON from the valid parts, and Situation::fromJson then reads
 * that JSON into records without checking it again. Each record keeps its JSON beside its typed
 * fields, so later edits can start from that JSON. Wealth classes are stored as text keys, which
 * one table translates in both directions.
 */
#include "features/situation/situation.h"

#include <array>
#include <memory>
#include <set>
#include <utility>

#include "features/document/record_fields.h"

namespace calepa {
namespace {

// The position of a key is the numeric value of its WealthClass, which both conversions below rely
// on, so the table and the enum must change together.
constexpr std::array<std::string_view, 5> kClassKeys = {"omitted", "cash", "lifeInsurance",
                                                        "investment", "outsideNet"};

std::string textOf(const Json& record, std::string_view name) {
  return std::string(textMember(record, name).value_or(""));
}

std::optional<std::string> trimmedNonEmpty(const Json& record, std::string_view name) {
  const std::optional<std::string_view> value = textMember(record, name);
  if (!value) return std::nullopt;
  std::string trimmed = trimmedText(*value);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

JsonArray normaliseAccountWealth(const Json* stored) {
  JsonArray entries;
  if (stored == nullptr || !stored->isArray()) return entries;
  // Every valid account id seen, kept or not: only an account's first entry counts.
  std::set<std::string> seen;
  for (const Json& entry : stored->asArray()) {
    const std::optional<std::string> accountId = nonEmptyTextMember(entry, "accountId");
    if (!entry.isObject() || !accountId || !seen.insert(*accountId).second) continue;
    JsonObject members{{"accountId", Json(*accountId)}};
    if (const std::optional<std::string_view> key = textMember(entry, "wealthClass")) {
      // An unknown class key is left out, yet a holder can still keep the entry.
      if (wealthClassFromKey(*key)) members.emplace_back("wealthClass", Json(*key));
    }
    if (std::optional<std::string> holder = trimmedNonEmpty(entry, "holder")) {
      members.emplace_back("holder", Json(std::move(*holder)));
    }
    // Only the accountId is left, so the entry says nothing. Its id stays in seen: after an entry
    // with a alone, a later one with a and a holder is dropped too.
    if (members.size() == 1) continue;
    entries.push_back(Json(std::move(members)));
  }
  return entries;
}

JsonArray normaliseProperties(const Json* stored, std::string_view now) {
  JsonArray properties;
  if (stored == nullptr || !stored->isArray()) return properties;
  std::set<std::string> ids;
  bool primaryTaken = false;
  const auto stamp = [&](const Json& entry, std::string_view name) {
    return nonEmptyTextMember(entry, name).value_or(std::string(now));
  };
  for (const Json& entry : stored->asArray()) {
    const std::optional<std::string> id = nonEmptyTextMember(entry, "id");
    if (!entry.isObject() || !id) continue;
    std::optional<std::string> name = trimmedNonEmpty(entry, "name");
    if (!name) continue;
    const std::optional<std::int64_t> estimate = wholeNumberField(entry.find("estimate"));
    if (!estimate || *estimate < 0) continue;
    // The id is claimed after the other checks, so a property with a bad name or estimate does not
    // block a later valid one with the same id.
    if (!ids.insert(*id).second) continue;
    bool primary = trueMember(entry, "primaryResidence");
    // The first kept property flagged as primary keeps the flag; a later one is kept but stored
    // with false.
    if (primary && primaryTaken) primary = false;
    primaryTaken = primaryTaken || primary;
    JsonObject members{
        {"id", Json(*id)},
        {"name", Json(std::move(*name))},
        {"estimate", Json(*estimate)},
        {"holder", Json(trimmedText(textOf(entry, "holder")))},
        {"primaryResidence", Json(primary)},
    };
    // A missing or empty link gives no member at all.
    for (std::string_view link : {"creditAccountId", "rentLineId"}) {
      if (std::optional<std::string> value = nonEmptyTextMember(entry, link)) {
        members.emplace_back(std::string(link), Json(std::move(*value)));
      }
    }
    members.emplace_back("createdAt", Json(stamp(entry, "createdAt")));
    members.emplace_back("updatedAt", Json(stamp(entry, "updatedAt")));
    properties.push_back(Json(std::move(members)));
  }
  return properties;
}

}  // namespace

std::string_view wealthClassKey(WealthClass wealthClass) {
  return kClassKeys[static_cast<std::size_t>(wealthClass)];
}

std::optional<WealthClass> wealthClassFromKey(std::string_view key) {
  for (std::size_t i = 0; i < kClassKeys.size(); ++i) {
    if (kClassKeys[i] == key) return static_cast<WealthClass>(i);
  }
  return std::nullopt;
}

AccountWealthEntry AccountWealthEntry::fromJson(Json json) {
  AccountWealthEntry entry;
  entry.accountId = textOf(json, "accountId");
  if (const std::optional<std::string_view> key = textMember(json, "wealthClass")) {
    entry.wealthClass = wealthClassFromKey(*key);
  }
  if (const std::optional<std::string_view> holder = textMember(json, "holder"))
    entry.holder = *holder;
  // Moved last, since the fields above are read from it.
  entry.json = std::move(json);
  return entry;
}

Property Property::fromJson(Json json) {
  Property property;
  property.id = textOf(json, "id");
  property.name = textOf(json, "name");
  // An estimate that cannot be read becomes 0 here, whereas normaliseProperties drops the
  // property.
  property.estimate = wholeCentsField(json.find("estimate")).value_or(Cents{0});
  property.holder = textOf(json, "holder");
  property.primaryResidence = trueMember(json, "primaryResidence");
  property.creditAccountId = nonEmptyTextMember(json, "creditAccountId");
  property.rentLineId = nonEmptyTextMember(json, "rentLineId");
  property.createdAt = textOf(json, "createdAt");
  property.updatedAt = textOf(json, "updatedAt");
  property.json = std::move(json);
  return property;
}

// Reads without cleaning: repeats are kept, and a list member that is present must be an array. A
// missing one gives an empty list.
Situation Situation::fromJson(Json json) {
  Situation situation;
  if (const Json* entries = json.find("accountWealth")) {
    for (const Json& entry : entries->asArray()) {
      situation.accountWealth.push_back(
          std::make_shared<const AccountWealthEntry>(AccountWealthEntry::fromJson(entry)));
    }
  }
  if (const Json* properties = json.find("properties")) {
    for (const Json& property : properties->asArray()) {
      situation.properties.push_back(
          std::make_shared<const Property>(Property::fromJson(property)));
    }
  }
  // Both loops walk over arrays held by json, so it is moved only after them.
  situation.json = std::move(json);
  return situation;
}

Situation emptySituation() {
  return Situation::fromJson(
      Json(JsonObject{{"accountWealth", Json(JsonArray{})}, {"properties", Json(JsonArray{})}}));
}

// Carries over the two lists only; other stored members are left behind.
Situation normaliseSituation(const Json& stored, std::string_view now) {
  if (!stored.isObject()) return emptySituation();
  return Situation::fromJson(Json(JsonObject{
      {"accountWealth", Json(normaliseAccountWealth(stored.find("accountWealth")))},
      {"properties", Json(normaliseProperties(stored.find("properties"), now))},
  }));
}

}  // namespace calepa
