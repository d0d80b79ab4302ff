#include "host/route_helpers.h"

#include <cmath>

#include "core/clock.h"
#include "core/dates.h"
#include "core/texts.h"
#include "features/accounts/account.h"
#include "storage/app_store.h"

namespace calepa {

Json revisionOf(std::uint64_t revision) { return Json(static_cast<std::int64_t>(revision)); }

Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

const Account* findAccount(const AppData& document, std::string_view id) {
  for (const auto& account : document.accounts) {
    if (account->isRecord() && account->id == id) return account.get();
  }
  return nullptr;
}

const Operation* findOperation(const AppData& document, std::string_view id) {
  for (const auto& operation : document.operations) {
    if (operation->isRecord() && operation->id == id) return operation.get();
  }
  return nullptr;
}

Change::Change(const RouteContext& route) : context{nowTimestamp(route.clock), ids} {}

Cents centsArgument(const Json& body, std::string_view name) {
  const Json* value = body.find(name);
  if (value == nullptr || !value->isNumber()) {
    throw BadRequest(std::string(name) + " must be a whole number of cents");
  }
  const double number = value->asNumber();
  // Whole numbers up to 2^53 - 1 are exact in the file format's numbers; a
  // sent 2^53 + 1 reads as 2^53, so 2^53 itself is refused with it.
  if (!std::isfinite(number) || std::trunc(number) != number ||
      std::fabs(number) > static_cast<double>(kLargestTypedCents.value())) {
    throw BadRequest(std::string(name) + " must be a whole number of cents");
  }
  return Cents(static_cast<std::int64_t>(number));
}

Cents positiveCentsArgument(const Json& body, std::string_view name) {
  const Cents amount = centsArgument(body, name);
  if (amount <= Cents{0}) throw BadRequest(std::string(name) + " must be above 0");
  return amount;
}

std::string dateArgument(const Json& body, std::string_view name) {
  std::optional<std::string> date = typedDateArgument(body, name);
  if (!date) throw BadRequest(std::string(name) + " must be a date YYYY-MM-DD");
  return *std::move(date);
}

std::optional<std::string> typedDateArgument(const Json& body, std::string_view name) {
  const std::optional<LocalDay> day = parseTypedDate(stringArgument(body, name));
  if (!day) return std::nullopt;
  return toIsoDate(*day);
}

OperationType typeArgument(const Json& body) {
  const std::string type = stringArgument(body, "type", "expense");
  if (type == "expense") return OperationType::Expense;
  if (type == "income") return OperationType::Income;
  throw BadRequest("type must be \"expense\" or \"income\"");
}

std::vector<std::string> idsArgument(const Json& body) {
  const Json* value = body.find("ids");
  if (value == nullptr || !value->isArray()) throw BadRequest("ids must be a list of texts");
  std::vector<std::string> ids;
  for (const Json& id : value->asArray()) {
    if (!id.isString()) throw BadRequest("ids must be a list of texts");
    ids.emplace_back(id.asString());
  }
  return ids;
}

std::optional<std::string> nullableTextArgument(const Json& body, std::string_view name) {
  const Json* value = body.find(name);
  if (value == nullptr || value->isNull()) return std::nullopt;
  if (!value->isString()) throw BadRequest(std::string(name) + " must be a string or null");
  if (characterCount(value->asString()) > kMaxTextCharacters) {
    throw TextTooLong(std::string(name) + " is too long");
  }
  return std::string(value->asString());
}

Json failure(std::string_view code, std::string_view key) {
  return Json(
      JsonObject{{"ok", Json(false)}, {"code", Json(code)}, {"error", Json(translate(key))}});
}

Json done(std::uint64_t revision, JsonObject extra) {
  JsonObject reply{{"ok", Json(true)}, {"revision", revisionOf(revision)}};
  for (auto& member : extra) reply.push_back(std::move(member));
  return Json(std::move(reply));
}

Json execute(RouteContext& context, const Command& command, Answer answer) {
  Change change(context);
  const CommandResult result = context.store.execute(command, change.context);
  const CommandOutcome& outcome = result.outcome;
  JsonObject extra;
  switch (outcome.kind) {
    case CommandOutcome::Kind::Refused:
      return failure(outcome.code, outcome.textKey);
    case CommandOutcome::Kind::Invalid:
      throw BadRequest(outcome.message);
    case CommandOutcome::Kind::Unchanged:
      extra.emplace_back("changed", Json(false));
      break;
    case CommandOutcome::Kind::Changed:
      break;
  }
  if (answer == Answer::WithId && !outcome.recordId.empty()) {
    extra.emplace_back("id", Json(outcome.recordId));
  }
  if (answer == Answer::WithWarning) {
    extra.emplace_back("warning", outcome.warning ? Json(*outcome.warning) : Json());
  }
  return done(result.revision, std::move(extra));
}

}  // namespace calepa
