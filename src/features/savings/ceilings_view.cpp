/*
 * Turns a document's savings ceilings into the JSON of one settings card, with a row for each
 * savings product and a line on how fresh the amounts are. The overload taking the document only
 * picks the record, the stored one or the built-in one, and hands it to the other, which does the
 * formatting.
 */
#include "features/savings/ceilings_view.h"

#include <string>

#include "core/dates.h"
#include "core/money.h"
#include "core/texts.h"
#include "features/document/document.h"

namespace calepa {

Json ceilingsCardView(const SavingsCeilings& ceilings) {
  JsonArray products;
  for (SavingsProduct product : kSavingsProducts) {
    const std::optional<Cents> ceiling = ceilingFor(ceilings, product);
    products.emplace_back(JsonObject{
        {"key", Json(savingsProductKey(product))},
        {"label", Json(productLabel(product))},
        {"text", Json(ceiling ? formatAmountField(*ceiling) : std::string())},
    });
  }
  const std::string dateLine = ceilings.refreshedAt
                                   ? translate("settings.ceilingsRefreshed") + " " +
                                         formatShortDate(*ceilings.refreshedAt) + "."
                                   : translate("settings.ceilingsOrigin");
  return Json(JsonObject{
      {"title", Json(translate("settings.ceilingsTitle"))},
      {"lead", Json(translate("settings.ceilingsLead"))},
      {"products", Json(std::move(products))},
      {"dateLine", Json(dateLine)},
      {"refreshText", Json(translate("settings.ceilingsRefresh"))},
      {"failedText", Json(translate("settings.ceilingsFailed"))},
  });
}

Json ceilingsCardView(const AppData& document) {
  // The normalised record is a temporary; it lives until the inner call has built its Json, which
  // holds formatted texts.
  return ceilingsCardView(document.savingsCeilings ? *document.savingsCeilings
                                                   : normaliseCeilings(Json(JsonObject{})));
}

}  // namespace calepa
