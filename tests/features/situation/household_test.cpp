/*
 * Feeds stored JSON for incomes and expenses to the normalisers and compares both the rewritten
 * JSON and the typed fields. A line is dropped when its id, label, amount or role cannot be used,
 * while softer faults such as bad months, a wrong flag type or a missing date are replaced by
 * defaults. Expected JSON goes through the same parser and writer as the result, so its layout in
 * the source does not matter. Normalising is more lenient than the entry forms: a zero amount, for
 * instance, is kept.
 */
#include "features/situation/household.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calepa {
namespace {

// Stands in for the current time; it shows up in the results where a stored date is absent or
// empty.
constexpr std::string_view kNow = "2026-03-15T10:00:00.000Z";

// Joins the JSON kept in each record into one array, in list order, so a single comparison covers
// content, order and unwanted extra members.
template <typename T>
std::string written(const RecordList<T>& list) {
  JsonArray items;
  for (const auto& record : list) items.push_back(record->json);
  return writeJson(Json(std::move(items)));
}

// Parsing and writing again removes the line breaks and spaces of the raw strings.
std::string canonical(const char* text) { return writeJson(parseJson(text)); }

// The repairs to look for: labels are trimmed, the unknown member "note" disappears, the empty
// updatedAt becomes kNow, 13 months falls back to 12, and the cushion flag of a salary is cleared
// although it was stored as true. A monthly amount of 0 is valid.
TEST(NormaliseIncomes, KeepsCleanLinesInMemberOrder) {
  const RecordList<HouseholdIncome> incomes = normaliseIncomes(parseJson(R"([
    {"role": "rent", "rentCushion": true, "id": "r", "label": "  Loyer T2 ", "monthlyAmount": 65000,
     "monthsInYear": 11, "createdAt": "2025-01-01T00:00:00.000Z", "updatedAt": "", "note": "x"},
    {"id": "s", "label": "Salaire", "monthlyAmount": 0, "role": "salary", "rentCushion": true,
     "monthsInYear": 13}
  ])"),
                                                               kNow);
  EXPECT_EQ(written(incomes), canonical(R"([
    {"id": "r", "label": "Loyer T2", "monthlyAmount": 65000, "monthsInYear": 11, "role": "rent",
     "rentCushion": true, "createdAt": "2025-01-01T00:00:00.000Z",
     "updatedAt": "2026-03-15T10:00:00.000Z"},
    {"id": "s", "label": "Salaire", "monthlyAmount": 0, "monthsInYear": 12, "role": "salary",
     "rentCushion": false, "createdAt": "2026-03-15T10:00:00.000Z",
     "updatedAt": "2026-03-15T10:00:00.000Z"}
  ])"));
  ASSERT_EQ(incomes.size(), 2u);
  // The typed fields are filled beside the JSON, so they are checked separately: a correct JSON
  // text would not reveal a wrong field.
  EXPECT_EQ(incomes[0]->role, IncomeRole::Rent);
  EXPECT_TRUE(incomes[0]->rentCushion);
  EXPECT_EQ(incomes[0]->monthsInYear, 11);
  EXPECT_EQ(incomes[1]->monthlyAmount, Cents{0});
}

// Each entry has one fault and is otherwise complete, so a dropped line points to that single
// rule. Amounts must be whole, non-negative numbers of cents; text is not converted. The blank
// label holds a JSON-escaped no-break space, which counts as white space when trimming.
TEST(NormaliseIncomes, DropsInvalidLinesAndRepeatedIds) {
  const struct {
    const char* why;
    const char* entry;
  } dropped[] = {
      {"not a record", R"("x")"},
      {"no id", R"({"label": "A", "monthlyAmount": 1, "role": "other"})"},
      {"empty id", R"({"id": "", "label": "A", "monthlyAmount": 1, "role": "other"})"},
      {"number id", R"({"id": 3, "label": "A", "monthlyAmount": 1, "role": "other"})"},
      {"unknown role", R"({"id": "x", "label": "A", "monthlyAmount": 1, "role": "bonus"})"},
      {"blank label", R"({"id": "x", "label": " \u00a0", "monthlyAmount": 1, "role": "other"})"},
      {"negative amount", R"({"id": "x", "label": "A", "monthlyAmount": -1, "role": "other"})"},
      {"fractional amount", R"({"id": "x", "label": "A", "monthlyAmount": 1.5, "role": "other"})"},
      {"text amount", R"({"id": "x", "label": "A", "monthlyAmount": "1", "role": "other"})"},
  };
  for (const auto& c : dropped) {
    SCOPED_TRACE(c.why);
    // The entry is wrapped in brackets because the normaliser expects an array.
    EXPECT_TRUE(normaliseIncomes(parseJson(std::string("[") + c.entry + "]"), kNow).empty());
  }
  // The first valid entry of an id wins, even after an invalid one with that id.
  const RecordList<HouseholdIncome> incomes = normaliseIncomes(parseJson(R"([
    {"id": "a", "label": "", "monthlyAmount": 1, "role": "other"},
    {"id": "a", "label": "First", "monthlyAmount": 1, "role": "other"},
    {"id": "a", "label": "Second", "monthlyAmount": 2, "role": "salary"}
  ])"),
                                                               kNow);
  ASSERT_EQ(incomes.size(), 1u);
  // The blank-labelled line with id "a" is refused before its id is counted as taken, so "First"
  // gets in and "Second" becomes the duplicate.
  EXPECT_EQ(incomes[0]->label, "First");
  // A lone record is not treated as a list of one; anything but an array gives no lines here.
  EXPECT_TRUE(normaliseIncomes(parseJson(R"({"id": "a"})"), kNow).empty());
}

// For e1, just d1 and d2 survive: the repeated id, empty id, blank label, zero amount and
// non-record are all dropped, and the stored amount 1 is replaced by 40000 + 10050 = 50050. In e2
// the sole detail is dropped and in e3 the details are no array, so their own amounts of 3000 and
// 200 stand. The text "yes" is not taken as true. The dates "c" and "u" are kept, so non-empty
// text is not checked for being a date.
TEST(NormaliseExpenses, CleansDetailsAndSumsThem) {
  const RecordList<HouseholdExpense> expenses = normaliseExpenses(parseJson(R"([
    {"id": "e1", "label": " Maison ", "monthlyAmount": 1, "monthsInYear": 0, "inDebtRatio": true,
     "details": [
       {"id": "d1", "label": " Prêt ", "monthlyAmount": 40000, "note": 1},
       {"id": "d2", "label": "Assurance", "monthlyAmount": 10050},
       {"id": "d1", "label": "Repeat", "monthlyAmount": 5},
       {"id": "", "label": "No id", "monthlyAmount": 5},
       {"id": "d3", "label": "  ", "monthlyAmount": 5},
       {"id": "d4", "label": "Zero", "monthlyAmount": 0},
       "x"
     ],
     "createdAt": "c", "updatedAt": "u"},
    {"id": "e2", "label": "Zeros", "monthlyAmount": 3000, "inDebtRatio": "yes",
     "details": [{"id": "d", "label": "Zero", "monthlyAmount": 0}]},
    {"id": "e3", "label": "No list", "monthlyAmount": 200, "details": {"id": "d"}}
  ])"),
                                                                  kNow);
  EXPECT_EQ(written(expenses), canonical(R"([
    {"id": "e1", "label": "Maison", "monthlyAmount": 50050, "monthsInYear": 12, "inDebtRatio": true,
     "details": [{"id": "d1", "label": "Prêt", "monthlyAmount": 40000},
                 {"id": "d2", "label": "Assurance", "monthlyAmount": 10050}],
     "createdAt": "c", "updatedAt": "u"},
    {"id": "e2", "label": "Zeros", "monthlyAmount": 3000, "monthsInYear": 12, "inDebtRatio": false,
     "details": [], "createdAt": "2026-03-15T10:00:00.000Z",
     "updatedAt": "2026-03-15T10:00:00.000Z"},
    {"id": "e3", "label": "No list", "monthlyAmount": 200, "monthsInYear": 12,
     "inDebtRatio": false, "details": [], "createdAt": "2026-03-15T10:00:00.000Z",
     "updatedAt": "2026-03-15T10:00:00.000Z"}
  ])"));
  ASSERT_EQ(expenses[0]->details.size(), 2u);
  EXPECT_EQ(expenses[0]->details[1].monthlyAmount, Cents{10050});
  EXPECT_TRUE(expenses[0]->inDebtRatio);
}

// Valid details can rescue an expense whose own amount is unusable: -1 with one detail of 7 gives
// an expense of 7. Its id then counts as taken, and the later "Repeat" is dropped although it
// would be valid alone.
TEST(NormaliseExpenses, DropsInvalidExpenses) {
  const RecordList<HouseholdExpense> expenses = normaliseExpenses(parseJson(R"([
    {"id": "bad-amount", "label": "A", "monthlyAmount": -1},
    {"id": "no-amount", "label": "A"},
    {"id": "blank", "label": "", "monthlyAmount": 1},
    {"id": "details-save-amount", "label": "A", "monthlyAmount": -1,
     "details": [{"id": "d", "label": "D", "monthlyAmount": 7}]},
    {"id": "details-save-amount", "label": "Repeat", "monthlyAmount": 1},
    [1]
  ])"),
                                                                  kNow);
  ASSERT_EQ(expenses.size(), 1u);
  EXPECT_EQ(expenses[0]->id, "details-save-amount");
  EXPECT_EQ(expenses[0]->monthlyAmount, Cents{7});
  // A default-constructed Json, with no list in it, is accepted as input and gives no expenses.
  EXPECT_TRUE(normaliseExpenses(Json(), kNow).empty());
}

}  // namespace
}  // namespace calepa
