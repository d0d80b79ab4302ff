/*
 * Turns the table of command descriptions into routes, with one handler shared by them all. A
 * request body is first decoded against the current document, then the resulting command is
 * executed through the store, and the answer takes the form its description asks for. Decoding can
 * end in a command, a refusal shown to the user, or an exception translated into the host's own.
 * Adding a command therefore needs no new handler here.
 */
#include "host/routes_commands.h"

#include <memory>
#include <string>
#include <variant>

#include "core/clock.h"
#include "features/commands/command.h"
#include "host/route_helpers.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

// The commands and the host each have their own limit constant. The build stops if they diverge,
// so a text cannot be within one limit and over the other.
static_assert(kMaxArgumentCharacters == kMaxTextCharacters);

Answer hostAnswer(CommandAnswer answer) {
  switch (answer) {
    case CommandAnswer::WithId:
      return Answer::WithId;
    case CommandAnswer::WithWarning:
      return Answer::WithWarning;
    case CommandAnswer::Plain:
      // Plain leaves the switch for the final return, which also gives the function a result for a
      // value outside the enumeration.
      break;
  }
  return Answer::Plain;
}

Json runCommand(std::string_view name, CommandAnswer answer, const Json& body,
                RouteContext& context) {
  // Declared outside the block so that it outlives the document pointer, which is released before
  // the command runs.
  DecodedCommand decoded;
  {
    // The decoders read the current document (the bank an edited account
    // holds); the command then runs on whatever version is current.
    const std::shared_ptr<const AppData> document = context.store.data();
    // The decoders throw their own exception types, which the host layer rethrows as its own with
    // the message kept.
    try {
      decoded =
          decodeCommandNamed(name, body, DecodeContext{*document, currentMonth(context.clock)});
    } catch (const BadArgument& error) {
      throw BadRequest(error.what());
    } catch (const ArgumentTooLong& error) {
      throw TextTooLong(error.what());
    }
  }
  // A refusal is a well-formed request whose content is not accepted, so it is answered with a
  // code and a text key instead of being thrown.
  if (const auto* refusal = std::get_if<ArgumentRefusal>(&decoded)) {
    return failure(refusal->code, refusal->textKey);
  }
  const auto* command = std::get_if<Command>(&decoded);
  // Neither a refusal nor a command is left in the result when the name is not recognised.
  if (command == nullptr) throw BadRequest("unknown command");
  return execute(context, *command, hostAnswer(answer));
}

}  // namespace

void addDocumentCommandRoutes(RouteTable& table) {
  for (const CommandFacts& facts : commandFacts()) {
    // The name and the answer kind are captured by value because the handler runs long after the
    // loop variable is gone.
    table.commands.emplace(std::string(facts.name), [name = facts.name, answer = facts.answer](
                                                        const Json& body, RouteContext& context) {
      return runCommand(name, answer, body, context);
    });
  }
}

}  // namespace calepa
