/*
 * Turns the work of the route handlers into JSON replies and checks the arguments they read. At
 * the centre, execute builds a Change holding the time and an id source, runs the command through
 * the store, and maps the outcome to failure, to done or to a thrown BadRequest. The record
 * lookups return pointers into the document, valid only while it keeps those records.
 */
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
    // An entry that is not a record is passed over even when its id matches.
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

// The struct declares ids before context, so ids is already built when context is initialised with
// it. Swapping the two members would break that.
Change::Change(const RouteContext& route) : context{nowTimestamp(route.clock), ids} {}

std::optional<std::string> nullableTextArgument(const Json& body, std::string_view name) {
  const Json* value = body.find(name);
  // A missing member and an explicit null mean the same here; stringArgument, by contrast, rejects
  // null.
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
  // Members are appended without a look for duplicates, so extra must not hold "ok" or "revision"
  // itself.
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
      // A refusal is returned, not thrown, so Router::command sends it with status 200, keeps its
      // "ok": false and adds the revision.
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
