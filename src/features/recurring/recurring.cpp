/*
 * Turns the recurring dialog's typed fields into checked values, builds or changes JSON records
 * from them, and puts those records into a document. A save runs checkRecurringForm first, then
 * createRecurringOperation or editRecurringOperation with its values, then
 * upsertRecurringOperation. The builders check nothing themselves, so they rely on the form having
 * passed. Each write goes to the JSON, and fromJson then rereads it, which keeps the typed fields
 * in step with what is stored. Nothing is changed in place: records and documents come in as const
 * and new ones are returned.
 */
#include "features/recurring/recurring.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <utility>

#include "core/collation.h"
#include "features/accounts/account.h"
#include "features/categories/catalogue.h"
#include "features/document/record_fields.h"
#include "features/document/record_list_ops.h"

namespace calepa {
namespace {

// The day as typed: a decimal number that is a whole number from 1 to 31.
std::optional<std::int64_t> dayOfMonthText(std::string_view typed) {
  const std::string_view text = trimText(typed);
  if (text.empty()) return std::nullopt;
  double value = 0;
  // The whole text must be consumed: "12x" parses as 12 but stops at the x, so it is refused.
  // Reading a double rather than an integer lets "1.0" through, and "1e1" as 10.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // The range test is negated as a whole so that "nan", which from_chars accepts, fails it:
  // comparisons with NaN are false. It also bounds the value before the cast below.
  if (!(value >= 1 && value <= 31) || std::floor(value) != value) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

const Category* findCategory(const AppData& document, std::string_view id) {
  return document.categories.findRecord(id);
}

// Another account of the document that takes operations.
bool eligibleDestination(const AppData& document, std::string_view accountId,
                         std::string_view destinationId) {
  // The account itself may well take operations, so it has to be ruled out before the search.
  if (destinationId == accountId) return false;
  return std::any_of(document.accounts.begin(), document.accounts.end(), [&](const auto& account) {
    return account->isRecord() && account->id == destinationId && acceptsOperations(*account);
  });
}

// Every member written on an edit passes through here, so one that the stored record lacked, such
// as a first categoryId, is added with the same order list as the others.
Json setMember(const Json& record, std::string_view name, Json value) {
  return withMemberInOrder(record, name, std::move(value), kRecurringMemberOrder);
}

Json withoutMember(const Json& record, std::string_view name) { return record.without(name); }

}  // namespace

// The text fields are views, not copies, so they must not be used once the JSON text they point
// into is gone.
RecurringOperation RecurringOperation::fromJson(Json json) {
  return readRecord<RecurringOperation>(
      std::move(json), [](RecurringOperation& item, const FieldReader& field) {
        item.id = field.text("id");
        item.accountId = field.text("accountId");
        item.label = field.text("label");
        item.categoryId = field.optionalText("categoryId");
        item.destinationAccountId = field.optionalText("destinationAccountId");
        // Any text other than exactly "income" reads as an expense, the same rule the form applies
        // to its own type field.
        item.type = field.text("type") == "income" ? OperationType::Income : OperationType::Expense;
        item.amount = field.cents("amount");
        item.dayOfMonth = field.wholeNumber("dayOfMonth").value_or(0);
        item.active = field.isTrue("active");
        item.createdAt = field.text("createdAt");
        item.updatedAt = field.text("updatedAt");
      });
}

// Days are compared as stored, so an unreadable day, held as 0, sorts before day 1. The id settles
// equal days and labels, so two records with different ids never tie and the order doesn't depend
// on where they stood.
bool compareRecurringOperations(const RecurringOperation& a, const RecurringOperation& b) {
  if (a.dayOfMonth != b.dayOfMonth) return a.dayOfMonth < b.dayOfMonth;
  const int labels = compareFrench(a.label, b.label);
  if (labels != 0) return labels < 0;
  return a.id < b.id;
}

RecurringFormResult checkRecurringForm(const AppData& document, std::string_view accountId,
                                       const RecurringFormFields& fields,
                                       std::optional<std::string_view> editedCategoryId) {
  RecurringFormResult result;
  const std::string label = trimmedText(fields.label);
  if (label.empty()) {
    result.errorKey = "errors.nameRequired";
    return result;
  }
  const std::optional<std::int64_t> day = dayOfMonthText(fields.day);
  if (!day) {
    result.errorKey = "budgets.dayInvalid";
    return result;
  }
  const std::optional<Cents> amount = parseTypedAmount(fields.amount);
  if (!amount) {
    result.errorKey = "errors.invalidAmount";
    return result;
  }
  // "0" gets this far because it can be read as an amount; it needs a different message from text
  // that can't.
  if (*amount <= Cents{0}) {
    result.errorKey = "errors.amountPositive";
    return result;
  }
  RecurringFormValues values;
  values.label = label;
  values.type = fields.type == "income" ? OperationType::Income : OperationType::Expense;
  values.amount = *amount;
  values.dayOfMonth = *day;
  // A category that isn't offered is dropped without an error, and the form still succeeds with
  // none. The type must already be set, since the fit is judged against it. With no
  // editedCategoryId, the comparison is false and only active categories pass.
  if (!fields.categoryId.empty()) {
    const Category* category = findCategory(document, fields.categoryId);
    const bool offered = category != nullptr &&
                         categoryFitsType(*category, operationTypeName(values.type)) &&
                         (category->active || editedCategoryId == fields.categoryId);
    if (offered) values.categoryId = fields.categoryId;
  }
  // Tests the category that was kept, not the one typed: if the transfer category was refused
  // above, the destination goes with it. An ineligible destination is likewise left out silently.
  if (values.categoryId == kInternalTransferCategoryId && !fields.destinationAccountId.empty() &&
      eligibleDestination(document, accountId, fields.destinationAccountId)) {
    values.destinationAccountId = fields.destinationAccountId;
  }
  result.values = std::move(values);
  return result;
}

RecurringOperation createRecurringOperation(const RecurringFormValues& values,
                                            std::string_view accountId,
                                            const ChangeContext& context) {
  // Members are appended in the sequence of kRecurringMemberOrder, which edits use to place
  // theirs; a new member has to be added in both. Absent options are omitted rather than written
  // as null.
  JsonObject members;
  members.emplace_back("id", Json(context.ids.next()));
  members.emplace_back("accountId", Json(accountId));
  members.emplace_back("label", Json(values.label));
  if (values.categoryId) members.emplace_back("categoryId", Json(*values.categoryId));
  if (values.destinationAccountId) {
    members.emplace_back("destinationAccountId", Json(*values.destinationAccountId));
  }
  members.emplace_back("type", Json(operationTypeName(values.type)));
  members.emplace_back("amount", Json(values.amount));
  members.emplace_back("dayOfMonth", Json(values.dayOfMonth));
  members.emplace_back("active", Json(true));
  members.emplace_back("createdAt", Json(context.now));
  members.emplace_back("updatedAt", Json(context.now));
  return RecurringOperation::fromJson(Json(std::move(members)));
}

RecurringOperation editRecurringOperation(const RecurringOperation& stored,
                                          const RecurringFormValues& values,
                                          std::string_view accountId,
                                          const ChangeContext& context) {
  // The stored account is overwritten, so a caller that wants the record to stay where it is must
  // pass the record's own account id.
  Json json = setMember(stored.json, "accountId", Json(accountId));
  json = setMember(json, "label", Json(values.label));
  json = values.categoryId ? setMember(json, "categoryId", Json(*values.categoryId))
                           : withoutMember(json, "categoryId");
  // Changing from a transfer to another category leaves the form without a destination, so the old
  // one must be removed here or it would linger in the record.
  json = values.destinationAccountId
             ? setMember(json, "destinationAccountId", Json(*values.destinationAccountId))
             : withoutMember(json, "destinationAccountId");
  json = setMember(json, "type", Json(operationTypeName(values.type)));
  json = setMember(json, "amount", Json(values.amount));
  json = setMember(json, "dayOfMonth", Json(values.dayOfMonth));
  json = setMember(json, "updatedAt", Json(context.now));
  return RecurringOperation::fromJson(std::move(json));
}

RecurringOperation withRecurringActive(const RecurringOperation& stored, bool active,
                                       const ChangeContext& context) {
  // Only the flag and the stamp are written, with no form check, so a record whose category has
  // since become inactive can still be switched. The stamp moves even when the flag already had
  // that value.
  Json json = setMember(stored.json, "active", Json(active));
  json = setMember(json, "updatedAt", Json(context.now));
  return RecurringOperation::fromJson(std::move(json));
}

AppData upsertRecurringOperation(const AppData& document, const RecurringOperation& record) {
  // The copy carries over the rest of the document; only the recurring list is replaced. The
  // record is copied into a shared const object, so the caller's own may go away afterwards.
  AppData next = document;
  next.recurringOperations = upsertRecord(document.recurringOperations,
                                          std::make_shared<const RecurringOperation>(record));
  return next;
}

AppData deleteRecurringOperation(const AppData& document, std::string_view id) {
  AppData next = document;
  next.recurringOperations = removeRecord(document.recurringOperations, id);
  return next;
}

const RecurringOperation* findRecurringOperation(const AppData& document, std::string_view id) {
  return document.recurringOperations.findRecord(id);
}

}  // namespace calepa
