#include "core/text_fold.h"

#include <gtest/gtest.h>

#include <string>

namespace calepa {
namespace {

TEST(FoldText, EachFoldLowersAndTreatsSpacesItsOwnWay) {
  const struct {
    const char* text;
    const char* lowerCase;
    const char* noBreakSpaces;
    const char* label;
  } cases[] = {
      {"ÉCOLE Saint-Éloi", "école saint-éloi", "école saint-éloi", "école saint-éloi"},
      {"  Loyer\u00A0\u00A0MARS \t", "  loyer\u00A0\u00A0mars \t", "  loyer  mars \t",
       "loyer mars"},
      {"Prime\u202FAnnuelle", "prime\u202Fannuelle", "prime annuelle", "prime annuelle"},
      {"a\u2003B", "a\u2003b", "a\u2003b", "a b"},
      {"Œufs\u00A0×2", "œufs\u00A0×2", "œufs ×2", "œufs ×2"},
      {"ΣΟΦΊΑ", "σοφία", "σοφία", "σοφία"},
      {"İ", "i\u0307", "i\u0307", "i\u0307"},
      {"×÷ßÿµ", "×÷ßÿµ", "×÷ßÿµ", "×÷ßÿµ"},
      {" \u00A0\uFEFF ", " \u00A0\uFEFF ", "  \uFEFF ", ""},
      {"A\xC3", "a\uFFFD", "a\uFFFD", "a\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(foldText(c.text, TextFold::LowerCase), c.lowerCase);
    EXPECT_EQ(foldText(c.text, TextFold::NoBreakSpaces), c.noBreakSpaces);
    EXPECT_EQ(foldText(c.text, TextFold::Label), c.label);
  }
}

// ASCII and Latin-1 texts skip the Unicode tables; a character beyond Latin-1
// ("Œ" here, where "y" keeps the text on the fast path) sends the whole text
// through them, which must fold every other character the same way.
TEST(FoldText, Latin1FastPathAgreesWithUnicode) {
  for (TextFold fold : {TextFold::LowerCase, TextFold::NoBreakSpaces, TextFold::Label}) {
    for (unsigned point = 0x01; point <= 0xFF; ++point) {
      const std::string character = point < 0x80
                                        ? std::string(1, static_cast<char>(point))
                                        : std::string{static_cast<char>(0xC0 | (point >> 6)),
                                                      static_cast<char>(0x80 | (point & 0x3F))};
      SCOPED_TRACE(point);
      const std::string fast = foldText("y" + character + "x", fold);
      EXPECT_EQ(foldText("Œ" + character + "x", fold), "œ" + fast.substr(1));
    }
  }
}

TEST(FoldedContains, LooksForTheFoldedQueryInEachTextAfresh) {
  EXPECT_TRUE(foldedContains<TextFold::NoBreakSpaces>("Loyer\u00A0MARS", "loyer mars"));
  EXPECT_FALSE(foldedContains<TextFold::LowerCase>("Loyer\u00A0MARS", "loyer mars"));
  EXPECT_TRUE(foldedContains<TextFold::LowerCase>("ŒUVRES COMPLÈTES", "complètes"));
  // A shorter text after a longer one finds nothing the longer one held.
  EXPECT_FALSE(foldedContains<TextFold::LowerCase>("Œuvre", "complètes"));
  EXPECT_FALSE(foldedContains<TextFold::LowerCase>("ab", "complètes"));
}

}  // namespace
}  // namespace calepa
