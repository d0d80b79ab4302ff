#pragma once

// What every feature's commands are made of. A command is one descriptor: its
// name on the wire, its argument fields (one list, each field a member of the
// command's struct, from which the request body is decoded and the page's
// argument type is written), its answer, its apply function and the catalogue
// keys of its history labels ("history.*" in src/core/texts/fr.json).
//
// Decoding reads the fields in their order and stops at the first one that
// fails: a member of the wrong shape throws BadArgument (answered 400 with its
// message), a text over kMaxArgumentCharacters throws ArgumentTooLong (a
// refused form, "textTooLong"), and a reader may refuse the request as a form
// does (ArgumentRefused: "invalidDate").

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/json.h"
#include "core/money.h"
#include "core/texts.h"
#include "features/document/change.h"
#include "features/document/document.h"

namespace calepa {

// ---- What applying a command gives ----

struct CommandOutcome {
  enum class Kind : std::uint8_t {
    Changed,    // `document` is the new version
    Unchanged,  // nothing to do: no new version, nothing to write
    Refused,    // a form check failed: `code` and the catalogue key `textKey`
    Invalid,    // the request names what does not exist or cannot be: `message`
  };
  Kind kind = Kind::Unchanged;
  std::shared_ptr<const AppData> document;
  std::string code;
  std::string textKey;
  std::string message;
  // The id of the record the command created or saved, when it has one.
  std::string recordId;
  // What undoing the change would undo, in French ("ajout de l’opération
  // CARREFOUR"); set when the document changed.
  std::string label;
  // A notice to show beside the outcome, whatever it is (the transfers that
  // adding a month's plan skipped).
  std::optional<std::string> warning;

  bool changed() const { return kind == Kind::Changed; }
};

// What a command made of the document before it is settled: a final outcome
// (refused, invalid, unchanged), or the changed document with its label.
struct Draft {
  Draft(CommandOutcome final) : outcome(std::move(final)) {}  // NOLINT(google-explicit-constructor)
  CommandOutcome outcome;
  std::optional<AppData> after;
};

CommandOutcome invalid(std::string message);
CommandOutcome refused(std::string code, std::string textKey);
// The refusal of a form check's catalogue key ("errors.nameRequired" refuses
// with the code "nameRequired").
CommandOutcome formRefused(std::string_view key);
CommandOutcome unchanged();
// The document after a change, with the label that undoing it would show and
// the id of the record it created or saved; unchanged when the records are
// the same.
Draft outcomeOf(const AppData& before, AppData after, std::string label, std::string recordId = {});
// The history label of the catalogue key "history.<key>".
std::string historyText(std::string_view key, const TextParams& params = {});
// True when the two records differ in nothing but their updatedAt: an edit
// that changes nothing else is no change.
bool sameButUpdatedAt(const Json& a, const Json& b);
// True when the two versions hold the same records (the same pointers) in
// every list: the cheap test of "nothing changed" between versions.
bool sameRecords(const AppData& a, const AppData& b);

// ---- Decoding a request body ----

class BadArgument : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class ArgumentTooLong : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A refusal as a form gives it: the code and the catalogue key of its text.
struct ArgumentRefusal {
  std::string code;
  std::string textKey;
};
struct ArgumentRefused {
  ArgumentRefusal refusal;
};

// No text a household types (a label, a name, a holder) needs more.
inline constexpr std::size_t kMaxArgumentCharacters = 1000;

// What a decoder may read besides the body: the document the command will be
// applied to, and the current month (YYYY-MM).
struct DecodeContext {
  const AppData& document;
  std::string currentMonth;
};

// One member of the body, as a reader sees it.
struct FieldInput {
  const Json& body;
  std::string_view name;
  const DecodeContext& context;
};

// How one member is read: its type on the page (TypeScript), whether the page
// may leave it out, and the reading, which may throw as said above.
template <typename T>
struct Reader {
  std::string_view type;
  bool optional = false;
  std::function<T(const FieldInput&)> read;
};

template <typename C>
struct Field {
  std::string_view name;
  std::string_view type;
  bool optional = false;
  std::function<void(const Json& body, C& command, const DecodeContext& context)> read;
};

namespace detail {
template <typename Object, typename Member, typename... Rest>
auto& memberAt(Object& object, Member Object::*member, Rest... rest) {
  if constexpr (sizeof...(rest) == 0) {
    return object.*member;
  } else {
    return memberAt(object.*member, rest...);
  }
}
}  // namespace detail

// The member `name` of the body, read by `reader` into the command's member
// at `path` (one member pointer, or several for a member of a member).
template <typename C, typename T, typename... Path>
Field<C> field(std::string_view name, Reader<T> reader, Path... path) {
  return {name, reader.type, reader.optional,
          [name, read = std::move(reader.read), path...](const Json& body, C& command,
                                                         const DecodeContext& context) {
            detail::memberAt(command, path...) = read(FieldInput{body, name, context});
          }};
}

// A member read by hand, seeing what the fields before it decoded.
template <typename C>
Field<C> customField(std::string_view name, std::string_view type, bool optional,
                     std::function<void(const FieldInput&, C&)> read) {
  return {
      name, type, optional,
      [name, read = std::move(read)](const Json& body, C& command, const DecodeContext& context) {
        read(FieldInput{body, name, context}, command);
      }};
}

// The readers the commands share.
// A text; the fallback when missing.
std::string textArgument(const FieldInput& in, std::string fallback = {});
Reader<std::string> text(std::string fallback = {});
// A text that must be given and not empty: `message` otherwise.
Reader<std::string> idText(std::string message);
// A text that must be given as a non-empty string (no length limit).
Reader<std::string> nonEmptyText();
Reader<bool> flag(bool fallback = false);
// A boolean that must be given: `message` otherwise.
Reader<bool> requiredFlag(std::string message);
// A whole number of cents, given; above 0.
Cents centsArgument(const FieldInput& in);
Cents positiveCentsArgument(const FieldInput& in);
// A list of texts.
Reader<std::vector<std::string>> idList();
// A text or null ("no category"); nothing when missing.
std::optional<std::string> nullableTextArgument(const FieldInput& in);
Reader<std::optional<std::string>> nullableText();
// A date as typed ("29/12/2026" or YYYY-MM-DD) as YYYY-MM-DD; refused as the
// form refuses it ("invalidDate") when it is not one.
Reader<std::string> typedDate();
// A month YYYY-MM; the current month when missing or empty.
Reader<std::string> monthText();
// The member when the body has it, else nothing.
template <typename T>
Reader<std::optional<T>> whenPresent(Reader<T> reader) {
  return {reader.type, true, [read = std::move(reader.read)](const FieldInput& in) {
            return in.body.find(in.name) == nullptr ? std::nullopt : std::optional<T>(read(in));
          }};
}

// ---- The descriptor ----

// What the page's answer holds besides "ok" and "revision" (and "changed":
// false when nothing changed).
enum class CommandAnswer : std::uint8_t {
  Plain,
  WithId,       // "id": the record the command created or saved
  WithWarning,  // "warning": the outcome's warning, or null
};

template <typename C>
struct CommandDescriptor {
  // The name the page sends (POST /api/commands/<name>); empty for a command
  // that the host builds itself after work of its own (a download, a file).
  std::string_view name;
  // One sentence for the API documentation.
  std::string_view summary;
  CommandAnswer answer = CommandAnswer::Plain;
  std::vector<Field<C>> fields;
  // The catalogue keys ("history.<key>") of the labels its changes may take.
  std::vector<std::string_view> labels;
  Draft (*apply)(const AppData& document, const C& command, const ChangeContext& context) = nullptr;
};

// The commands of one feature, in the order the API documentation lists them.
template <typename... Commands>
struct CommandList {};

// The command decoded from the body, or the refusal of one of its fields.
template <typename C>
std::variant<C, ArgumentRefusal> decodeCommand(const CommandDescriptor<C>& descriptor,
                                               const Json& body, const DecodeContext& context) {
  C command{};
  try {
    for (const Field<C>& each : descriptor.fields) each.read(body, command, context);
  } catch (const ArgumentRefused& refusal) {
    return refusal.refusal;
  }
  return command;
}

}  // namespace calepa
