// Views: analysis, analysisDetail, categoriesCard.

#include "host/routes_analysis.h"

#include <memory>
#include <string>

#include "features/analysis/analysis.h"
#include "features/categories/categories_card.h"
#include "features/commands/command.h"
#include "features/document/document.h"
#include "host/route_helpers.h"
#include "host/view_route.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

// The account's ledger in the current version: its operations in list order,
// split by month, advanced after a change from those of the version before.
std::shared_ptr<const AccountOperations> accountOperations(const ViewScope& scope,
                                                           std::string_view id) {
  // The result is a shared pointer, so a caller that keeps it in a local also keeps the ledger
  // alive while its view is built.
  auto operations = scope.snapshot().version->accountOperations(id);
  // Null means that the version has no such account. Refusing it here lets both analysis views
  // dereference the result without a check of their own.
  if (operations == nullptr) throw BadRequest("no account has this id");
  return operations;
}

ViewRoute analysisRoute() {
  return {
      .summary =
          "The month's receipts and expenses of the account by category, with their "
          "rings.",
      .params = {param::account("id", "the account"), param::month("month", "the analysed month")},
      .build =
          [](const ViewArgs& args, const ViewScope& scope) {
            // The ledger stays in a local because the view receives a plain reference to it.
            const auto operations = accountOperations(scope, args.text("id"));
            // Two months go in: the one being analysed, from the request, and the current one,
            // from the scope. They differ as soon as the user looks at another month.
            return analysisView(*scope.snapshot().data, *operations, args.month("month").key(),
                                scope.currentMonth().key());
          },
      .navigatorMonth = "month"};
}

// The query carries two months that may differ: the twelve-month span ends with the analysed one,
// while the operations come from the listed one. With March 2024 analysed, the span starts in
// April 2023.
ViewRoute analysisDetailRoute() {
  return {
      .summary =
          "One category over the twelve months ending with the analysed month, and "
          "the operations of the listed month.",
      .params = {param::account("id", "the account"), param::month("month", "the analysed month"),
                 param::choice("direction", {"income", "expense"}, std::nullopt,
                               "the incomes' or the expenses' category"),
                 param::id("category", "the category; empty: the group without category"),
                 param::monthOr("listed", "month", "the month whose operations are listed")},
      .build = [](const ViewArgs& args, const ViewScope& scope) {
        const auto operations = accountOperations(scope, args.text("id"));
        // The account id is needed in the query even though the ledger was already fetched with
        // it, since the view receives both.
        CategoryDetailQuery detail;
        detail.accountId = args.text("id");
        detail.month = args.month("month").key();
        // The result is dereferenced without a check, so each word declared for direction must be
        // one that parseOperationType knows. A new choice has to be added to both.
        detail.type = *parseOperationType(args.text("direction"));
        // An empty id is passed on unchanged, as it stands for the group without category and is
        // not a missing argument.
        detail.categoryId = args.text("category");
        detail.listedMonth = args.month("listed").key();
        return categoryDetailView(*scope.snapshot().data, *operations, detail,
                                  scope.currentMonth().key());
      }};
}

ViewRoute categoriesCardRoute() {
  return {.summary =
              "The categories card: every header with its categories, and the headers "
              "the form offers.",
          .params = {},
          .build = [](const ViewArgs&, const ViewScope& scope) {
            // The card needs only the document's data: no account, month or day changes it.
            return categoriesCardView(*scope.snapshot().data);
          }};
}

}  // namespace

void addAnalysisRoutes(RouteTable& table) {
  table.views.emplace("analysis", analysisRoute());
  table.views.emplace("analysisDetail", analysisDetailRoute());
}

// Separate from addAnalysisRoutes, so the categories card can be registered without the analysis
// views.
void addCategoryRoutes(RouteTable& table) {
  table.views.emplace("categoriesCard", categoriesCardRoute());
}

}  // namespace calepa
