/*
 * Holds the shared pieces that commands are built from: makers of outcomes, tests for whether a
 * change did anything, and readers that decode members of a request body. An apply function passes
 * its result to outcomeOf, which compares the versions and yields either an unchanged outcome or a
 * draft carrying the new document. The readers report failure by throwing; decodeCommand turns
 * ArgumentRefused into a refusal and lets the other exceptions through to its caller.
 */
#include "features/document/command_descriptor.h"

#include <algorithm>
#include <cmath>

#include "core/dates.h"
#include "core/month.h"

namespace calepa {

using Kind = CommandOutcome::Kind;

CommandOutcome invalid(std::string message) {
  CommandOutcome outcome;
  outcome.kind = Kind::Invalid;
  outcome.message = std::move(message);
  return outcome;
}

CommandOutcome refused(std::string code, std::string textKey) {
  CommandOutcome outcome;
  outcome.kind = Kind::Refused;
  outcome.code = std::move(code);
  outcome.textKey = std::move(textKey);
  return outcome;
}

CommandOutcome formRefused(std::string_view key) {
  // For a key without a dot, find gives npos, and npos + 1 wraps to 0, so the whole key becomes
  // the code.
  return refused(std::string(key.substr(key.find('.') + 1)), std::string(key));
}

// Relies on Unchanged being the default kind of CommandOutcome.
CommandOutcome unchanged() { return CommandOutcome{}; }

Draft outcomeOf(const AppData& before, AppData after, std::string label, std::string recordId) {
  CommandOutcome outcome;
  outcome.recordId = std::move(recordId);
  // This early return keeps the record id but sets neither label nor `after`, so saving a record
  // without altering it still tells which record it was.
  if (sameRecords(before, after)) return outcome;
  outcome.label = std::move(label);
  Draft draft(std::move(outcome));
  // `kind` is still Unchanged at this point; a filled `after` is what distinguishes a changed
  // draft.
  draft.after = std::move(after);
  return draft;
}

std::string historyText(std::string_view key, const TextParams& params) {
  return translate("history." + std::string(key), params);
}

bool sameButUpdatedAt(const Json& a, const Json& b) {
  const auto without = [](const Json& record) {
    JsonObject members;
    for (const auto& [name, value] : record.asObject()) {
      if (name != "updatedAt") members.emplace_back(name, value);
    }
    return Json(std::move(members));
  };
  return without(a) == without(b);
}

bool sameRecords(const AppData& a, const AppData& b) {
  // A new list in AppData must be compared here too, or outcomeOf would report a change limited to
  // it as unchanged and discard it.
  return a.version == b.version && a.accounts == b.accounts &&
         a.categoryHeaders == b.categoryHeaders && a.categories == b.categories &&
         a.operations == b.operations && a.recurringOperations == b.recurringOperations &&
         a.budgets == b.budgets && a.monthAdditions == b.monthAdditions &&
         a.householdIncomes == b.householdIncomes && a.householdExpenses == b.householdExpenses &&
         a.savingsCeilings == b.savingsCeilings && a.situation == b.situation;
}

namespace {

std::size_t characters(std::string_view text) {
  // Every byte but the continuation bytes (10xxxxxx) starts a character.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string named(std::string_view name, std::string_view rest) {
  return std::string(name) + std::string(rest);
}

}  // namespace

std::string textArgument(const FieldInput& in, std::string fallback) {
  const Json* value = in.body.find(in.name);
  if (value == nullptr) return fallback;
  if (!value->isString()) throw BadArgument(named(in.name, " must be a string"));
  const std::string_view text = value->asString();
  // The byte count is never below the character count, so short texts skip the counting. A text of
  // 1000 "é" takes 2000 bytes and still passes, having 1000 characters.
  if (text.size() > kMaxArgumentCharacters && characters(text) > kMaxArgumentCharacters) {
    throw ArgumentTooLong(named(in.name, " is too long"));
  }
  return std::string(text);
}

Reader<std::string> text(std::string fallback) {
  return {"string", true, [fallback = std::move(fallback)](const FieldInput& in) {
            return textArgument(in, fallback);
          }};
}

Reader<std::string> idText(std::string message) {
  return {"string", false, [message = std::move(message)](const FieldInput& in) {
            // A missing member comes back as empty text, so missing and empty share `message`,
            // while a value of another type gets the error of textArgument.
            std::string id = textArgument(in);
            if (id.empty()) throw BadArgument(message);
            return id;
          }};
}

Reader<std::string> nonEmptyText() {
  return {"string", false, [](const FieldInput& in) {
            const Json* value = in.body.find(in.name);
            if (value == nullptr || !value->isString() || value->asString().empty()) {
              throw BadArgument(named(in.name, " must be a non-empty text"));
            }
            return std::string(value->asString());
          }};
}

Reader<bool> flag(bool fallback) {
  return {"boolean", true, [fallback](const FieldInput& in) {
            const Json* value = in.body.find(in.name);
            if (value == nullptr) return fallback;
            if (!value->isBool()) throw BadArgument(named(in.name, " must be a boolean"));
            return value->asBool();
          }};
}

Reader<bool> requiredFlag(std::string message) {
  return {"boolean", false, [message = std::move(message)](const FieldInput& in) {
            const Json* value = in.body.find(in.name);
            // Unlike flag(), a missing member is an error here, with the same message as a wrong
            // type.
            if (value == nullptr || !value->isBool()) throw BadArgument(message);
            return value->asBool();
          }};
}

Cents centsArgument(const FieldInput& in) {
  const Json* value = in.body.find(in.name);
  if (value == nullptr || !value->isNumber()) {
    throw BadArgument(named(in.name, " must be a whole number of cents"));
  }
  const double number = value->asNumber();
  // Whole numbers up to 2^53 - 1 are exact in the file format's numbers; a
  // sent 2^53 + 1 reads as 2^53, so 2^53 itself is refused with it.
  if (!std::isfinite(number) || std::trunc(number) != number ||
      std::fabs(number) > static_cast<double>(kLargestTypedCents.value())) {
    throw BadArgument(named(in.name, " must be a whole number of cents"));
  }
  // The checks above make this cast exact: 1250 passes, 12.5 is refused. Negative amounts pass
  // too; positiveCentsArgument is the one that excludes them.
  return Cents(static_cast<std::int64_t>(number));
}

Cents positiveCentsArgument(const FieldInput& in) {
  const Cents amount = centsArgument(in);
  if (amount <= Cents{0}) throw BadArgument(named(in.name, " must be above 0"));
  return amount;
}

Reader<std::vector<std::string>> idList() {
  return {"string[]", false, [](const FieldInput& in) {
            const Json* value = in.body.find(in.name);
            const std::string message = named(in.name, " must be a list of texts");
            if (value == nullptr || !value->isArray()) throw BadArgument(message);
            std::vector<std::string> ids;
            for (const Json& id : value->asArray()) {
              // One element that is not a text rejects the whole list. An empty list is accepted,
              // and the ids are neither checked for length nor for duplicates.
              if (!id.isString()) throw BadArgument(message);
              ids.emplace_back(id.asString());
            }
            return ids;
          }};
}

std::optional<std::string> nullableTextArgument(const FieldInput& in) {
  const Json* value = in.body.find(in.name);
  // Missing and null give the same result; use whenPresent around a reader where the two must
  // differ. An empty string is kept as a present, empty text.
  if (value == nullptr || value->isNull()) return std::nullopt;
  if (!value->isString()) throw BadArgument(named(in.name, " must be a string or null"));
  if (characters(value->asString()) > kMaxArgumentCharacters) {
    throw ArgumentTooLong(named(in.name, " is too long"));
  }
  return std::string(value->asString());
}

Reader<std::optional<std::string>> nullableText() {
  return {"string | null", true, nullableTextArgument};
}

Reader<std::string> typedDate() {
  return {"string", false, [](const FieldInput& in) {
            const std::optional<LocalDay> day = parseTypedDate(textArgument(in));
            // ArgumentRefused does not derive from std::exception, so a handler for that type
            // would miss it; decodeCommand catches it by its own type.
            if (!day) throw ArgumentRefused{{"invalidDate", "errors.invalidDate"}};
            return toIsoDate(*day);
          }};
}

Reader<std::string> monthText() {
  return {"string", true, [](const FieldInput& in) {
            std::string month = textArgument(in);
            // Must precede the parse, so that an empty text means the current month rather than a
            // malformed one.
            if (month.empty()) return in.context.currentMonth;
            if (!Month::parse(month)) {
              throw BadArgument(named(in.name, " must be a month YYYY-MM"));
            }
            return month;
          }};
}

}  // namespace calepa
