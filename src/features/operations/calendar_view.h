#pragma once

// The month calendar of an account's operations: each day's balance over all
// of the account's operations, and one pill per operation of the day that
// passes the filters.

#include <string>
#include <string_view>

#include "core/json.h"
#include "features/document/document.h"
#include "features/operations/operations_list.h"

namespace calepa {

struct CalendarQuery {
  std::string accountId = {};
  std::string month = {};  // YYYY-MM
  OperationFilters filters = {};
};

// The calendar's view model (the shape of OperationsCalendarView in
// ui/src/screens/account/api.ts): the weeks of monthGrid, Monday first, with
// null for the days of the neighbouring months. The search keeps the
// operations whose label, in lower case, contains the trimmed search in lower
// case; the other filters act as in the list; the day balances ignore them.
Json operationsCalendarView(const AppData& document, const AccountOperations& operations,
                            const CalendarQuery& query, std::string_view today);

}  // namespace calepa
