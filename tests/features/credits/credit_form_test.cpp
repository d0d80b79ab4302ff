/*
 * Checks how the typed fields of a credit form become stored terms or an error key, and when an
 * installment can be shown while typing. Most cases start from one valid set of fields and change
 * a single one, so a failure points at that field. The full check and the live figure need
 * different fields: the check refuses a missing start date, the figure ignores it. Accepted terms
 * are also read back through CreditTerms, which ties the form's limits to those of the loan code.
 */
#include "features/credits/credit_form.h"

#include <gtest/gtest.h>

#include "features/credits/credit.h"
#include "features/credits/loan.h"

namespace calepa {
namespace {

// In order: contract number, amount, rate, installments, start date, insurance. The amount is 1
// 000 000 cents and the rate 3 500 thousandths of a percent.
const CreditFormFields kValid{"", "10 000,00", "3,5", "12", "2024-01-31", "5,00"};

// The pointer to member lets one helper replace any of the text fields. It edits a copy, so kValid
// stays the same for the next case.
CreditFormFields with(std::string CreditFormFields::*field, std::string text) {
  CreditFormFields fields = kValid;
  fields.*field = std::move(text);
  return fields;
}

TEST(CheckCreditForm, ChecksRunInOrderAndTheFirstFailureWins) {
  struct Case {
    CreditFormFields fields;
    // Empty when the form must pass.
    std::string_view errorKey;
  };
  // The last amount comes to 9 007 199 254 740 992 cents, or 2^53, one more than the largest
  // integer that a JSON number held as a double keeps unambiguous.
  const Case cases[] = {
      // Every field wrong: the amount is reported first, then each in turn.
      {{"", "abc", "x", "0", "", "-1"}, "errors.invalidAmount"},
      {{"", "0", "x", "0", "", "-1"}, "errors.amountPositive"},
      {{"", "-5", "x", "0", "", "-1"}, "errors.amountPositive"},
      {{"", "100", "x", "0", "", "-1"}, "errors.invalidRate"},
      {{"", "100", "3,5555", "0", "", "-1"}, "errors.invalidRate"},
      {{"", "100", "3", "0", "", "-1"}, "errors.invalidInstallments"},
      {{"", "100", "3", "1201", "", "-1"}, "errors.invalidInstallments"},
      {{"", "100", "3", "12", "", "-1"}, "errors.dateRequired"},
      {{"", "100", "3", "12", "2024-02-30", "-1"}, "errors.invalidDate"},
      {{"", "100", "3", "12", "30/02/2024", "-1"}, "errors.invalidDate"},
      {{"", "100", "3", "12", "2024-02-29", "-1"}, "errors.invalidAmount"},
      {{"", "100", "3", "12", "2024-02-29", ""}, "errors.invalidAmount"},
      {{"", "100", "3", "12", "2024-02-29", "0"}, ""},
      {with(&CreditFormFields::installments, "1"), ""},
      {with(&CreditFormFields::installments, "1200"), ""},
      {with(&CreditFormFields::annualRate, "0"), ""},
      {with(&CreditFormFields::amount, "90071992547409,92"), "errors.invalidAmount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.amount + " | " + c.fields.annualRate + " | " + c.fields.installments +
                 " | " + c.fields.startDate + " | " + c.fields.insurance);
    const CreditFormResult result = checkCreditForm(c.fields);
    EXPECT_EQ(result.errorKey, c.errorKey);
    ASSERT_EQ(result.ok(), c.errorKey.empty());
    // Whatever passes makes complete terms.
    if (result.ok()) {
      EXPECT_TRUE(isCompleteCredit(CreditTerms::fromJson(*result.terms)));
    }
  }
}

TEST(CheckCreditForm, AValidFormGivesTheStoredTerms) {
  const CreditFormResult plain = checkCreditForm(kValid);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(*plain.terms, Json(JsonObject{{"principal", Json(1000000)},
                                          {"annualRate", Json(3500)},
                                          {"installments", Json(12)},
                                          {"startDate", Json("2024-01-31")},
                                          {"insurance", Json(500)}}));
  // A start date typed in the French form is stored as a calendar date.
  const CreditFormResult typed = checkCreditForm(with(&CreditFormFields::startDate, "31012024"));
  ASSERT_TRUE(typed.ok());
  // The eight digits are read as day, month and year: 31, 01, 2024.
  EXPECT_EQ(typed.terms->find("startDate")->asString(), "2024-01-31");
  const CreditFormResult numbered =
      checkCreditForm(with(&CreditFormFields::contractNumber, " LA-7 "));
  ASSERT_TRUE(numbered.ok());
  // The spaces typed around the number are not stored.
  EXPECT_EQ(numbered.terms->find("contractNumber")->asString(), "LA-7");
}

TEST(TypedInstallment, ShowsOnlyWhileTheFourFiguresRead) {
  // The payment of 849,22 plus the insurance of 5,00 gives 854,22.
  EXPECT_EQ(typedInstallment(kValid), Cents{85422});
  // The start date plays no part.
  EXPECT_EQ(typedInstallment(with(&CreditFormFields::startDate, "")), Cents{85422});
  EXPECT_FALSE(typedInstallment(with(&CreditFormFields::amount, "")));
  EXPECT_FALSE(typedInstallment(with(&CreditFormFields::amount, "0")));
  EXPECT_FALSE(typedInstallment(with(&CreditFormFields::annualRate, "3,5,1")));
  EXPECT_FALSE(typedInstallment(with(&CreditFormFields::installments, "0")));
  EXPECT_FALSE(typedInstallment(with(&CreditFormFields::insurance, "-1")));
  // An empty insurance does not count as zero: the figure appears once a 0 is typed.
  EXPECT_FALSE(typedInstallment(with(&CreditFormFields::insurance, "")));
}

}  // namespace
}  // namespace calepa
