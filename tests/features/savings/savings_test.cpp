/*
 * Checks the savings rules, from stored JSON and typed text to the ceilings a document carries.
 * normaliseSavingsContract and normaliseCeilings repair what was stored, ceilingFromText decides
 * what a typed ceiling stores, and setCeiling and applyRefreshedCeilings return a document with
 * new ceilings. One rule runs through them: a regulated product keeps a ceiling whatever the
 * input, falling back to the current or built-in one, while the other products may have none.
 * Where the order of members matters, the tests compare names or written text.
 */
#include "features/savings/savings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "features/document/document.h"

namespace calepa {
namespace {

// Gives the names in the order the record iterates them, so that a test can check order as well as
// content. They are copied into strings, so the list outlives a temporary record such as the one
// parseJson returns.
std::vector<std::string> memberNames(const Json& record) {
  std::vector<std::string> names;
  for (const auto& [name, value] : record.asObject()) names.emplace_back(name);
  return names;
}

TEST(SavingsProducts, KeysAndBuiltInCeilings) {
  std::vector<std::string> keys;
  // Each key must lead back to its own product. The keys are also the member names of the stored
  // ceilings, written in this same order, so changing a spelling or the order changes what
  // documents contain.
  for (SavingsProduct product : kSavingsProducts) {
    keys.emplace_back(savingsProductKey(product));
    EXPECT_EQ(savingsProductFromKey(savingsProductKey(product)), product);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"livretA", "ldds", "lep", "livretJeune", "pel",
                                            "compteSurLivret", "planEpargneEntreprise", "autre"}));
  // Keys match case for case: "LivretA" is not "livretA".
  EXPECT_EQ(savingsProductFromKey("LivretA"), std::nullopt);
  EXPECT_EQ(builtInCeiling(SavingsProduct::LivretA), Cents{2295000});
  EXPECT_EQ(builtInCeiling(SavingsProduct::Pel), Cents{6120000});
  EXPECT_EQ(builtInCeiling(SavingsProduct::Autre), std::nullopt);
  EXPECT_TRUE(isRegulatedProduct(SavingsProduct::LivretJeune));
  EXPECT_FALSE(isRegulatedProduct(SavingsProduct::CompteSurLivret));
}

TEST(NormaliseSavingsContract, KeepsOnlyFieldsThatObeyTheirRules) {
  // Each field is judged alone: a bad one is dropped and the others stay. The number must be a
  // string that is not blank once trimmed, no-break spaces included; the type must be a known key;
  // the rate must be a whole number from 0 up, so 0 is kept while -1, 2.5, "3000" and 1e300 are
  // dropped. When no field is left the result is nullopt, not an empty record.
  const struct {
    const char* stored;
    const char* expected;  // nullptr: no sub-record
  } cases[] = {
      {R"({"contractNumber": "  123 ", "contractType": "livretA", "annualRate": 3000})",
       R"({"contractNumber": "123", "contractType": "livretA", "annualRate": 3000})"},
      // Stored in another order, written in member order.
      {R"({"annualRate": 0, "contractType": "pel", "other": 1})",
       R"({"contractType": "pel", "annualRate": 0})"},
      {R"({"contractNumber": " \u00a0", "contractType": "livret", "annualRate": -1})", nullptr},
      {R"({"contractNumber": 12, "annualRate": 2.5})", nullptr},
      {R"({"annualRate": "3000"})", nullptr},
      {R"({"annualRate": 1e300})", nullptr},
      {R"({})", nullptr},
      {R"([{"contractType": "pel"}])", nullptr},
      {R"("livretA")", nullptr},
      {R"(null)", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::optional<Json> result = normaliseSavingsContract(parseJson(c.stored));
    if (c.expected == nullptr) {
      EXPECT_FALSE(result.has_value());
    } else {
      // ASSERT leaves the test at once, because the lines below dereference the optional, which is
      // undefined behaviour when it is empty.
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(*result, parseJson(c.expected));
      EXPECT_EQ(memberNames(*result), memberNames(parseJson(c.expected)));
    }
  }
  // fromJson gives typed fields: the key "ldds" becomes the enum value, and the rate stays the
  // whole number that was stored.
  const SavingsContract contract = SavingsContract::fromJson(
      parseJson(R"({"contractNumber": "A1", "contractType": "ldds", "annualRate": 2400})"));
  EXPECT_EQ(contract.contractNumber, "A1");
  EXPECT_EQ(contract.contractType, SavingsProduct::Ldds);
  EXPECT_EQ(contract.annualRate, 2400);
}

TEST(NormaliseCeilings, EmptyDocumentGivesTheBuiltInCeilings) {
  const SavingsCeilings ceilings = normaliseCeilings(Json(JsonObject{}));
  // Comparing the written text also pins the member order. A product without a ceiling is written
  // as null, but an unknown refresh date is left out altogether.
  EXPECT_EQ(writeJson(ceilings.json),
            writeJson(parseJson(R"({"livretA": 2295000, "ldds": 1200000, "lep": 1000000,
      "livretJeune": 160000, "pel": 6120000, "compteSurLivret": null,
      "planEpargneEntreprise": null, "autre": null})")));
  EXPECT_EQ(ceilings.ceiling(SavingsProduct::Lep), Cents{1000000});
  EXPECT_EQ(ceilings.ceiling(SavingsProduct::Autre), std::nullopt);
  EXPECT_EQ(ceilings.refreshedAt, std::nullopt);
  // A document whose member is not a record, or a list standing for the
  // document, gives the same.
  EXPECT_EQ(normaliseCeilings(parseJson(R"({"savingsCeilings": [1, 2]})")).json, ceilings.json);
  EXPECT_EQ(normaliseCeilings(parseJson(R"([])")).json, ceilings.json);
}

TEST(NormaliseCeilings, RepairsEachStoredCeiling) {
  // The fallback depends on the product. For ldds 0 and lep -5 the built-in 1200000 and 1000000
  // return, while compteSurLivret 0 and planEpargneEntreprise 1e300 become null, as these have no
  // built-in ceiling. A valid autre of 500000 is kept.
  const SavingsCeilings ceilings = normaliseCeilings(parseJson(R"({"savingsCeilings": {
      "refreshedAt": "2026-03-15", "autre": 500000, "livretA": 2400000, "ldds": 0,
      "lep": -5, "livretJeune": 160000.5, "pel": "6120000", "compteSurLivret": 0,
      "planEpargneEntreprise": 1e300, "extra": true}})"));
  // Written in product order, then refreshedAt; the unknown member is gone.
  EXPECT_EQ(writeJson(ceilings.json),
            writeJson(parseJson(R"({"livretA": 2400000, "ldds": 1200000, "lep": 1000000,
      "livretJeune": 160000, "pel": 6120000, "compteSurLivret": null,
      "planEpargneEntreprise": null, "autre": 500000, "refreshedAt": "2026-03-15"})")));
  EXPECT_EQ(ceilings.ceiling(SavingsProduct::LivretA), Cents{2400000});
  EXPECT_EQ(ceilings.ceiling(SavingsProduct::Autre), Cents{500000});
  EXPECT_EQ(ceilings.refreshedAt, "2026-03-15");

  for (const char* refreshed : {R"("")", "20260315", "null"}) {
    SCOPED_TRACE(refreshed);
    const SavingsCeilings result = normaliseCeilings(
        parseJson(std::string(R"({"savingsCeilings": {"refreshedAt": )") + refreshed + "}}"));
    // An empty string, a number or null removes the member itself: find gives nullptr, where a
    // member holding null would give a pointer.
    EXPECT_EQ(result.json.find("refreshedAt"), nullptr);
  }
}

TEST(CeilingFromText, WhatATypedCeilingStores) {
  using P = SavingsProduct;
  const struct {
    P product;
    const char* text;
    std::optional<Cents> current;
    std::optional<Cents> expected;
  } cases[] = {
      {P::LivretA, "", Cents{2295000}, Cents{2295000}},  // a regulated ceiling cannot be erased
      {P::LivretA, " \u00a0", Cents{2295000}, Cents{2295000}},
      {P::LivretA, "0", Cents{2295000}, Cents{2295000}},  // not above 0: the text is discarded
      {P::LivretA, "-5", Cents{2295000}, Cents{2295000}},
      {P::LivretA, "abc", Cents{2295000}, Cents{2295000}},
      {P::Ldds, "25000", Cents{1200000}, Cents{2500000}},
      {P::Ldds, "25\u202f000,50\u00a0€", Cents{1200000}, Cents{2500050}},
      {P::Autre, "", Cents{500000}, std::nullopt},  // emptying removes the ceiling
      {P::Autre, "0", std::nullopt, std::nullopt},
      {P::Autre, "3 000", std::nullopt, Cents{300000}},
      {P::CompteSurLivret, "x", Cents{100}, Cents{100}},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(ceilingFromText(each.product, each.text, each.current), each.expected)
        << savingsProductKey(each.product) << " " << each.text;
  }
}

TEST(CeilingFor, OnlyAPositiveCeilingOfAProduct) {
  const SavingsCeilings ceilings = normaliseCeilings(Json(JsonObject{}));
  EXPECT_EQ(ceilingFor(ceilings, SavingsProduct::Lep), Cents{1000000});
  EXPECT_EQ(ceilingFor(ceilings, SavingsProduct::Autre), std::nullopt);
  // The product is optional, so a caller that has none can ask without a check of its own and gets
  // no ceiling.
  EXPECT_EQ(ceilingFor(ceilings, std::nullopt), std::nullopt);
  EXPECT_EQ(productLabel(SavingsProduct::PlanEpargneEntreprise), "Plan épargne entreprise");
}

TEST(SetCeiling, ReplacesOneProductAndKeepsTheRest) {
  AppData document = defaultDocument("2026-03-15T10:00:00.000Z");
  // Refreshed first so that Livret A holds 2300000 and not the built-in 2295000; with equal
  // values, keeping a ceiling and resetting it would look the same below.
  document = applyRefreshedCeilings(
      document, {Cents{2300000}, Cents{1200000}, Cents{1000000}, Cents{160000}, Cents{6120000}},
      "2026-03-01");
  const AppData withAutre = setCeiling(document, SavingsProduct::Autre, Cents{500000});
  EXPECT_EQ(withAutre.savingsCeilings->ceiling(SavingsProduct::Autre), Cents{500000});
  EXPECT_EQ(withAutre.savingsCeilings->ceiling(SavingsProduct::LivretA), Cents{2300000});
  EXPECT_EQ(withAutre.savingsCeilings->refreshedAt, "2026-03-01");
  // A regulated product cannot lose its ceiling: it falls back to the built-in one.
  const AppData cleared = setCeiling(withAutre, SavingsProduct::LivretA, std::nullopt);
  // The refreshed 2300000 does not come back: clearing forgets it and leaves the built-in value.
  EXPECT_EQ(cleared.savingsCeilings->ceiling(SavingsProduct::LivretA), Cents{2295000});
  // The same value keeps the very record, so that nothing counts as changed.
  EXPECT_EQ(setCeiling(withAutre, SavingsProduct::Autre, Cents{500000}).savingsCeilings,
            withAutre.savingsCeilings);
}

TEST(ApplyRefreshedCeilings, ReplacesTheRegulatedOnesAndDatesThem) {
  AppData document = defaultDocument("2026-03-15T10:00:00.000Z");
  document = setCeiling(document, SavingsProduct::CompteSurLivret, Cents{100000});
  // All five amounts differ from the built-in ones, so a product that was skipped would show. The
  // compteSurLivret ceiling set just before must survive, since a refresh carries only the
  // regulated products.
  const AppData refreshed = applyRefreshedCeilings(
      document, {Cents{2400000}, Cents{1300000}, Cents{1100000}, Cents{170000}, Cents{6200000}},
      "2026-03-15");
  EXPECT_EQ(refreshed.savingsCeilings->json,
            parseJson(R"({"livretA": 2400000, "ldds": 1300000, "lep": 1100000,
                           "livretJeune": 170000, "pel": 6200000, "compteSurLivret": 100000,
                           "planEpargneEntreprise": null, "autre": null,
                           "refreshedAt": "2026-03-15"})"));
}

}  // namespace
}  // namespace calepa
