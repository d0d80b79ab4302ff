/*
 * Checks the small helpers that read typed values out of a stored record: trimming of text, and
 * field access that rejects a member of another kind instead of converting it. A rejected field
 * shows as no value, false or zero, depending on the reader.
 */
#include "features/document/record_fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace calepa {
namespace {

TEST(TrimText, RemovesTheWhiteSpaceOfTheInterfacesTrimOnly) {
  // The hyphen and the ellipsis share their first two UTF-8 bytes, E2 80, with several spaces
  // listed here, so trimming must compare whole characters.
  const struct {
    std::string_view text;
    std::string_view trimmed;
  } cases[] = {
      {" \t\n Livret A \r\n", "Livret A"},
      {"\u00A0\u2028Courses\u3000\uFEFF", "Courses"},
      {"\u2002\u202F\u205F\u1680x", "x"},
      {"  a  b  ", "a  b"},
      {"\u2010tiret\u2026", "\u2010tiret\u2026"},  // a hyphen and an ellipsis are no space
      {"\xE2\x80\x41", "\xE2\x80\x41"},            // a cut character keeps its bytes
      {" \u00A0 ", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(trimText(c.text), c.trimmed);
    EXPECT_EQ(trimmedText(c.text), std::string(c.trimmed));
  }
}

TEST(FieldReaders, ReadMembersOfTheirKindOnly) {
  const Json record(JsonObject{{"name", Json("Livret")},
                               {"empty", Json("")},
                               {"count", Json(12)},
                               {"half", Json(12.5)},
                               {"textCount", Json("12")},
                               {"yes", Json(true)},
                               {"yesText", Json("true")}});
  EXPECT_EQ(*textMember(record, "name"), "Livret");
  EXPECT_EQ(textMember(record, "count"), std::nullopt);
  EXPECT_EQ(nonEmptyTextMember(record, "name"), std::optional<std::string>("Livret"));
  EXPECT_EQ(nonEmptyTextMember(record, "empty"), std::nullopt);
  EXPECT_TRUE(trueMember(record, "yes"));
  EXPECT_FALSE(trueMember(record, "yesText"));
  // A value that is not a record is accepted and simply has no members.
  EXPECT_FALSE(trueMember(Json(42), "yes"));

  const FieldReader field(record);
  EXPECT_EQ(field.wholeNumber("count"), 12);
  EXPECT_EQ(field.wholeNumber("half"), std::nullopt);
  EXPECT_EQ(field.wholeNumber("textCount"), std::nullopt);
  // A half cent rounds up, 12.5 to 13. An unusable amount reads as zero, whereas an unusable whole
  // number above reads as no value.
  EXPECT_EQ(field.cents("half"), Cents{13});
  EXPECT_EQ(field.cents("textCount"), Cents{0});
  EXPECT_EQ(field.optionalText("missing"), std::nullopt);
}

}  // namespace
}  // namespace calepa
