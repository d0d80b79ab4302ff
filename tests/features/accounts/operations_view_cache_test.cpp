/*
 * Checks OperationsViewCache against operationsListView, which computes the same list without a
 * cache and so serves as the reference. The cache's answer must equal the reference whether it is
 * new, has seen an earlier version or has already answered the query with another count. Documents
 * are held by shared pointers to const data, so a change means a new document, not an edit in
 * place.
 */
#include "features/accounts/operations_view_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

constexpr std::string_view kToday = "2026-01-15";

// Filtered rows taken over from the version before equal rows read afresh,
// also when a change touches what the search reads.
TEST(OperationsViewCache, FilteredRowsFollowEachVersion) {
  std::vector<std::shared_ptr<const AppData>> versions = {
      std::make_shared<const AppData>(document(budgetedAccount(30000)))};
  // Copies the latest version, applies the change and appends the result. A change swaps in a new
  // record, because records are const and may be shared with the versions before.
  const auto next = [&](const std::function<void(AppData&)>& change) {
    AppData version = *versions.back();
    change(version);
    versions.push_back(std::make_shared<const AppData>(std::move(version)));
  };
  const auto record = [](Json json) {
    return std::make_shared<const Operation>(Operation::fromJson(std::move(json)));
  };
  // A label that starts to match, one that stops, a budget whose phrase
  // changes, a pointing that changes, a removal.
  next([&](AppData& d) {
    d.operations[2] = record(d.operations[2]->json.with("label", Json("Courses 300")));
  });
  next([&](AppData& d) {
    d.operations[2] = record(d.operations[2]->json.with("label", Json("Achat")));
  });
  next([](AppData& d) {
    d.budgets[0] = std::make_shared<const Budget>(
        Budget::fromJson(d.budgets[0]->json.with("amount", Json(45000))));
  });
  next([&](AppData& d) {
    d.operations[3] = record(d.operations[3]->json.with("checked", Json(true)));
  });
  next([](AppData& d) { d.operations.erase(d.operations.begin()); });

  // 300 is in the label set by the first change, 450 is the euros of the 45000 cents set by the
  // third, and achat differs from the label of the second only in case.
  for (const std::string search : {"300", "450", "achat"}) {
    for (CheckedFilter checked : {CheckedFilter::All, CheckedFilter::Unchecked}) {
      // One cache per search and filter, kept across the six versions in order, so each call after
      // the first can start from the rows of the version before. A new cache for each version
      // would never take that path.
      OperationsViewCache cache;
      const OperationsListQuery query{.accountId = "courant",
                                      .month = "2026-01",
                                      .filters = {.search = search, .checked = checked}};
      for (std::size_t v = 0; v < versions.size(); ++v) {
        SCOPED_TRACE(search + " version " + std::to_string(v));
        EXPECT_EQ(*cache.list(versions[v], query, kToday),
                  *operationsListView(*versions[v], query, kToday));
      }
    }
  }
}

TEST(OperationsViewCache, ReusesTheRowsOfTheSameDocumentAndFilters) {
  auto data = std::make_shared<const AppData>(mixedAccount());
  OperationsViewCache cache;
  const OperationsListQuery query{.accountId = "courant", .month = "2026-01", .count = 2};
  const Json first = *cache.list(data, query, kToday);
  EXPECT_EQ(first, *operationsListView(*data, query, kToday));
  EXPECT_EQ(cache.accountOperations(data, "courant"), cache.accountOperations(data, "courant"));

  OperationsListQuery more = query;
  // Only the count grows, from 2 to 50: what was read for the short list must not limit the longer
  // one.
  more.count = 50;
  EXPECT_EQ(*cache.list(data, more, kToday), *operationsListView(*data, more, kToday));

  // Another document, even with the same content, is read afresh.
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking", 0)};
  auto changed = std::make_shared<const AppData>(document(parts));
  EXPECT_EQ(cache.list(changed, query, kToday)->find("total")->asNumber(), 0);
  // An unknown account gives no value at all, unlike the account without operations above, which
  // gives a list with a total of 0.
  EXPECT_FALSE(cache.list(changed, {.accountId = "nope"}, kToday).has_value());
}

}  // namespace
}  // namespace calepa
