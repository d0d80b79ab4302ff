/*
 * Checks how a view's query string becomes typed arguments, then checks the host's own table of
 * views. The decoding tests declare a few parameters, pass them with a query to decode, and get
 * either the arguments or the text of the refusal. A bad query is a BadRequest, which decode
 * catches; reading an argument under a wrong name or kind is a logic_error, which reaches the
 * test. The last test walks hostRoutes() for the rules the decoders depend on.
 */
#include "host/view_route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/month.h"
#include "route_test_support.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

// The decoders over a real store with one account, on 1 January 2026.
class ViewRouteTest : public testing::RouteTest {
 protected:
  void SetUp() override {
    RouteTest::SetUp();
    const Answer answer = command("saveAccount", Json(JsonObject{{"name", Json("Courant")},
                                                                 {"bankId", Json("lcl")},
                                                                 {"initialBalance", Json("0")}}));
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // account.
    ASSERT_EQ(answer.status, 200) << writeJson(answer.body);
    account = std::string(answer.body.find("id")->asString());
  }

  // The parameters decoded from the query, or the BadRequest's message.
  struct Decoded {
    // Empty exactly when the query was refused, so tests look here before they read a value.
    std::optional<ViewArgs> args;
    // Empty on success, which lets a table row compare it in both cases.
    std::string error;
  };
  // Only BadRequest is turned into a result; another exception leaves this function and fails the
  // test.
  Decoded decode(const std::vector<ViewParam>& params, const std::string& query) {
    RouteContext context{storage->appStore(), storage->localStore(), clock, nullptr};
    // The day is passed as text, not taken from the clock: it makes 2026-01 the month of a query
    // that names none.
    const ViewScope scope(context, "2026-01-01");
    try {
      return {decodeViewArgs(params, query, scope), ""};
    } catch (const BadRequest& error) {
      return {std::nullopt, error.what()};
    }
  }

  std::string account;
};

TEST_F(ViewRouteTest, ChoicesTakeTheirValuesTheirFallbackOrAreRefusedByName) {
  // The third argument is the fallback: an empty one allows no choice at all, a value stands in
  // for a missing parameter, and nullopt makes the parameter required.
  const ViewParam filter = param::choice("type", {"expense", "income"}, "", "");
  const ViewParam defaulted = param::choice("type", {"expense", "income"}, "expense", "");
  // Declared with income first, to show that the message lists the choices in their declared
  // order.
  const ViewParam required = param::choice("direction", {"income", "expense"}, std::nullopt, "");
  const struct {
    // A reference to one of the three parameters above, which must outlive the table.
    const ViewParam& param;
    const char* query;
    const char* value;  // "" with an error: refused
    const char* error;
  } cases[] = {
      {filter, "type=income", "income", ""},
      {filter, "", "", ""},
      {filter, "type=", "", ""},
      {filter, "type=Income", "", "type must be \"expense\", \"income\" or empty"},
      {defaulted, "", "expense", ""},
      {defaulted, "type=income", "income", ""},
      {defaulted, "type=transfer", "", "type must be \"expense\" or \"income\""},
      {required, "direction=expense", "expense", ""},
      {required, "", "", "direction must be \"income\" or \"expense\""},
      {required, "direction=both", "", "direction must be \"income\" or \"expense\""},
  };
  for (const auto& c : cases) {
    const Decoded decoded = decode({c.param}, c.query);
    // The message is compared for each row, so a query wrongly accepted or wrongly refused fails
    // here even though the value is read only on success. "Income" is refused because case counts.
    EXPECT_EQ(decoded.error, c.error) << c.query;
    if (decoded.args) {
      EXPECT_EQ(decoded.args->text(c.param.name), c.value) << c.query;
    }
  }
}

TEST_F(ViewRouteTest, MonthsAreReadOnceWithTheirDefaults) {
  // listed falls back on the decoded month, not on today: month=2025-03 alone gives 2025-03 for
  // both, and an empty query gives 2026-01 for both. monthFilter has no fallback and stays empty.
  const std::vector<ViewParam> params = {param::month("month", ""),
                                         param::monthOr("listed", "month", ""),
                                         param::optionalMonth("monthFilter", "")};
  const struct {
    const char* query;
    const char* month;
    const char* listed;
    const char* filter;  // "": none
    const char* error;
  } cases[] = {
      {"", "2026-01", "2026-01", "", ""},
      {"month=2025-03", "2025-03", "2025-03", "", ""},
      {"month=2025-03&listed=2024-12&monthFilter=2025-02", "2025-03", "2024-12", "2025-02", ""},
      {"listed=2024-12", "2026-01", "2024-12", "", ""},
      {"month=2025-13", "", "", "", "month must be a month YYYY-MM"},
      {"month=2025-3", "", "", "", "month must be a month YYYY-MM"},
      {"month=2025-03-01", "", "", "", "month must be a month YYYY-MM"},
      {"listed=mars", "", "", "", "listed must be a month YYYY-MM"},
      {"monthFilter=2025", "", "", "", "monthFilter must be a month YYYY-MM"},
  };
  for (const auto& c : cases) {
    const Decoded decoded = decode(params, c.query);
    EXPECT_EQ(decoded.error, c.error) << c.query;
    if (!decoded.args) continue;
    EXPECT_EQ(decoded.args->month("month").key(), c.month) << c.query;
    EXPECT_EQ(decoded.args->month("listed").key(), c.listed) << c.query;
    const std::optional<Month> filter = decoded.args->optionalMonth("monthFilter");
    EXPECT_EQ(filter ? filter->key() : "", c.filter) << c.query;
  }
}

TEST_F(ViewRouteTest, CountsAndAccountsAreChecked) {
  // Whole numbers are never refused: zero and negative ones give the default of 50, and one too
  // large for size_t gives its maximum. Other text is refused, including "+5", which is what %2B5
  // decodes to.
  const std::vector<ViewParam> counted = {param::count("n", 50, "")};
  const struct {
    const char* query;
    std::size_t count;
    const char* error;
  } counts[] = {
      {"", 50, ""},
      {"n=1", 1, ""},
      {"n=0", 50, ""},
      {"n=-3", 50, ""},
      {"n=120", 120, ""},
      {"n=99999999999999999999", std::numeric_limits<std::size_t>::max(), ""},
      {"n=-99999999999999999999", 50, ""},
      {"n=ten", 0, "n must be a whole number"},
      {"n=5x", 0, "n must be a whole number"},
      {"n=%2B5", 0, "n must be a whole number"},
  };
  for (const auto& c : counts) {
    const Decoded decoded = decode(counted, c.query);
    EXPECT_EQ(decoded.error, c.error) << c.query;
    if (decoded.args) {
      EXPECT_EQ(decoded.args->count("n"), c.count) << c.query;
    }
  }

  // The parameters are read in order: the first that does not read is the answer.
  const std::vector<ViewParam> listed = {param::account("id", ""), param::month("month", "")};
  EXPECT_EQ(decode(listed, "id=" + account).error, "");
  // Both values are wrong, and only the account's message comes back.
  EXPECT_EQ(decode(listed, "id=nope&month=bad").error, "no account has this id");
  // A missing id gets the same answer as an unknown one: an account has no default.
  EXPECT_EQ(decode(listed, "month=2026-01").error, "no account has this id");
  EXPECT_EQ(decode(listed, "id=" + account + "&month=bad").error, "month must be a month YYYY-MM");
}

TEST_F(ViewRouteTest, AParameterTheRouteDoesNotDeclareIsAFaultOfTheRoute) {
  const Decoded decoded = decode({param::text("q", ""), param::month("month", "")}, "q=x");
  ASSERT_TRUE(decoded.args);
  EXPECT_EQ(decoded.args->text("q"), "x");
  EXPECT_THROW(decoded.args->text("other"), std::logic_error);
  // q is declared, but as text: the kind has to match as well as the name.
  EXPECT_THROW(decoded.args->month("q"), std::logic_error);
  EXPECT_THROW(decoded.args->count("month"), std::logic_error);
  const Decoded optional = decode({param::optionalMonth("monthFilter", "")}, "");
  // An optional month may be empty, so it cannot be read through month(), which has to return one.
  EXPECT_THROW(optional.args->month("monthFilter"), std::logic_error);
}

// Every entry of the host's table is one the router can decode and the
// contract can describe: unique parameter names, a month's default declared
// before it, a navigator on a month that always has one.
TEST_F(ViewRouteTest, EveryViewOfTheTableIsWellFormed) {
  const RouteTable routes = hostRoutes();
  for (const auto& entry : routes.views) {
    const std::string& name = entry.first;
    const ViewRoute& route = entry.second;
    EXPECT_FALSE(route.summary.empty()) << name;
    EXPECT_TRUE(route.build) << name;
    // Names of the parameters before the current one, in declared order.
    std::vector<std::string> seen;
    for (const ViewParam& param : route.params) {
      EXPECT_EQ(std::count(seen.begin(), seen.end(), param.name), 0) << name << " " << param.name;
      EXPECT_FALSE(param.description.empty()) << name << " " << param.name;
      // A month that copies another is decoded after it. For example, listed may follow month, but
      // not come before it.
      if (param.kind == ViewParamKind::Month && param.monthDefault == MonthDefault::SameAs) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), param.sameAs), 1) << name;
      }
      if (param.kind == ViewParamKind::Choice) {
        EXPECT_FALSE(param.choices.empty()) << name;
      }
      // Added after the checks, so a parameter that names itself as its default is caught.
      seen.push_back(param.name);
    }
    if (!route.navigatorMonth.empty()) {
      const auto month =
          std::find_if(route.params.begin(), route.params.end(),
                       [&](const ViewParam& p) { return p.name == route.navigatorMonth; });
      // Stops the test before the end iterator would be dereferenced below.
      ASSERT_NE(month, route.params.end()) << name;
      EXPECT_EQ(month->kind, ViewParamKind::Month) << name;
      // A default of the current month means the navigator has a month to start from even when the
      // query is empty.
      EXPECT_EQ(month->monthDefault, MonthDefault::Current) << name;
    }
  }
}

}  // namespace
}  // namespace calepa
