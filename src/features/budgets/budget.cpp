/*
 * Reads budgets and month additions from their stored JSON, handing readRecord a function that
 * fills the typed fields.
 */
#include "features/budgets/budget.h"

#include "features/document/record_fields.h"

namespace calepa {

Budget Budget::fromJson(Json json) {
  return readRecord<Budget>(std::move(json), [](Budget& budget, const FieldReader& field) {
    // The text fields are views that own nothing, so the text behind them must live as long as the
    // budget.
    budget.id = field.text("id");
    budget.accountId = field.text("accountId");
    budget.categoryId = field.text("categoryId");
    budget.amount = field.cents("amount");
    budget.active = field.isTrue("active");
    budget.createdAt = field.text("createdAt");
    budget.updatedAt = field.text("updatedAt");
  });
}

MonthAddition MonthAddition::fromJson(Json json) {
  return readRecord<MonthAddition>(std::move(json),
                                   [](MonthAddition& addition, const FieldReader& field) {
                                     // No id is read: account and month together say what the
                                     // record stands for.
                                     addition.accountId = field.text("accountId");
                                     addition.month = field.text("month");
                                     addition.addedAt = field.text("addedAt");
                                   });
}

}  // namespace calepa
