/*
 * Checks the ceilings of the savings products: the built-in values, what a typed text does to
 * them, and a refresh that fails. setCeiling() writes and fieldText() reads the field back from
 * the card, so the tests compare the text a user would see. Requests that must change nothing are
 * also checked against the store's revision.
 */
#include "host/routes_savings.h"

#include <gtest/gtest.h>

#include <string>

#include "route_test_support.h"

namespace calepa {
namespace {

class SavingsRoutesTest : public testing::RouteTest {
 protected:
  Answer setCeiling(const std::string& product, const std::string& text) {
    return command("setCeiling",
                   Json(JsonObject{{"product", Json(product)}, {"text", Json(text)}}));
  }
  // The card's field text of the product.
  std::string fieldText(const std::string& key) {
    const Json card = view("savingsCeilings");
    for (const Json& product : card.find("products")->asArray()) {
      if (product.find("key")->asString() == key)
        return std::string(product.find("text")->asString());
    }
    // Tells a product absent from the card from one whose field is empty, as an empty text is a
    // valid state.
    return "missing";
  }
};

TEST_F(SavingsRoutesTest, ANewDocumentShowsTheBuiltInCeilings) {
  const Json card = view("savingsCeilings");
  ASSERT_EQ(card.find("products")->asArray().size(), 8u);
  // The thousands are separated by a no-break space, so a plain space in the expected text would
  // not match.
  EXPECT_EQ(fieldText("livretA"), "22\u00A0950,00");
  EXPECT_EQ(fieldText("autre"), "");
  EXPECT_EQ(card.find("revision")->asNumber(), revision());
}

TEST_F(SavingsRoutesTest, ACeilingIsKeptAsTypedOnlyWhenItReads) {
  ASSERT_TRUE(setCeiling("autre", "1 500").body.find("ok")->asBool());
  EXPECT_EQ(fieldText("autre"), "1\u00A0500,00");

  // The 1 500 stored above must survive these four. Text that cannot be used as a ceiling gives
  // 200 with changed false, while an unknown product gives 400.
  const struct {
    const char* product;
    const char* text;
    int status;
  } unchanged[] = {
      {"autre", "mille", 200},  // not an amount: the stored ceiling stays
      {"autre", "-5", 200},     // not above 0
      {"livretB", "100", 400},  // no such product
      {"", "100", 400},
  };
  for (const auto& c : unchanged) {
    const std::uint64_t before = revision();
    const Answer answer = setCeiling(c.product, c.text);
    EXPECT_EQ(answer.status, c.status) << c.product << " " << c.text;
    if (c.status == 200) {
      EXPECT_FALSE(answer.body.find("changed")->asBool()) << c.text;
    }
    EXPECT_EQ(revision(), before) << c.product << " " << c.text;
  }
  EXPECT_EQ(fieldText("autre"), "1\u00A0500,00");

  // Empty removes a ceiling of a product without a regulated one, and keeps a regulated one.
  ASSERT_TRUE(setCeiling("autre", "").body.find("ok")->asBool());
  EXPECT_EQ(fieldText("autre"), "");
  // The same empty text that has just cleared the other product leaves this one at its built-in
  // value.
  setCeiling("livretA", "");
  EXPECT_EQ(fieldText("livretA"), "22\u00A0950,00");
}

TEST_F(SavingsRoutesTest, ARefreshWithoutItsFetchStoresNothing) {
  const std::uint64_t before = revision();
  // A refresh that fails is still answered with 200; the code carries the failure, and the
  // ceilings' document is not touched.
  const Answer answer = command("refreshCeilings", Json(JsonObject{}));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body.find("code")->asString(), "refreshFailed");
  EXPECT_EQ(revision(), before);
}

}  // namespace
}  // namespace calepa
