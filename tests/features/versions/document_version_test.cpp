#include "features/versions/document_version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

constexpr std::string_view kToday = "2026-01-15";

// Filtered rows taken over from the version before equal rows read afresh,
// also when a change touches what the search reads.
TEST(DocumentVersion, FilteredRowsFollowEachVersion) {
  std::vector<std::shared_ptr<const AppData>> versions = {
      std::make_shared<const AppData>(document(budgetedAccount(Cents{30000})))};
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

  for (const std::string search : {"300", "450", "achat"}) {
    for (CheckedFilter checked : {CheckedFilter::All, CheckedFilter::Unchecked}) {
      const OperationsListQuery query{.accountId = "courant",
                                      .month = "2026-01",
                                      .filters = {.search = search, .checked = checked}};
      auto version = std::make_unique<DocumentVersion>(versions[0], 1);
      for (std::size_t v = 0; v < versions.size(); ++v) {
        SCOPED_TRACE(search + " version " + std::to_string(v));
        if (v > 0) version = std::make_unique<DocumentVersion>(versions[v], v + 1, *version);
        EXPECT_EQ(*version->operationsList(query, kToday),
                  *operationsListView(*versions[v], query, kToday));
      }
    }
  }
}

TEST(DocumentVersion, ReusesWhatItBuiltForItsDocument) {
  auto data = std::make_shared<const AppData>(mixedAccount());
  DocumentVersion version(data, 1);
  const OperationsListQuery query{.accountId = "courant", .month = "2026-01", .count = 2};
  const Json first = *version.operationsList(query, kToday);
  EXPECT_EQ(first, *operationsListView(*data, query, kToday));
  EXPECT_EQ(version.accountOperations("courant"), version.accountOperations("courant"));
  EXPECT_EQ(version.suggestions(), version.suggestions());

  OperationsListQuery more = query;
  more.count = 50;
  EXPECT_EQ(*version.operationsList(more, kToday), *operationsListView(*data, more, kToday));

  // Another document, even with the same content, is read afresh.
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking", Cents{0})};
  DocumentVersion changed(std::make_shared<const AppData>(document(parts)), 2, version);
  EXPECT_EQ(changed.operationsList(query, kToday)->find("total")->asNumber(), 0);
  EXPECT_FALSE(changed.operationsList({.accountId = "nope"}, kToday).has_value());
  EXPECT_EQ(changed.accountOperations("nope"), nullptr);
}

// Every index carried from version to version answers as one built afresh on
// the same document: the ledgers (order and balances), the suggestions and
// the budget-line index (which reconciles as the full scan does).
TEST(DocumentVersion, CarriedIndexesEqualFreshOnes) {
  Changes changes;
  std::vector<std::shared_ptr<const AppData>> documents = {
      std::make_shared<const AppData>(document(budgetedAccount(Cents{30000})))};
  const auto next = [&](const std::function<void(AppData&)>& change) {
    AppData version = *documents.back();
    change(version);
    documents.push_back(std::make_shared<const AppData>(std::move(version)));
  };
  const auto record = [](Json json) {
    return std::make_shared<const Operation>(Operation::fromJson(std::move(json)));
  };
  next([&](AppData& d) {
    d.operations.push_back(record(d.operations[1]
                                      ->json.with("id", Json("new"))
                                      .with("amount", Json(12345))
                                      .with("label", Json("Courses du soir"))));
  });
  next([&](AppData& d) { d.operations.erase(d.operations.begin() + 1); });
  next([&](AppData& d) {
    d.operations[0] = record(d.operations[0]->json.with("date", Json("2025-12-31")));
  });
  next([&](AppData& d) { std::reverse(d.operations.begin(), d.operations.end()); });
  next([&](AppData& d) { d.operations.clear(); });

  auto version = std::make_unique<DocumentVersion>(documents[0], 1);
  for (std::size_t v = 0; v < documents.size(); ++v) {
    SCOPED_TRACE("version " + std::to_string(v));
    if (v > 0) version = std::make_unique<DocumentVersion>(documents[v], v + 1, *version);
    // Every other version skips the reads, so that some indexes are advanced
    // over two changes at once.
    if (v % 2 == 1 && v + 1 < documents.size()) continue;
    const AppData& data = *documents[v];
    const AccountOperations fresh(data, data.accounts[0]);
    const auto carried = version->accountOperations(data.accounts[0]->id);
    EXPECT_EQ(carried->sorted(), fresh.sorted());
    EXPECT_EQ(carried->balances(), fresh.balances());
    EXPECT_EQ(version->suggestions()->labels("cou"),
              SuggestionIndex(data.operations).labels("cou"));
    const AppData expected = reconcileBudgetLines(data, changes.context);
    const AppData reconciled = version->budgetLines().reconcile(data, changes.context);
    ASSERT_EQ(reconciled.operations.size(), expected.operations.size());
    for (std::size_t i = 0; i < expected.operations.size(); ++i) {
      EXPECT_EQ(reconciled.operations[i]->json, expected.operations[i]->json);
    }
    version->rewindBudgetLines();
  }
}

// The records a version finds by id are those a scan of its document finds
// (the first record with the id), through random changes of the lists, with
// ids that repeat and elements that are not records.
TEST(DocumentVersion, FindsByIdWhatAScanFinds) {
  const auto scan = [](const auto& list, std::string_view id) {
    for (const auto& each : list) {
      if (each->isRecord() && each->id == id) return each.get();
    }
    return static_cast<decltype(list[0].get())>(nullptr);
  };
  std::mt19937 random(7);
  const auto pick = [&](std::size_t bound) { return bound == 0 ? 0 : random() % bound; };
  // Ids from a small pool, so that some repeat; every ninth element is a number.
  const auto id = [&] { return "r" + std::to_string(pick(40)); };
  const auto accountRecord = [&](int n) {
    return std::make_shared<const Account>(Account::fromJson(
        n % 9 == 4 ? Json(n) : account(id(), "Compte " + std::to_string(n), "checking")));
  };
  const auto operationRecord = [&](int n) {
    return std::make_shared<const Operation>(Operation::fromJson(
        n % 9 == 4 ? Json(n) : operation(id(), "r1", "2026-01-02", "expense", Cents{n + 1})));
  };
  const auto budgetRecord = [&](int n) {
    return std::make_shared<const Budget>(
        Budget::fromJson(n % 9 == 4 ? Json(n) : budget(id(), "r1", "food", Cents{n + 1})));
  };
  const auto edit = [&](auto& list, const auto& make, int n) {
    const std::size_t size = list.size();
    switch (pick(4)) {
      case 0:
        list.push_back(make(n));
        break;
      case 1:
        if (size > 0) list.set(pick(size), make(n));
        break;
      case 2:
        if (size > 0) list.erase(pick(size));
        break;
      default:
        list.insert(pick(size + 1), make(n));
    }
  };

  auto version = std::make_unique<DocumentVersion>(std::make_shared<const AppData>(), 1);
  for (int step = 0; step < 600; ++step) {
    AppData next = version->document();
    for (int n = 0; n < 3; ++n) {
      edit(next.accounts, accountRecord, step * 3 + n);
      edit(next.operations, operationRecord, step * 3 + n);
      edit(next.budgets, budgetRecord, step * 3 + n);
    }
    version = std::make_unique<DocumentVersion>(std::make_shared<const AppData>(std::move(next)),
                                                step + 2, *version);
    // Every third version looks nothing up, so that some indexes follow
    // several changes at once.
    if (step % 3 == 1) continue;
    const AppData& data = version->document();
    for (int k = 0; k < 42; ++k) {
      const std::string wanted = "r" + std::to_string(k);
      SCOPED_TRACE("step " + std::to_string(step) + ", id " + wanted);
      EXPECT_EQ(version->account(wanted).get(), scan(data.accounts, wanted));
      EXPECT_EQ(version->operation(wanted), scan(data.operations, wanted));
      EXPECT_EQ(version->find(&AppData::budgets, wanted), scan(data.budgets, wanted));
    }
  }
}

}  // namespace
}  // namespace calepa
