#pragma once

// Savings products: the contract sub-record of a savings account and the
// document's legal ceilings of the regulated savings books.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/money.h"

namespace calepa {

struct AppData;

// Always in this order.
enum class SavingsProduct : std::uint8_t {
  LivretA,
  Ldds,
  Lep,
  LivretJeune,
  Pel,
  CompteSurLivret,
  PlanEpargneEntreprise,
  Autre,
};
inline constexpr std::size_t kSavingsProductCount = 8;
inline constexpr std::array<SavingsProduct, kSavingsProductCount> kSavingsProducts = {
    SavingsProduct::LivretA,
    SavingsProduct::Ldds,
    SavingsProduct::Lep,
    SavingsProduct::LivretJeune,
    SavingsProduct::Pel,
    SavingsProduct::CompteSurLivret,
    SavingsProduct::PlanEpargneEntreprise,
    SavingsProduct::Autre};

// The key stored in the file ("livretA", "ldds", ...).
std::string_view savingsProductKey(SavingsProduct product);
std::optional<SavingsProduct> savingsProductFromKey(std::string_view key);
// The five regulated products always have a positive ceiling.
bool isRegulatedProduct(SavingsProduct product);
// The built-in ceiling in cents of a regulated product; nothing for the others.
std::optional<Cents> builtInCeiling(SavingsProduct product);

// The `savings` sub-record of a savings account. Members in file order:
// contractNumber, contractType, annualRate; each optional.
struct SavingsContract {
  Json json;
  std::optional<std::string> contractNumber;
  std::optional<SavingsProduct> contractType;
  std::optional<std::int64_t> annualRate;  // thousandths of a percent, 0 or more

  static SavingsContract fromJson(Json json);
};

// The sub-record to keep, rebuilt from the fields that obey their rules
// (number trimmed and not empty, a known product key, a whole rate of 0 or
// more); nothing when the value is not a record or no field is kept.
std::optional<Json> normaliseSavingsContract(const Json& stored);

// The document's `savingsCeilings`. Members in file order: the eight product
// keys (regulated ones a positive amount, the others a positive amount or
// null), then `refreshedAt` (YYYY-MM-DD) when present.
struct SavingsCeilings {
  Json json;
  std::array<std::optional<Cents>, kSavingsProductCount> ceilings;  // cents, by product
  std::optional<std::string> refreshedAt;

  std::optional<Cents> ceiling(SavingsProduct product) const {
    return ceilings[static_cast<std::size_t>(product)];
  }
  static SavingsCeilings fromJson(Json json);
};

// Reads the `savingsCeilings` member of the stored document: stored positive
// whole amounts are kept, the others become the built-in ceiling (regulated
// products) or null; `refreshedAt` is kept when it is a non-empty text.
// normaliseCeilings(Json(JsonObject{})) gives the built-in ceilings.
SavingsCeilings normaliseCeilings(const Json& storedDocument);

// The product's ceiling when it has one above 0; nothing without a product.
std::optional<Cents> ceilingFor(const SavingsCeilings& ceilings,
                                std::optional<SavingsProduct> product);

// The product's French label ("Livret A", "Compte sur livret").
std::string productLabel(SavingsProduct product);

// What a ceiling field typed by the user stores, given the stored ceiling
// `current`: an empty text keeps a regulated ceiling and removes any other
// (nothing); a text that is not an amount above 0 keeps `current`; else the
// typed cents.
std::optional<Cents> ceilingFromText(SavingsProduct product, std::string_view text,
                                     std::optional<Cents> current);

// The document with that one ceiling replaced (nothing: no ceiling), the
// record normalised (a regulated product cannot lose its ceiling) and
// `refreshedAt` kept.
AppData setCeiling(const AppData& document, SavingsProduct product, std::optional<Cents> value);

// The document with the five regulated ceilings replaced, in product order,
// and `refreshedAt` set to `today` (YYYY-MM-DD); the three other products keep
// theirs.
AppData applyRefreshedCeilings(const AppData& document, const std::array<Cents, 5>& ceilings,
                               std::string_view today);

}  // namespace calepa
