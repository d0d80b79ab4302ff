/*
 * Drives the household edit path from raw form text to changed records. Form text goes through a
 * check that yields either an error key or cleaned values, and those values go with a
 * ChangeContext into the functions that create or edit a record. Functions that work on a whole
 * Situation or AppData return a new value, so the tests chain calls by assigning the result back.
 * Amounts are typed as text in euros with French separators and come out as integer cents. The
 * values pointer of a check result is dereferenced here for input the check accepts.
 */
#include "features/situation/household_changes.h"

#include <gtest/gtest.h>

#include "core/ids.h"

namespace calepa {
namespace {

// Fixed clock text and id source shared by the changes of one test. Members are initialised in
// declaration order, so ids has to stay above context, which is built from it.
struct Changes {
  SequentialIdSource ids;
  ChangeContext context{"2025-03-05T10:00:00.000Z", ids};
};

// The order is label, then months, then amount, and the early rows hold several faults to prove
// it: with a blank label, "abc" and "13", the label is reported; once the label is filled in, the
// months win over the bad amount. Months must be a whole number from 1 to 12, so "0", "13", "6,5"
// and empty text fail while " 6 " passes after trimming. "2 500" shows that a space between digits
// is accepted in an amount.
TEST(IncomeFormTest, ChecksRunInOrderAndTheFirstFailureIsShown) {
  const struct {
    IncomeFormFields fields;
    std::string_view errorKey;  // empty: accepted
  } cases[] = {
      {{"  ", "abc", "13"}, "situation.labelRequired"},
      {{"Salaire", "abc", "13"}, "situation.monthsInvalid"},
      {{"Salaire", "2500", "0"}, "situation.monthsInvalid"},
      {{"Salaire", "2500", "6,5"}, "situation.monthsInvalid"},
      {{"Salaire", "2500", ""}, "situation.monthsInvalid"},
      {{"Salaire", "abc", "12"}, "errors.invalidAmount"},
      {{"Salaire", "0", "12"}, "errors.amountPositive"},
      {{"Salaire", "-5", "12"}, "errors.amountPositive"},
      {{"Salaire", "2 500", " 6 "}, ""},
  };
  for (const auto& each : cases) {
    const IncomeFormResult result = checkIncomeForm(each.fields);
    // Label and months are streamed because several rows expect the same key, and they help to
    // tell which row failed.
    EXPECT_EQ(result.errorKey, each.errorKey) << each.fields.label << each.fields.months;
    EXPECT_EQ(result.ok(), each.errorKey.empty());
  }
}

TEST(IncomeChangesTest, NewLinesAreCleanedAndTheCushionFlagFollowsTheRole) {
  Changes changes;
  // The cushion flag is ticked on a salary on purpose: the form accepts the combination and the
  // flag is cleared on the way to the record.
  const IncomeFormResult salary =
      checkIncomeForm({" Salaire ", "2500", "12", IncomeRole::Salary, true});
  const HouseholdIncome income = newIncome(*salary.values, changes.context);
  EXPECT_EQ(income.label, "Salaire");
  EXPECT_EQ(income.monthlyAmount, Cents{250000});
  EXPECT_FALSE(income.rentCushion);  // only a rent keeps it
  // 2 500,00 € is 250000 cents, and over 12 months that makes 3000000.
  EXPECT_EQ(yearlyAmount(income), Cents{3000000});
  // The creation date is read from the record's own JSON, so the typed fields and the JSON have to
  // be filled together; the text is the one given to the context.
  EXPECT_EQ(income.json.find("createdAt")->asString(), "2025-03-05T10:00:00.000Z");

  const IncomeFormResult rent = checkIncomeForm({"Loyer", "800", "10", IncomeRole::Rent, true});
  // The salary line is turned into a rent here. The id has to survive, since other records such as
  // a property's rentLineId refer to an income by id.
  const HouseholdIncome edited = editIncome(income, *rent.values, changes.context);
  EXPECT_EQ(edited.id, income.id);
  EXPECT_TRUE(edited.rentCushion);
  EXPECT_EQ(edited.monthsInYear, 10);
}

// A filled detail list takes over from the expense's own amount, which is why an empty own amount
// is refused without details and accepted with them. Details are read in order, and within one the
// label comes before the amount: " " with "x" reports the label, "Gaz" with "x" the amount. A lone
// detail of "0" gives the same positive-amount error as a zero income.
TEST(ExpenseFormTest, DetailLinesAreCheckedInOrderAndTheirSumIsTheMonthlyAmount) {
  const struct {
    ExpenseFormFields fields;
    std::string_view errorKey;
  } cases[] = {
      {{"", "1", "12", false, {}}, "situation.labelRequired"},
      {{"Maison", "1", "13", false, {}}, "situation.monthsInvalid"},
      {{"Maison", "", "12", false, {}}, "errors.invalidAmount"},
      // With details the own amount is not read.
      {{"Maison", "", "12", false, {{"", "Eau", "40"}, {"", " ", "x"}}}, "situation.labelRequired"},
      {{"Maison", "", "12", false, {{"", "Eau", "40"}, {"", "Gaz", "x"}}}, "errors.invalidAmount"},
      {{"Maison", "", "12", false, {{"", "Eau", "0"}}}, "errors.amountPositive"},
      {{"Maison", "999", "12", false, {{"", "Eau", "400"}, {"", "Gaz", "100,50"}}}, ""},
  };
  for (const auto& each : cases) {
    const ExpenseFormResult result = checkExpenseForm(each.fields);
    EXPECT_EQ(result.errorKey, each.errorKey);
  }
  // Index 6 is the last row, the accepted one; a row inserted before it shifts the index. Its
  // details give 400 + 100,50 = 500,50 €, so 50050 cents, and the typed 999 plays no part.
  const ExpenseFormResult accepted = checkExpenseForm(cases[6].fields);
  EXPECT_EQ(accepted.values->monthlyAmount, Cents{50050});
}

TEST(ExpenseChangesTest, EditedDetailsKeepTheirIdsAndNewOnesGetOne) {
  Changes changes;
  // Both details are sent with an empty id, which marks them as new.
  const HouseholdExpense created = newExpense(
      *checkExpenseForm({"Maison", "", "12", true, {{"", "Eau", "40"}, {"", "Gaz", "60"}}}).values,
      changes.context);
  ASSERT_EQ(created.details.size(), 2u);
  EXPECT_EQ(expenseMonthly(created), Cents{10000});
  EXPECT_EQ(created.monthlyAmount, Cents{10000});
  // Taken from the created record because the generated id is not known in advance; the edit below
  // sends it back to show that this detail is the same one.
  const std::string gas = created.details[1].id;
  // The submitted list replaces the old one: "Eau" is gone simply because it is left out, "Gaz" is
  // recognised by its id, and the other two count as new.
  const HouseholdExpense edited =
      editExpense(created,
                  *checkExpenseForm({"Maison",
                                     "",
                                     "12",
                                     true,
                                     {{gas, "Gaz", "70"}, {"", "Internet", "30"}, {"x", "T", "1"}}})
                       .values,
                  changes.context);
  ASSERT_EQ(edited.details.size(), 3u);
  EXPECT_EQ(edited.details[0].id, gas);
  EXPECT_NE(edited.details[1].id, "");
  EXPECT_NE(edited.details[2].id, "x");  // an id the expense never had is not taken
  // 70 + 30 + 1 = 101 €, so the amount is summed again from the edited details and nothing of the
  // old 100 € remains.
  EXPECT_EQ(edited.monthlyAmount, Cents{10100});
  // Running total for a form still being typed: unreadable text is skipped rather than reported,
  // and 400 + 100,50 = 500,50 is shown rounded to whole euros as 501.
  EXPECT_EQ(detailSumText({"400", "100,50", "abc", "0"}), "501");
  // With no usable amount the result is empty text, not "0".
  EXPECT_EQ(detailSumText({"", "-3"}), "");
}

TEST(LineTotalsTest, SumsMonthlyAndYearlyAmounts) {
  // The expenses pass through the normaliser, so line B shows its rules too: its detail of 500
  // replaces the stored amount of 1, and its absent months become 12.
  RecordList<HouseholdExpense> expenses = normaliseExpenses(
      Json(JsonArray{
          Json(JsonObject{{"id", Json("a")},
                          {"label", Json("A")},
                          {"monthlyAmount", Json(60000)},
                          {"monthsInYear", Json(10)}}),
          Json(JsonObject{
              {"id", Json("b")},
              {"label", Json("B")},
              {"monthlyAmount", Json(1)},
              {"details",
               Json(JsonArray{Json(JsonObject{
                   {"id", Json("d")}, {"label", Json("D")}, {"monthlyAmount", Json(500)}})})}}),
      }),
      "2025-01-01T00:00:00.000Z");
  // Monthly: 60000 + 500 = 60500. Yearly: 60000 × 10 + 500 × 12 = 606000, so each line is
  // multiplied by its own months before adding; the yearly figure is not twelve times the monthly
  // one.
  EXPECT_EQ(lineTotals(expenses), (LineTotals{Cents{60500}, Cents{606000}}));
}

TEST(SituationChangesTest, DeletingARentIncomeRemovesThePropertyLinks) {
  AppData document;
  document.householdIncomes =
      normaliseIncomes(Json(JsonArray{Json(JsonObject{{"id", Json("r")},
                                                      {"label", Json("Loyer")},
                                                      {"monthlyAmount", Json(1)},
                                                      {"role", Json("rent")}})}),
                       "now");
  // The property's rentLineId matches the income's id "r", which is the link the deletion must
  // undo. The document holds its situation through a pointer to const, so a change means putting a
  // new Situation in place.
  document.situation = std::make_shared<const Situation>(normaliseSituation(
      Json(
          JsonObject{{"properties", Json(JsonArray{Json(JsonObject{{"id", Json("p")},
                                                                   {"name", Json("Studio")},
                                                                   {"estimate", Json(1)},
                                                                   {"rentLineId", Json("r")}})})}}),
      "now"));
  const AppData next = deleteIncome(document, "r");
  EXPECT_TRUE(next.householdIncomes.empty());
  // The property itself stays; just its link is emptied, so it does not point at an income that no
  // longer exists.
  EXPECT_FALSE(next.situation->properties[0]->rentLineId.has_value());
}

// An entry stores differences from the account's default class. Choosing Cash where the default is
// Omitted stores the class; keeping the default with a blank holder stores nothing; keeping the
// default with " Anne " stores the trimmed holder and leaves the class unset.
TEST(SituationChangesTest, AccountWealthEntriesExistOnlyForChoicesOtherThanTheDefault) {
  const Situation empty = emptySituation();
  const struct {
    WealthClass defaultClass, chosen;
    std::string_view holder;
    bool entry;
    std::optional<WealthClass> storedClass;
    std::optional<std::string> storedHolder;
  } cases[] = {
      {WealthClass::Omitted, WealthClass::Cash, "", true, WealthClass::Cash, std::nullopt},
      {WealthClass::Omitted, WealthClass::Omitted, "  ", false, std::nullopt, std::nullopt},
      {WealthClass::Cash, WealthClass::Cash, " Anne ", true, std::nullopt, "Anne"},
  };
  for (const auto& each : cases) {
    const Situation next =
        setAccountWealth(empty, "a", each.defaultClass, each.chosen, each.holder);
    ASSERT_EQ(next.accountWealth.size(), each.entry ? 1u : 0u);
    // The list is empty for this row, so indexing it below would be undefined behaviour.
    if (!each.entry) continue;
    EXPECT_EQ(next.accountWealth[0]->accountId, "a");
    EXPECT_EQ(next.accountWealth[0]->wealthClass, each.storedClass);
    EXPECT_EQ(next.accountWealth[0]->holder, each.storedHolder);
  }
  // Back to the default with no holder removes the entry.
  const Situation cash = setAccountWealth(empty, "a", WealthClass::Omitted, WealthClass::Cash, "");
  EXPECT_TRUE(setAccountWealth(cash, "a", WealthClass::Omitted, WealthClass::Omitted, "")
                  .accountWealth.empty());
}

// The name is looked at before the estimate, and a blank estimate has its own key, apart from an
// unreadable or negative one. Zero is accepted here, unlike the amount of an income.
TEST(PropertyFormTest, NameThenEstimateRequiredValidAndNotNegative) {
  const struct {
    PropertyFormFields fields;
    std::string_view errorKey;
  } cases[] = {
      {{" ", "", "", "", "", false}, "errors.nameRequired"},
      {{"Maison", " ", "", "", "", false}, "situation.wealth.estimateRequired"},
      {{"Maison", "abc", "", "", "", false}, "errors.invalidAmount"},
      {{"Maison", "-1", "", "", "", false}, "errors.invalidAmount"},
      {{"Maison", "0", "", "", "", false}, ""},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(checkPropertyForm(each.fields).errorKey, each.errorKey);
  }
}

TEST(PropertyChangesTest, ASecondPrimaryResidenceClearsTheFirstAndNoneRemovesLinks) {
  Changes changes;
  Situation situation = emptySituation();
  const Property house = newProperty(
      *checkPropertyForm({"Maison", "300000", "Commun", "loan", "", true}).values, changes.context);
  EXPECT_EQ(*house.creditAccountId, "loan");
  // Saving covers both adding and replacing: a property with an unknown id is appended, one with a
  // known id takes the place of the stored one.
  situation = saveProperty(situation, house);
  const Property flat = newProperty(
      *checkPropertyForm({"Appartement", "200000", "", "", "", true}).values, changes.context);
  situation = saveProperty(situation, flat);
  ASSERT_EQ(situation.properties.size(), 2u);
  // Both were submitted as primary residence. The one saved last keeps the flag, so at most one
  // property holds it after a save.
  EXPECT_FALSE(situation.properties[0]->primaryResidence);
  EXPECT_TRUE(situation.properties[1]->primaryResidence);
  // Editing with "Aucun" removes the link.
  const Property unlinked = editProperty(
      *situation.properties[0], *checkPropertyForm({"Maison", "300000", "", "", "", false}).values,
      changes.context);
  EXPECT_FALSE(unlinked.creditAccountId.has_value());
  EXPECT_EQ(unlinked.createdAt, house.createdAt);
  // The unlinked house has the id of a stored one, so saving replaces it. Had it been appended,
  // two properties would be left after the flat is deleted.
  situation = deleteProperty(saveProperty(situation, unlinked), flat.id);
  ASSERT_EQ(situation.properties.size(), 1u);
  EXPECT_EQ(situation.properties[0]->id, house.id);
}

}  // namespace
}  // namespace calepa
