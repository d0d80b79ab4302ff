/*
 * Follows one loan and two incomplete credits through the two views that show them: the card on
 * the accounts screen and the credit screen with its facts and schedule. The same document is
 * rebuilt for each call and only the day changes, so the tests show how capital due, progress and
 * past rows move with time. Expected amounts come from the loan's own terms, and incomplete
 * credits must fall back to a plain balance or to no schedule at all.
 */
#include "screens/credit/credit_screen_view.h"

#include <gtest/gtest.h>

#include "credit_views_fixture.h"
#include "screens/accounts/accounts_view.h"

namespace calepa {
namespace {

using namespace calepa::testing;

// 10 000 € at 3,5 % over 12 months from 2024-01-31, 5 € of insurance.
AppData loanDocument() {
  // The two other credits are incomplete in different ways: "vide" has terms with a principal of
  // 0, "sans" has no terms at all. Both must be treated alike.
  return document({.accounts = {loan("pret", "Prêt auto", Cents{1000000}, 3500, 12, "2024-01-31",
                                     Cents{500}, "LA-778"),
                                withMembers(account("vide", "Prêt vide", "credit"),
                                            {{"credit", Json(JsonObject{{"principal", Json(0)}})}}),
                                account("sans", "Sans terme", "credit", Cents{0})}});
}

// The result refers into the view, which must therefore stay alive; when no card matches, the test
// is marked as failed and continues with the static value.
const Json& cardOf(const Json& view, std::string_view id) {
  for (const Json& section : view.find("sections")->asArray()) {
    for (const Json& card : section.find("cards")->asArray()) {
      if (card.find("id")->asString() == id) return card;
    }
  }
  static const Json none;
  ADD_FAILURE() << "no card " << id;
  return none;
}

TEST(CreditCard, ShowsTheCapitalDueAndTheShareOfMonthsGoneBy) {
  struct Case {
    std::string_view today;
    std::string_view remaining;
    int percent;
  };
  // Capital falls on the installment's date, while progress counts calendar months. On 15 January
  // 2025 the last installment, due on the 31st, is still owed, yet 12 of 12 months have been
  // reached. In March 2024, 2 / 12 is 16,67 %, rounded to 17.
  const Case cases[] = {
      {"2024-01-15", "10 000,00 €", 0},  // before the start
      {"2024-03-31", "8 357,51 €", 17},  // on installment 2: 2 of 12 months
      {"2025-01-15", "846,75 €", 100},   // the end month: 0 months left
      {"2026-06-01", "0,00 €", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today);
    // The document is a temporary that ends with this statement, so the view has to hold its own
    // copies of the texts read below.
    const Json view = accountsView(loanDocument(), c.today, "");
    const Json& card = cardOf(view, "pret");
    EXPECT_EQ(card.find("figure")->find("kind")->asString(), "plain");
    EXPECT_EQ(card.find("figure")->find("text")->asString(), noBreak(c.remaining));
    EXPECT_EQ(card.find("progress")->find("percent")->asNumber(), c.percent);
    EXPECT_EQ(card.find("progress")->find("label")->asString(), std::to_string(c.percent) + " %");
    EXPECT_EQ(card.find("progress")->find("tone")->asString(), "credit");
  }
  // Incomplete terms, or none: the plain balance in balance style and no bar.
  const Json view = accountsView(loanDocument(), "2024-03-31", "");
  // The kind tells the two styles apart: "plain" for capital due, "balance" for the account's
  // ordinary balance.
  for (std::string_view id : {"vide", "sans"}) {
    EXPECT_EQ(cardOf(view, id).find("figure")->find("kind")->asString(), "balance");
    EXPECT_TRUE(cardOf(view, id).find("progress")->isNull());
  }
  EXPECT_EQ(view.find("sections")->asArray().back().find("heading")->asString(), "Crédits (3)");
  // The contract number is shown and searched.
  EXPECT_EQ(*cardOf(view, "pret").find("numbers"), Json(JsonArray{Json("n° LA-778")}));
  // Part of the number in lowercase is enough, and the one section left shows that the search
  // reached the contract number.
  EXPECT_EQ(accountsView(loanDocument(), "2024-03-31", "la-77").find("sections")->asArray().size(),
            1u);
}

TEST(CreditScreenView, ShowsTheFactsAndTheScheduleAtToday) {
  const Json view = creditScreenView(loanDocument(), "pret", "2024-03-31");
  EXPECT_TRUE(view.find("found")->asBool());
  EXPECT_EQ(view.find("account")->find("subtitle")->asString(), "LA-778 — LCL");
  // Stops the test here if the terms were judged incomplete, because the schedule would then be
  // null and the reads below would have nothing to work on.
  ASSERT_TRUE(view.find("complete")->asBool());

  std::vector<std::string> facts;
  for (const Json& fact : view.find("facts")->asArray()) {
    facts.emplace_back(std::string(fact.find("label")->asString()) + ": " +
                       std::string(fact.find("value")->asString()));
  }
  EXPECT_EQ(facts,
            (std::vector<std::string>{"Montant: " + noBreak("10 000,00 €"),
                                      "Taux d’intérêt: 3,50\u00A0%", "Date début: 31/01/2024",
                                      "Date fin: 31/01/2025", "Mensualités: 2 / 12 (17%)"}));
  EXPECT_EQ(view.find("progress")->find("percent")->asNumber(), 17);

  const Json& schedule = *view.find("schedule");
  const JsonArray& rows = schedule.find("rows")->asArray();
  // Twelve installments and one opening row, so the index of a row is the number of its
  // installment.
  ASSERT_EQ(rows.size(), 13u);
  // One month after 31 January is cut to the last day of February, the 29th in a leap year. The
  // next row is back on the 31st, so dates are counted from the start and not from the row before.
  EXPECT_EQ(rows[1].find("date")->asString(), "29/02/2024");
  // A month's interest is 10 000 € × 3,5 % / 12 = 29,17 €. With 820,05 € of capital and 5 € of
  // insurance, that makes the 854,22 € installment.
  EXPECT_EQ(rows[1].find("interest")->asString(), noBreak("29,17 €"));
  EXPECT_EQ(rows[1].find("amortization")->asString(), noBreak("820,05 €"));
  EXPECT_EQ(rows[1].find("remaining")->asString(), noBreak("9 179,95 €"));
  EXPECT_EQ(rows[1].find("total")->asString(), noBreak("854,22 €"));
  EXPECT_EQ(rows[12].find("remaining")->asString(), noBreak("0,00 €"));
  // Past means before today: the row dated today is not past yet.
  EXPECT_TRUE(rows[1].find("past")->asBool());
  EXPECT_FALSE(rows[2].find("past")->asBool());
  // The totals add up to 10 000,00 + 190,60 + 60,00 = 10 250,60 €. Twelve times the rounded
  // installment would give 10 250,64 €, so the total cannot be replaced by that product.
  const Json& totals = *schedule.find("totals");
  EXPECT_EQ(totals.find("interest")->asString(), noBreak("190,60 €"));
  EXPECT_EQ(totals.find("amortization")->asString(), noBreak("10 000,00 €"));
  EXPECT_EQ(totals.find("insurance")->asString(), noBreak("60,00 €"));
  EXPECT_EQ(totals.find("total")->asString(), noBreak("10 250,60 €"));

  // Before the start nothing is done; long after, everything.
  EXPECT_EQ(creditScreenView(loanDocument(), "pret", "2023-06-01")
                .find("facts")
                ->asArray()
                .back()
                .find("value")
                ->asString(),
            "0 / 12 (0%)");
  EXPECT_EQ(creditScreenView(loanDocument(), "pret", "2030-06-01")
                .find("facts")
                ->asArray()
                .back()
                .find("value")
                ->asString(),
            "12 / 12 (100%)");
}

TEST(CreditScreenView, IncompleteAndUnknownCreditsShowNoFigures) {
  // Both credits are found, which is not the same as complete: the screen can still name the
  // account, but there is no schedule. With no contract number the subtitle is the bank alone,
  // without a dash.
  for (std::string_view id : {"vide", "sans"}) {
    const Json view = creditScreenView(loanDocument(), id, "2024-03-31");
    EXPECT_TRUE(view.find("found")->asBool());
    EXPECT_FALSE(view.find("complete")->asBool());
    EXPECT_TRUE(view.find("schedule")->isNull());
    EXPECT_EQ(view.find("account")->find("subtitle")->asString(), "LCL");
  }
  // An unknown id still gives a view, with found set to false and a null account, where the
  // account dialog answers with null itself.
  const Json unknown = creditScreenView(loanDocument(), "nope", "2024-03-31");
  EXPECT_FALSE(unknown.find("found")->asBool());
  EXPECT_TRUE(unknown.find("account")->isNull());
}

}  // namespace
}  // namespace calepa
