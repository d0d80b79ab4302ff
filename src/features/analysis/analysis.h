#pragma once

// The monthly analysis of a current account: where one month's receipts came
// from and where its expenses went, by category, with the ring chart's
// geometry, and the twelve-month history of one category.
//
// A category is named here by its id; the empty id stands for the group of
// operations without a category (a missing or empty `categoryId`).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/money.h"
#include "features/document/document.h"
#include "features/operations/operation.h"

namespace calepa {

class AccountOperations;

// The operations of the account dated in the month (YYYY-MM) that are not
// budget lines, in list order (compareOperations). Transfers, excluded and
// uncategorised operations and operations later than today all count.
std::vector<const Operation*> analysisOperations(const RecordList<Operation>& operations,
                                                 std::string_view accountId,
                                                 std::string_view month);

struct CategoryTotal {
  std::string categoryId;  // empty: the group without category
  Cents amount = Cents{0};
  friend bool operator==(const CategoryTotal&, const CategoryTotal&) = default;
};

// The sums of the operations of that type per category, in the order in which
// the categories first appear; groups whose sum is not above 0 are dropped.
std::vector<CategoryTotal> totalsByCategory(const std::vector<const Operation*>& operations,
                                            OperationType type);

// The category's name when the catalogue holds the id, else the id itself;
// "Sans catégorie" for the group without category.
std::string categoryDisplayName(const RecordList<Category>& categories,
                                std::string_view categoryId);

// The slices' colours, given in turn by position (the eleventh takes the first
// again).
inline constexpr std::array<std::string_view, 10> sliceColours = {
    "#0a66c2", "#0f7a4a", "#8f5a08", "#6b3fa0", "#b42318",
    "#0e7490", "#be185d", "#3f6212", "#1d4ed8", "#9a3412"};
std::string_view sliceColour(std::size_t position);

struct NamedTotal {
  std::string categoryId;
  std::string name;
  Cents amount = Cents{0};
};
// The legend's order: largest amount first, then the name in French collation,
// then the id.
void sortLegend(std::vector<NamedTotal>& totals);

// The `count` consecutive months that end with `month`, oldest first.
std::vector<std::string> monthsEnding(std::string_view month, int count);

// The sum of the analysis operations of the account and month that have the
// type and the category (the empty id: no category).
Cents categoryMonthTotal(const RecordList<Operation>& operations, std::string_view accountId,
                         std::string_view month, OperationType type, std::string_view categoryId);
// categoryMonthTotal for each of the months, in one pass over the operations.
std::vector<Cents> categoryMonthTotals(const RecordList<Operation>& operations,
                                       std::string_view accountId,
                                       const std::vector<std::string>& months, OperationType type,
                                       std::string_view categoryId);

// The share of the amount in the total, in percent with two decimals after a
// comma ("12,50 %"); "0,00 %" when the total is not above 0.
std::string shareText(Cents amount, Cents total);

// One slice of the ring, as SVG path data in a 200 by 200 box.
struct RingSlice {
  std::string path;
  bool fullRing = false;  // drawn with the even-odd rule, so that the centre stays empty
  friend bool operator==(const RingSlice&, const RingSlice&) = default;
};
// The slices of amounts above 0, clockwise from the top around (100, 100),
// between the radii 78 and 50; the last one closes the ring at exactly 2π.
std::vector<RingSlice> ringSlices(const std::vector<Cents>& amounts);

// The same, read from the account's operations already in list order (and
// split by month), which a change of the document rebuilds cheaply: what the
// host uses, held to the plain functions above by the tests.
std::vector<const Operation*> analysisOperations(const AccountOperations& operations,
                                                 std::string_view month);
std::vector<Cents> categoryMonthTotals(const AccountOperations& operations,
                                       const std::vector<std::string>& months, OperationType type,
                                       std::string_view categoryId);

// The two direction blocks of the month: receipts, then expenses. The shape of
// AnalysisView in ui/src/screens/account/analysis/api.ts, without the
// navigator's neighbour months and the revision.
Json analysisView(const AppData& document, std::string_view accountId, std::string_view month,
                  std::string_view currentMonth);
// The same from the account's sorted operations on this document.
Json analysisView(const AppData& document, const AccountOperations& operations,
                  std::string_view month, std::string_view currentMonth);

// What a category's detail shows: its twelve month totals ending with the
// analysed month, and the operations of the listed month.
struct CategoryDetailQuery {
  std::string accountId;
  std::string month;  // the analysed month
  OperationType type = OperationType::Expense;
  std::string categoryId;  // empty: the group without category
  std::string listedMonth;
};
// The shape of CategoryDetailView in ui/src/screens/account/analysis/api.ts.
Json categoryDetailView(const AppData& document, const CategoryDetailQuery& query,
                        std::string_view currentMonth);
// The same from the account's sorted operations on this document (the
// query's account is theirs).
Json categoryDetailView(const AppData& document, const AccountOperations& operations,
                        const CategoryDetailQuery& query, std::string_view currentMonth);

}  // namespace calepa
