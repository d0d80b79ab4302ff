/*
 * Covers how a stored situation is cleaned into account wealth entries and properties, each list
 * with its own rules. Whatever the input, the resulting JSON has both lists, empty if need be, so
 * readers need not test for their presence. The tests compare the rewritten JSON as text and then
 * the typed fields, since both are filled by the same pass. At most one property comes out as the
 * primary residence, and that choice is made among the kept ones.
 */
#include "features/situation/situation.h"

#include <gtest/gtest.h>

#include <string>

namespace calepa {
namespace {

// Fills in for property dates that are absent or empty.
constexpr std::string_view kNow = "2026-03-15T10:00:00.000Z";

// Brings the expected text to the layout of writeJson, so spaces and line breaks do not count in a
// comparison.
std::string canonical(const char* text) { return writeJson(parseJson(text)); }

// The four inputs cover null, an array, a number and a text; none of them is an error, and all
// lead to the same empty situation.
TEST(NormaliseSituation, NonRecordGivesTheEmptySituation) {
  for (const char* stored : {"null", "[]", "3", R"("x")"}) {
    SCOPED_TRACE(stored);
    const Situation situation = normaliseSituation(parseJson(stored), kNow);
    EXPECT_EQ(writeJson(situation.json), canonical(R"({"accountWealth": [], "properties": []})"));
    EXPECT_TRUE(situation.accountWealth.empty());
    EXPECT_TRUE(situation.properties.empty());
  }
  // Here the outer record is fine but one member has the wrong type; it becomes an empty list, and
  // the absent one is added.
  EXPECT_EQ(writeJson(normaliseSituation(parseJson(R"({"accountWealth": 1})"), kNow).json),
            canonical(R"({"accountWealth": [], "properties": []})"));
}

// An entry needs a text account id and at least a known class or a non-blank holder. The first
// "a2" has neither, and the later "a2" does not take its place, so that account has no entry at
// all. For "a3" the first entry wins and is not merged with the holder of the second. For "a4" the
// numeric class is ignored but the holder saves the entry.
TEST(NormaliseSituation, AccountWealthEntries) {
  const Situation situation = normaliseSituation(parseJson(R"({"accountWealth": [
    {"holder": " Anne ", "wealthClass": "cash", "accountId": "a1", "x": 1},
    {"accountId": "a2", "wealthClass": "gold", "holder": "  "},
    {"accountId": "a2", "wealthClass": "investment"},
    {"accountId": "a3", "wealthClass": "outsideNet"},
    {"accountId": "a3", "holder": "Paul"},
    {"accountId": "", "holder": "Nobody"},
    {"accountId": 5, "holder": "Number"},
    {"accountId": "a4", "holder": "Marc", "wealthClass": 2},
    "a5"
  ]})"),
                                                 kNow);
  EXPECT_EQ(writeJson(situation.json), canonical(R"({"accountWealth": [
    {"accountId": "a1", "wealthClass": "cash", "holder": "Anne"},
    {"accountId": "a3", "wealthClass": "outsideNet"},
    {"accountId": "a4", "holder": "Marc"}
  ], "properties": []})"));
  ASSERT_EQ(situation.accountWealth.size(), 3u);
  EXPECT_EQ(situation.accountWealth[0]->wealthClass, WealthClass::Cash);
  EXPECT_EQ(situation.accountWealth[0]->holder, "Anne");
  // An unreadable class is left unset instead of being replaced by a guess, which is the same
  // state as an entry that stores just a holder.
  EXPECT_EQ(situation.accountWealth[2]->wealthClass, std::nullopt);
}

// An empty or blank name, a missing, negative or fractional estimate, an empty id or a repeated id
// drops the property, while an estimate of 0 is kept. Other faults are repaired: the numeric
// holder of p2 becomes empty text, its empty createdAt becomes kNow, and the text "true" on p7
// does not set the flag. p2 also loses its real flag because p1 already holds it.
TEST(NormaliseSituation, Properties) {
  const Situation situation = normaliseSituation(parseJson(R"({"properties": [
    {"id": "p1", "name": " Maison ", "estimate": 30000000, "holder": " Commun ",
     "primaryResidence": true, "creditAccountId": "c1", "rentLineId": "",
     "createdAt": "2025-01-01T00:00:00.000Z", "extra": 1},
    {"id": "p2", "name": "Studio", "estimate": 0, "primaryResidence": true, "holder": 4,
     "rentLineId": "r1", "createdAt": "", "updatedAt": "2025-02-02T00:00:00.000Z"},
    {"id": "p1", "name": "Repeat", "estimate": 1},
    {"id": "p3", "name": "  ", "estimate": 1},
    {"id": "p4", "name": "Negative", "estimate": -1},
    {"id": "p5", "name": "Fraction", "estimate": 1.5},
    {"id": "", "name": "No id", "estimate": 1},
    {"id": "p6", "name": "No estimate"},
    {"id": "p7", "name": "Flag as text", "estimate": 1, "primaryResidence": "true"},
    null
  ]})"),
                                                 kNow);
  // Absent values are written in two ways: a holder is present as empty text, while credit and
  // rent links are left out altogether, as with the empty rentLineId of p1.
  EXPECT_EQ(writeJson(situation.json), canonical(R"({"accountWealth": [], "properties": [
    {"id": "p1", "name": "Maison", "estimate": 30000000, "holder": "Commun",
     "primaryResidence": true, "creditAccountId": "c1",
     "createdAt": "2025-01-01T00:00:00.000Z", "updatedAt": "2026-03-15T10:00:00.000Z"},
    {"id": "p2", "name": "Studio", "estimate": 0, "holder": "", "primaryResidence": false,
     "rentLineId": "r1", "createdAt": "2026-03-15T10:00:00.000Z",
     "updatedAt": "2025-02-02T00:00:00.000Z"},
    {"id": "p7", "name": "Flag as text", "estimate": 1, "holder": "", "primaryResidence": false,
     "createdAt": "2026-03-15T10:00:00.000Z", "updatedAt": "2026-03-15T10:00:00.000Z"}
  ]})"));
  ASSERT_EQ(situation.properties.size(), 3u);
  EXPECT_TRUE(situation.properties[0]->primaryResidence);
  EXPECT_EQ(situation.properties[0]->creditAccountId, "c1");
  EXPECT_EQ(situation.properties[0]->rentLineId, std::nullopt);
  EXPECT_EQ(situation.properties[1]->rentLineId, "r1");
  EXPECT_EQ(situation.properties[0]->estimate, Cents{30000000});
}

// The flag stays with the first kept property that carries it, not simply the first in the list:
// p0 is dropped for its empty name, p1 is kept without the flag, p2 keeps it, and p3 loses it.
TEST(NormaliseSituation, PrimaryFlagGoesToTheFirstKeptProperty) {
  // A dropped property does not take the flag away from a later one.
  const Situation situation = normaliseSituation(parseJson(R"({"properties": [
    {"id": "p0", "name": "", "estimate": 1, "primaryResidence": true},
    {"id": "p1", "name": "A", "estimate": 1},
    {"id": "p2", "name": "B", "estimate": 1, "primaryResidence": true},
    {"id": "p3", "name": "C", "estimate": 1, "primaryResidence": true}
  ]})"),
                                                 kNow);
  // With p0 gone, the indices below start at p1.
  ASSERT_EQ(situation.properties.size(), 3u);
  EXPECT_FALSE(situation.properties[0]->primaryResidence);
  EXPECT_TRUE(situation.properties[1]->primaryResidence);
  EXPECT_FALSE(situation.properties[2]->primaryResidence);
}

}  // namespace
}  // namespace calepa
