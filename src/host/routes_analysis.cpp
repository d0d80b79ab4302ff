// Views: analysis, analysisDetail, categoriesCard.

#include "host/routes_analysis.h"

#include <memory>
#include <string>

#include "core/clock.h"
#include "core/dates.h"
#include "features/analysis/analysis.h"
#include "features/categories/categories_card.h"
#include "features/commands/command.h"
#include "features/document/document.h"
#include "host/http.h"
#include "host/route_helpers.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

// A month key YYYY-MM; `fallback` when the parameter is empty.
std::string monthParameter(std::string_view query, std::string_view name,
                           const std::string& fallback) {
  std::string month = queryParameter(query, name);
  if (month.empty()) return fallback;
  if (month.size() != 7 || !parseIsoDate(month + "-01")) {
    throw BadRequest(std::string(name) + " must be a month YYYY-MM");
  }
  return month;
}

// The account's ledger in the current version: its operations in list order,
// split by month, advanced after a change from those of the version before.
std::shared_ptr<const AccountOperations> accountOperations(const AppSnapshot& snapshot,
                                                           std::string_view query) {
  auto operations = snapshot.version->accountOperations(queryParameter(query, "id"));
  if (operations == nullptr) throw BadRequest("no account has this id");
  return operations;
}

Json analysis(std::string_view query, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  const auto operations = accountOperations(snapshot, query);
  const std::string current = currentMonth(context.clock);
  const std::string month = monthParameter(query, "month", current);
  return analysisView(*snapshot.data, *operations, month, current)
      .with("previousMonth", shiftMonth(month, -1))
      .with("nextMonth", shiftMonth(month, 1))
      .with("revision", revisionOf(snapshot.revision));
}

Json analysisDetail(std::string_view query, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  const auto operations = accountOperations(snapshot, query);
  const std::string current = currentMonth(context.clock);
  CategoryDetailQuery detail;
  detail.accountId = queryParameter(query, "id");
  detail.month = monthParameter(query, "month", current);
  const std::string direction = queryParameter(query, "direction");
  if (direction != "income" && direction != "expense") {
    throw BadRequest("direction must be \"income\" or \"expense\"");
  }
  detail.type = direction == "income" ? OperationType::Income : OperationType::Expense;
  detail.categoryId = queryParameter(query, "category");
  detail.listedMonth = monthParameter(query, "listed", detail.month);
  return categoryDetailView(*snapshot.data, *operations, detail, current)
      .with("revision", revisionOf(snapshot.revision));
}

Json categoriesCard(std::string_view, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  return categoriesCardView(*snapshot.data).with("revision", revisionOf(snapshot.revision));
}

}  // namespace

void addAnalysisRoutes(RouteTable& table) {
  table.views.emplace("analysis", analysis);
  table.views.emplace("analysisDetail", analysisDetail);
}

void addCategoryRoutes(RouteTable& table) { table.views.emplace("categoriesCard", categoriesCard); }

}  // namespace calepa
