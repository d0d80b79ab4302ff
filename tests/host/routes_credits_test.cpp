/*
 * Covers the credit routes: two small text routes used while a form is being filled in, then the
 * screen and the calendar of a saved credit. The text routes answer 200 even when the input cannot
 * be read, and give a null text in that case. The last test saves a credit account through
 * saveAccount and follows its id through the screen and the calendar's rows.
 */
#include "host/routes_credits.h"

#include <gtest/gtest.h>

#include <string>

#include "route_test_support.h"

namespace calepa {
namespace {

class CreditRoutesTest : public testing::RouteTest {
 protected:
  // Turns a missing or null text into the word "null", so the tables below can hold the absence of
  // a result next to real texts.
  std::string text(const std::string& target) {
    const Answer answer = get(target);
    EXPECT_EQ(answer.status, 200) << target;
    const Json* value = answer.body.find("text");
    return value == nullptr || value->isNull() ? "null" : std::string(value->asString());
  }
};

TEST_F(CreditRoutesTest, TheInstallmentShowsOnlyForTermsThatGiveOne) {
  // The first case reads "10 000" and "3,5" as typed. The monthly rate is 3.5 % / 12, which gives
  // an installment of 849.22 over 12 months, and the insurance of 5 is added on top: 854.22. A
  // zero amount, zero installments, an unreadable rate or a missing one gives no text.
  const struct {
    const char* query;
    const char* text;
  } cases[] = {
      {"amount=10%20000&annualRate=3%2C5&installments=12&insurance=5", "854,22\u00A0€"},
      {"amount=0&annualRate=3%2C5&installments=12&insurance=5", "null"},
      {"amount=10000&annualRate=3%2C5&installments=0&insurance=", "null"},
      {"amount=10000&annualRate=trois&installments=12&insurance=", "null"},
      {"amount=10000&installments=12", "null"},
      {"", "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text(std::string("creditInstallment?") + c.query), c.text) << c.query;
  }
}

TEST_F(CreditRoutesTest, RateFieldsAreRewrittenWhenTheyRead) {
  // Comma and point are both read as the decimal mark, and a zero rate is valid. Four decimals are
  // too many: 3,5555 is refused and not rounded.
  const struct {
    const char* typed;
    const char* text;
  } cases[] = {
      {"3%2C5", "3,50"},    {"3.5", "3,50"},   {"0", "0,00"},
      {"3%2C5555", "null"}, {"trois", "null"}, {"", "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text(std::string("formatRateField?text=") + c.typed), c.text) << c.typed;
  }
}

TEST_F(CreditRoutesTest, TheScreenAndTheCalendarFollowTheCreditsTerms) {
  // The calendar is read before the save, to show that hasCredits comes from the account created
  // next.
  EXPECT_FALSE(view("creditCalendar").find("hasCredits")->asBool());
  // The terms travel as typed text in a nested object, beside the account's own fields.
  const Answer saved = command(
      "saveAccount", Json(JsonObject{{"name", Json("Prêt auto")},
                                     {"bankId", Json("lcl")},
                                     {"accountType", Json("credit")},
                                     {"initialBalance", Json("0")},
                                     {"credit", Json(JsonObject{{"contractNumber", Json("PA-1")},
                                                                {"amount", Json("12000")},
                                                                {"annualRate", Json("2")},
                                                                {"installments", Json("12")},
                                                                {"startDate", Json("2025-07-01")},
                                                                {"insurance", Json("0")}})}}));
  ASSERT_EQ(saved.status, 200) << writeJson(saved.body);
  ASSERT_TRUE(saved.body.find("ok")->asBool()) << writeJson(saved.body);
  const std::string id(saved.body.find("id")->asString());

  const Json screen = view("creditScreen?id=" + id);
  EXPECT_TRUE(screen.find("found")->asBool());
  EXPECT_TRUE(screen.find("complete")->asBool());
  EXPECT_EQ(screen.find("account")->find("id")->asString(), id);
  // An unknown id and a missing one are both answered as not found, with no error status.
  EXPECT_FALSE(view("creditScreen?id=nope").find("found")->asBool());
  EXPECT_FALSE(view("creditScreen").find("found")->asBool());

  const Json calendar = view("creditCalendar");
  EXPECT_TRUE(calendar.find("hasCredits")->asBool());
  ASSERT_EQ(calendar.find("rows")->asArray().size(), 1u);
  EXPECT_EQ(calendar.find("rows")->asArray()[0].find("id")->asString(), id);
  EXPECT_EQ(calendar.find("revision")->asNumber(), revision());
}

}  // namespace
}  // namespace calepa
