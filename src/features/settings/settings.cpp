#include "features/settings/settings.h"

#include "features/document/document.h"

namespace calepa {

bool documentHasContent(const AppData& document) {
  // Every stored element counts, as the lists' lengths do; categories,
  // ceilings and the household situation are the program's defaults or the
  // user's context and are replaced without asking.
  return !document.accounts.empty() || !document.operations.empty() ||
         !document.recurringOperations.empty() || !document.budgets.empty();
}

}  // namespace calepa
