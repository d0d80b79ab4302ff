#include <gtest/gtest.h>

#include <vector>

#include "core/json.h"

namespace calepa {
namespace {

// Records hold string_views into their json; copies and moves of a value must
// keep pointing at the same text.
TEST(JsonSharing, StringTextsKeepTheirAddressAcrossCopiesAndMoves) {
  for (const char* text :
       {"", "a", "virement-interne", "a much longer label than any small buffer holds"}) {
    Json original(text);
    const char* address = original.asString().data();
    Json copy = original;
    EXPECT_EQ(copy.asString().data(), address) << text;
    std::vector<Json> moved;
    moved.push_back(std::move(copy));
    moved.resize(100);
    EXPECT_EQ(moved.front().asString().data(), address) << text;
  }
}

TEST(JsonSharing, MemberTextsKeepTheirAddressWhenTheObjectIsCopied) {
  Json record = parseJson(R"({"id": "x", "label": "Loyer"})");
  const char* label = record.find("label")->asString().data();
  Json copy = record;
  Json changed = record.with("id", "y");
  EXPECT_EQ(copy.find("label")->asString().data(), label);
  EXPECT_EQ(changed.find("label")->asString().data(), label);
}

}  // namespace
}  // namespace calepa
