#pragma once

// The account screen's views of an account's operations, kept between
// requests: the account's sorted operations and the rows of the last list
// query, each for the document version it was made on. The list shows the
// budget lines as the budgets feature describes them (budgetLineView()).

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "features/document/document.h"
#include "features/operations/operations_list.h"

namespace calepa {

// The list's view model with the budget lines of the document, without a
// cache; nothing when no account has the id.
std::optional<Json> operationsListView(const AppData& document, const OperationsListQuery& query,
                                       std::string_view today);

// The sorted operations of the accounts asked about, and the rows of the last
// query. The rows are kept for one document; the sorted operations of an
// account are rebuilt from those of the last document they were asked on, so
// that a change of one record costs little more than reading the list of
// records. Safe to call from several threads.
class OperationsViewCache {
 public:
  // The account's sorted operations on that document; nullptr when no account
  // has the id.
  std::shared_ptr<const AccountOperations> accountOperations(
      const std::shared_ptr<const AppData>& document, std::string_view accountId);
  // The list's view model, as operationsListView gives it; nothing when no
  // account has the id.
  std::optional<Json> list(const std::shared_ptr<const AppData>& document,
                           const OperationsListQuery& query, std::string_view today);

 private:
  struct Built {
    std::shared_ptr<const AppData> document;  // kept alive for the next build
    std::shared_ptr<const AccountOperations> operations;
  };
  struct Rows {
    std::shared_ptr<const AppData> document;
    std::shared_ptr<const AccountOperations> operations;
    OperationsListQuery query;  // without count and shown month
    std::shared_ptr<const ListRows> rows;
  };

  std::mutex mutex_;
  std::vector<Built> accounts_;  // one per account id asked about
  std::optional<Rows> rows_;
};

}  // namespace calepa
