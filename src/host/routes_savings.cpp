// Views: savingsCeilings. Commands: refreshCeilings.

#include "host/routes_savings.h"

#include <iostream>
#include <optional>
#include <string>

#include "core/clock.h"
#include "features/document/document.h"
#include "features/savings/ceilings_page.h"
#include "features/savings/ceilings_view.h"
#include "features/savings/savings.h"
#include "host/ceilings_fetch.h"
#include "host/route_helpers.h"
#include "host/view_route.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

ViewRoute savingsCeilingsRoute() {
  return {.summary =
              "The settings card of the savings ceilings: each product's field text and "
              "the date of the values.",
          .params = {},
          .build = [](const ViewArgs&, const ViewScope& scope) {
            // Reads the values stored in the document and downloads nothing; only the refresh
            // command below fetches the page.
            return ceilingsCardView(*scope.snapshot().data);
          }};
}

// Ends the running refresh however the request ends.
class RefreshTurn {
 public:
  // Create it only after begin has returned true: the constructor does not begin anything, yet the
  // destructor always ends.
  explicit RefreshTurn(CeilingsRefresh& refresh) : refresh_(refresh) {}
  // A copy would call end a second time, possibly during a refresh begun by another request.
  RefreshTurn(const RefreshTurn&) = delete;
  RefreshTurn& operator=(const RefreshTurn&) = delete;
  ~RefreshTurn() { refresh_.end(); }

 private:
  CeilingsRefresh& refresh_;
};

// Downloads and reads the page, then stores the five ceilings as one command.
// A failure of any step stores nothing and answers refreshFailed.
Json refreshCeilingsCommand(const Json&, RouteContext& context) {
  // The refresh is optional in the context. Without it the command answers like a failed download.
  if (context.ceilingsRefresh == nullptr) {
    return failure("refreshFailed", "settings.ceilingsFailed");
  }
  // A refusal returns before a RefreshTurn exists, so this request does not end the refresh that
  // is already running.
  if (!context.ceilingsRefresh->begin()) {
    return failure("refreshRunning", "settings.ceilingsFailed");
  }
  // A named local lives until the function returns, so the turn covers the download, the reading
  // and the storing, and ends on each early return or exception as well.
  const RefreshTurn turn(*context.ceilingsRefresh);
  const CeilingsFetchResult page = context.ceilingsRefresh->fetch();
  // The cause goes to the error log, while the page receives only a code and a text key.
  if (!page.body) {
    std::cerr << "calepa : la page des plafonds n’a pas pu être lue : " << page.error << "\n";
    return failure("refreshFailed", "settings.ceilingsFailed");
  }
  // The parser gives either the full set or nothing, so a page that was only partly understood
  // cannot replace some ceilings and leave others old.
  const std::optional<RefreshedCeilings> ceilings = parseCeilingsPage(*page.body);
  if (!ceilings) {
    std::cerr << "calepa : la page des plafonds ne donne pas les cinq plafonds\n";
    return failure("refreshFailed", "settings.ceilingsFailed");
  }
  // The date stored with the values is the day of the refresh by the context's clock, not a date
  // taken from the page.
  return execute(context, ApplyRefreshedCeilingsCommand{*ceilings, todayDate(context.clock)});
}

}  // namespace

void addSavingsRoutes(RouteTable& table) {
  table.views.emplace("savingsCeilings", savingsCeilingsRoute());
  table.commands.emplace("refreshCeilings", refreshCeilingsCommand);
}

}  // namespace calepa
