// The readers of command arguments: what each takes, its fallback, and the
// answer it gives to a member of the wrong shape (the message of a bad
// request, a text too long, or a refusal as a form gives it).

#include "features/document/command_descriptor.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace calepa {
namespace {

// With no records to find, the outcomes depend on the request body and the context's month alone.
const AppData kEmpty{};

// What reading the member "m" of the body gives: its value written as JSON,
// or "400: message", "tooLong", "refused: code".
template <typename T>
std::string outcome(const Reader<T>& reader, std::string_view body,
                    const std::function<Json(const T&)>& shown) {
  // Turning each result or exception into one string lets a single table compare successes and
  // failures. Callers name T themselves, because it cannot be deduced from a lambda passed as a
  // std::function.
  const Json parsed = parseJson(body);
  // The month here is what monthText falls back to when the member is empty.
  const DecodeContext context{kEmpty, "2026-03"};
  try {
    // An exception of another type is not caught below and fails the test.
    return writeJson(shown(reader.read(FieldInput{parsed, "m", context})));
  } catch (const BadArgument& error) {
    return std::string("400: ") + error.what();
  } catch (const ArgumentTooLong&) {
    return "tooLong";
  } catch (const ArgumentRefused& refusal) {
    return "refused: " + refusal.refusal.code;
  }
}

// Hides the reader of the same name inside this namespace, which is why the tests write
// calepa::text() for the reader and plain text for this function.
Json text(const std::string& value) { return Json(value); }

TEST(CommandReaders, TextsFlagsAndCents) {
  // Exactly at the limit of 1 000 characters, with the next body one character above it.
  const std::string longest = "{\"m\": \"" + std::string(1000, 'x') + "\"}";
  const std::string longer = "{\"m\": \"" + std::string(1001, 'x') + "\"}";
  // 1 000 characters of two bytes each are within the limit.
  std::string accented = "{\"m\": \"";
  // Makes 2 000 bytes of UTF-8, so a limit counted in bytes would wrongly refuse it.
  for (int i = 0; i < 1000; ++i) accented += "é";
  accented += "\"}";
  // A missing member gives the fallback, while one of the wrong type is an error even if a
  // fallback exists. A badly typed date is a refusal with a code, as a form would give, but a bad
  // month is a 400. The size 1 002 is the 1 000 characters plus the two quotes of the JSON text.
  const struct {
    std::string got;
    std::string expected;
  } cases[] = {
      {outcome<std::string>(calepa::text(), "{}", text), "\"\""},
      {outcome<std::string>(calepa::text("checking"), "{}", text), "\"checking\""},
      {outcome<std::string>(calepa::text(), R"({"m": 3})", text), "400: m must be a string"},
      {outcome<std::string>(calepa::text(), longest, text).size() == 1002 ? "ok" : "no", "ok"},
      {outcome<std::string>(calepa::text(), longer, text), "tooLong"},
      {outcome<std::string>(calepa::text(), accented, text) == "tooLong" ? "tooLong" : "ok", "ok"},
      {outcome<std::string>(idText("id must name a record"), R"({"m": ""})", text),
       "400: id must name a record"},
      {outcome<std::string>(nonEmptyText(), R"({"m": 1})", text),
       "400: m must be a non-empty text"},
      {outcome<bool>(flag(), "{}", [](bool b) { return Json(b); }), "false"},
      {outcome<bool>(flag(true), "{}", [](bool b) { return Json(b); }), "true"},
      {outcome<bool>(flag(), R"({"m": "yes"})", [](bool b) { return Json(b); }),
       "400: m must be a boolean"},
      {outcome<bool>(requiredFlag("active must be a bool"), "{}", [](bool b) { return Json(b); }),
       "400: active must be a bool"},
      {outcome<std::string>(typedDate(), R"({"m": "29/12/2026"})", text), "\"2026-12-29\""},
      {outcome<std::string>(typedDate(), R"({"m": "32/12/2026"})", text), "refused: invalidDate"},
      {outcome<std::string>(monthText(), R"({"m": ""})", text), "\"2026-03\""},
      {outcome<std::string>(monthText(), R"({"m": "2026-13"})", text),
       "400: m must be a month YYYY-MM"},
  };
  for (const auto& each : cases) EXPECT_EQ(each.got, each.expected);
}

TEST(CommandReaders, CentsListsAndOptionalMembers) {
  // Builds the reader by hand around positiveCentsArgument, so the function is tested without a
  // factory.
  const auto cents = [](std::string_view body) {
    return outcome<Cents>(Reader<Cents>{"number", false, positiveCentsArgument}, body,
                          [](Cents c) { return Json(c); });
  };
  EXPECT_EQ(cents(R"({"m": 1250})"), "1250");
  EXPECT_EQ(cents(R"({"m": 0})"), "400: m must be above 0");
  EXPECT_EQ(cents(R"({"m": 12.5})"), "400: m must be a whole number of cents");
  // This is 2^53, one above the largest integer that a double keeps apart from its neighbours, so
  // it is refused although it has no fraction.
  EXPECT_EQ(cents(R"({"m": 9007199254740992})"), "400: m must be a whole number of cents");
  // A missing amount is not read as 0, which would give the other message.
  EXPECT_EQ(cents("{}"), "400: m must be a whole number of cents");

  const auto ids = [](std::string_view body) {
    return outcome<std::vector<std::string>>(idList(), body, [](const std::vector<std::string>& v) {
      JsonArray list;
      for (const std::string& id : v) list.emplace_back(id);
      return Json(std::move(list));
    });
  };
  // The expected list is parsed and written again, so the test does not depend on the writer's
  // spacing.
  EXPECT_EQ(ids(R"({"m": ["a", "b"]})"), writeJson(parseJson(R"(["a", "b"])")));
  // One wrong element refuses the whole list instead of being skipped.
  EXPECT_EQ(ids(R"({"m": ["a", 2]})"), "400: m must be a list of texts");

  // The marker keeps an absent value apart from an empty text, which is written as two quotes.
  const auto optionalText = [](const std::optional<std::string>& value) {
    return value ? Json(*value) : Json("(none)");
  };
  EXPECT_EQ(outcome<std::optional<std::string>>(nullableText(), R"({"m": null})", optionalText),
            "\"(none)\"");
  EXPECT_EQ(outcome<std::optional<std::string>>(whenPresent(calepa::text()), "{}", optionalText),
            "\"(none)\"");
  // Present but empty still counts as present: the inner reader runs and its empty text is kept.
  EXPECT_EQ(outcome<std::optional<std::string>>(whenPresent(calepa::text()), R"({"m": ""})",
                                                optionalText),
            "\"\"");
  // The wrapper marks the reader as optional, even around one that is strict about its text.
  EXPECT_EQ(whenPresent(typedDate()).optional, true);
}

// Fields read in their order and stop at the first refusal, which is the
// decoded answer; a field sees what the fields before it decoded.
TEST(CommandDescriptor, FieldsReadInOrderAndStopAtARefusal) {
  struct Probe {
    std::string date;
    std::string label;
    std::string copy;
  };
  // The copy field ignores its input and takes the label decoded just before it, so it works only
  // when listed after label. No apply function is needed, as the test stops at decoding.
  const CommandDescriptor<Probe> descriptor{
      .name = "probe",
      .summary = "",
      .answer = CommandAnswer::Plain,
      .fields = {field<Probe>("date", typedDate(), &Probe::date),
                 field<Probe>("label", calepa::text(), &Probe::label),
                 customField<Probe>(
                     "copy", "string", true,
                     [](const FieldInput&, Probe& probe) { probe.copy = probe.label; })},
      .labels = {},
      .apply = nullptr};
  const DecodeContext context{kEmpty, "2026-03"};
  const auto decoded =
      decodeCommand(descriptor, parseJson(R"({"date": "2026-03-01", "label": "A"})"), context);
  // The answer holds either the decoded arguments or a refusal, so the alternative is asserted
  // before std::get, which throws on the wrong one.
  ASSERT_TRUE(std::holds_alternative<Probe>(decoded));
  EXPECT_EQ(std::get<Probe>(decoded).copy, "A");
  // The date is refused before the label's wrong type is seen.
  const auto refused =
      decodeCommand(descriptor, parseJson(R"({"date": "x", "label": 3})"), context);
  // A refusal comes back as a value here, whereas a reader called directly throws it.
  ASSERT_TRUE(std::holds_alternative<ArgumentRefusal>(refused));
  EXPECT_EQ(std::get<ArgumentRefusal>(refused).code, "invalidDate");
  // With a valid date the label is reached, and its wrong type leaves decodeCommand as an
  // exception: only refusals become answers.
  EXPECT_THROW(
      decodeCommand(descriptor, parseJson(R"({"date": "2026-03-01", "label": 3})"), context),
      BadArgument);
}

}  // namespace
}  // namespace calepa
