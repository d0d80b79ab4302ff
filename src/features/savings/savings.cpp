/*
 * Maps savings products to their stored keys and built-in ceilings, and reads, cleans and edits
 * the two records that use them. Each edit of the ceilings takes the same path: start from the
 * stored record or the built-in one, change an array of amounts, write it out as JSON, and pass it
 * through normaliseCeilings so that it obeys the rules of a loaded record. The documents given are
 * never modified; an edit returns a copy. Tables and arrays are indexed by the enum's value, so
 * the order of the products matters throughout.
 */
#include "features/savings/savings.h"

#include <memory>
#include <utility>

#include "core/texts.h"
#include "core/white_space.h"
#include "features/document/document.h"
#include "features/document/record_fields.h"

namespace calepa {
namespace {

// One key per product, at the index of its enum value. A key that moves would make existing files
// read as another product.
constexpr std::array<std::string_view, kSavingsProductCount> kKeys = {
    "livretA", "ldds", "lep", "livretJeune", "pel", "compteSurLivret", "planEpargneEntreprise",
    "autre"};
// Legal ceilings in cents of the regulated products, in product order.
constexpr std::array<Cents, 5> kBuiltInCeilings = {Cents{2295000}, Cents{1200000}, Cents{1000000},
                                                   Cents{160000}, Cents{6120000}};

std::size_t indexOf(SavingsProduct product) { return static_cast<std::size_t>(product); }

// Zero and negative amounts read as no ceiling, just like a missing member, so callers have a
// single case to handle.
std::optional<Cents> positiveAmount(const Json* value) {
  const std::optional<Cents> amount = wholeCentsField(value);
  if (amount && *amount > Cents{0}) return amount;
  return std::nullopt;
}

}  // namespace

std::string_view savingsProductKey(SavingsProduct product) { return kKeys[indexOf(product)]; }

std::optional<SavingsProduct> savingsProductFromKey(std::string_view key) {
  for (SavingsProduct product : kSavingsProducts) {
    if (savingsProductKey(product) == key) return product;
  }
  return std::nullopt;
}

// Relies on the regulated products coming first in the enum: indexes 0 to 4 have a built-in
// ceiling, 5 to 7 have none. A new regulated product must go before CompteSurLivret, with its
// amount added at the same place in the table.
bool isRegulatedProduct(SavingsProduct product) {
  return indexOf(product) < kBuiltInCeilings.size();
}

std::optional<Cents> builtInCeiling(SavingsProduct product) {
  if (!isRegulatedProduct(product)) return std::nullopt;
  return kBuiltInCeilings[indexOf(product)];
}

// Reads the fields as they stand, without trimming the number or refusing a negative rate;
// normaliseSavingsContract applies those rules. An unknown product key leaves contractType empty.
SavingsContract SavingsContract::fromJson(Json json) {
  SavingsContract contract;
  if (const std::optional<std::string_view> number = textMember(json, "contractNumber")) {
    contract.contractNumber = *number;
  }
  if (const std::optional<std::string_view> type = textMember(json, "contractType")) {
    contract.contractType = savingsProductFromKey(*type);
  }
  contract.annualRate = wholeNumberField(json.find("annualRate"));
  // Moved last, because the reads above still need the object.
  contract.json = std::move(json);
  return contract;
}

// Drops each bad field on its own instead of refusing the record. For example, a number of two
// spaces, the type "ldds" and a rate of -1 leave only the contractType member. Members other than
// these three are not carried over.
std::optional<Json> normaliseSavingsContract(const Json& stored) {
  if (!stored.isObject()) return std::nullopt;
  JsonObject members;
  if (const std::optional<std::string_view> number = textMember(stored, "contractNumber")) {
    std::string trimmed = trimmedText(*number);
    if (!trimmed.empty()) members.emplace_back("contractNumber", Json(std::move(trimmed)));
  }
  if (const std::optional<std::string_view> type = textMember(stored, "contractType")) {
    if (savingsProductFromKey(*type)) members.emplace_back("contractType", Json(*type));
  }
  const std::optional<std::int64_t> rate = wholeNumberField(stored.find("annualRate"));
  if (rate && *rate >= 0) members.emplace_back("annualRate", Json(*rate));
  if (members.empty()) return std::nullopt;
  return Json(std::move(members));
}

// Fills the array from the JSON without adding built-in amounts: a regulated product missing from
// the JSON has no ceiling here. Use normaliseCeilings when the defaults are needed.
SavingsCeilings SavingsCeilings::fromJson(Json json) {
  SavingsCeilings ceilings;
  for (SavingsProduct product : kSavingsProducts) {
    ceilings.ceilings[indexOf(product)] = positiveAmount(json.find(savingsProductKey(product)));
  }
  ceilings.refreshedAt = nonEmptyTextMember(json, "refreshedAt");
  ceilings.json = std::move(json);
  return ceilings;
}

// Expects the whole document, not the ceilings record itself. It writes all eight keys in product
// order, with null for no ceiling, so that two normalised records can be compared through their
// JSON.
SavingsCeilings normaliseCeilings(const Json& storedDocument) {
  const Json* found = storedDocument.find("savingsCeilings");
  // A missing member and one that is not an object are both treated as an empty record, which
  // yields the defaults.
  const Json stored = found != nullptr && found->isObject() ? *found : Json(JsonObject{});
  JsonObject members;
  for (SavingsProduct product : kSavingsProducts) {
    const std::string_view key = savingsProductKey(product);
    std::optional<Cents> ceiling = positiveAmount(stored.find(key));
    if (!ceiling) ceiling = builtInCeiling(product);
    members.emplace_back(std::string(key), ceiling ? Json(*ceiling) : Json(nullptr));
  }
  if (std::optional<std::string> refreshedAt = nonEmptyTextMember(stored, "refreshedAt")) {
    members.emplace_back("refreshedAt", Json(std::move(*refreshedAt)));
  }
  return SavingsCeilings::fromJson(Json(std::move(members)));
}

std::optional<Cents> ceilingFor(const SavingsCeilings& ceilings,
                                std::optional<SavingsProduct> product) {
  if (!product) return std::nullopt;
  const std::optional<Cents> ceiling = ceilings.ceiling(*product);
  // Checked again because `ceilings` is a public array, which can be filled without the filter of
  // fromJson.
  if (ceiling && *ceiling > Cents{0}) return ceiling;
  return std::nullopt;
}

std::string productLabel(SavingsProduct product) {
  return translate("accounts.savings.contracts." + std::string(savingsProductKey(product)));
}

std::optional<Cents> ceilingFromText(SavingsProduct product, std::string_view text,
                                     std::optional<Cents> current) {
  // No-break and narrow no-break spaces read as the spaces of a typed amount.
  std::string typed;
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t space = whiteSpaceAt(text, at); space > 0) {
      typed += ' ';
      at += space;
    } else {
      typed += text[at++];
    }
  }
  const std::string trimmed = trimmedText(typed);
  if (trimmed.empty()) return isRegulatedProduct(product) ? current : std::nullopt;
  const std::optional<Cents> cents = parseTypedAmount(trimmed);
  // Typing 0 does not remove a ceiling, even for a product that may go without one; only an empty
  // text does.
  if (!cents || *cents <= Cents{0}) return current;
  return cents;
}

namespace {

// The normalised record of these values.
SavingsCeilings withCeilings(const std::array<std::optional<Cents>, kSavingsProductCount>& values,
                             const std::optional<std::string>& refreshedAt) {
  // Nothing is written as null, which normaliseCeilings then turns into the built-in amount for a
  // regulated product. The record is wrapped in an object because that function looks for it under
  // "savingsCeilings".
  JsonObject members;
  for (SavingsProduct product : kSavingsProducts) {
    const std::optional<Cents>& value = values[indexOf(product)];
    members.emplace_back(std::string(savingsProductKey(product)),
                         value ? Json(*value) : Json(nullptr));
  }
  if (refreshedAt) members.emplace_back("refreshedAt", Json(*refreshedAt));
  return normaliseCeilings(Json(JsonObject{{"savingsCeilings", Json(std::move(members))}}));
}

// The result refers either to the document's record or to `fallback`, so both must outlive its
// use. The caller owns `fallback` to make that possible.
const SavingsCeilings& storedCeilings(const AppData& document, SavingsCeilings& fallback) {
  if (document.savingsCeilings) return *document.savingsCeilings;
  fallback = normaliseCeilings(Json(JsonObject{}));
  return fallback;
}

}  // namespace

// With nothing as the value, LivretA goes back to its built-in 2295000 cents, whereas Autre really
// loses its ceiling.
AppData setCeiling(const AppData& document, SavingsProduct product, std::optional<Cents> value) {
  SavingsCeilings fallback;
  const SavingsCeilings& stored = storedCeilings(document, fallback);
  std::array<std::optional<Cents>, kSavingsProductCount> values = stored.ceilings;
  values[indexOf(product)] = value;
  SavingsCeilings changed = withCeilings(values, stored.refreshedAt);
  AppData result = document;
  // An edit that changes nothing keeps the record already there. A document without a record gets
  // one even when the amounts equal the built-in ones.
  if (changed.json == stored.json && document.savingsCeilings) return result;
  result.savingsCeilings = std::make_shared<const SavingsCeilings>(std::move(changed));
  return result;
}

AppData applyRefreshedCeilings(const AppData& document, const std::array<Cents, 5>& ceilings,
                               std::string_view today) {
  SavingsCeilings fallback;
  const SavingsCeilings& stored = storedCeilings(document, fallback);
  std::array<std::optional<Cents>, kSavingsProductCount> values = stored.ceilings;
  // Overwrites indexes 0 to 4 only, so the amounts must come in product order. The values of the
  // last three products stay as copied.
  for (std::size_t i = 0; i < ceilings.size(); ++i) values[i] = ceilings[i];
  SavingsCeilings changed = withCeilings(values, std::string(today));
  AppData result = document;
  // The date is part of the comparison: the same amounts read on another day still give a new
  // record, with the new date.
  if (changed.json == stored.json && document.savingsCeilings) return result;
  result.savingsCeilings = std::make_shared<const SavingsCeilings>(std::move(changed));
  return result;
}

}  // namespace calepa
