#pragma once

// What the route handlers share: the revision and optional texts as JSON, the
// lookup of records by id, the checked arguments of command bodies, and the
// context of a change made now with the system's identifiers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids.h"
#include "core/json.h"
#include "core/money.h"
#include "features/commands/command.h"
#include "features/document/change.h"
#include "features/document/document.h"
#include "features/operations/operation.h"
#include "host/router.h"

namespace calepa {

struct Account;

Json revisionOf(std::uint64_t revision);
// The text, or null.
Json optionalText(const std::optional<std::string>& text);

// The first record of the list with the id, or nullptr.
const Account* findAccount(const AppData& document, std::string_view id);
const Operation* findOperation(const AppData& document, std::string_view id);

// The commands' changes happen now, with identifiers from the system's source.
struct Change {
  explicit Change(const RouteContext& context);
  SystemIdSource ids;
  ChangeContext context;
};

// An optional text of a body that may also be null ("no category"); another
// shape throws BadRequest.
std::optional<std::string> nullableTextArgument(const Json& body, std::string_view name);

// A refused form: {"ok": false, "code", "error": the catalogue's text}.
Json failure(std::string_view code, std::string_view key);
// {"ok": true, "revision", …extra}.
Json done(std::uint64_t revision, JsonObject extra = {});

// Whether a command's answer names the record it created or saved.
// WithWarning: "warning", the outcome's warning or null, is always given.
enum class Answer : std::uint8_t { Plain, WithId, WithWarning };

// Runs the command through the store, now, and answers: done with the new
// revision, done with "changed": false when nothing changed, the refused
// form's failure, or BadRequest for an Invalid outcome.
Json execute(RouteContext& context, const Command& command, Answer answer = Answer::Plain);

}  // namespace calepa
