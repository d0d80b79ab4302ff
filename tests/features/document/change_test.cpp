/*
 * Checks where withMemberInOrder puts a member in a JSON object, given a preferred order of names.
 */
#include "features/document/change.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace calepa {
namespace {

// Lists member names in stored order, which comparing values alone might not show.
std::vector<std::string> names(const Json& record) {
  std::vector<std::string> result;
  for (const auto& [name, value] : record.asObject()) result.emplace_back(name);
  return result;
}

TEST(WithMemberInOrder, InsertsAMissingMemberAtItsPlace) {
  // A missing member follows its nearest predecessor present, goes first if only successors are,
  // and otherwise goes last.
  constexpr std::array<std::string_view, 4> kOrder = {"a", "b", "c", "d"};
  const struct {
    const char* record;
    const char* member;
    std::vector<std::string> expected;
  } cases[] = {
      {R"({"a": 1, "c": 1, "d": 1})", "b", {"a", "b", "c", "d"}},
      {R"({"c": 1, "x": 1, "d": 1})", "a", {"a", "c", "x", "d"}},
      {R"({"a": 1, "x": 1})", "d", {"a", "d", "x"}},
      {R"({"x": 1})", "b", {"x", "b"}},
      {R"({"d": 1, "a": 1})", "a", {"d", "a"}},  // present: replaced where it stands
      {R"({"a": 1})", "unknown", {"a", "unknown"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const Json result = withMemberInOrder(parseJson(c.record), c.member, Json(2), kOrder);
    EXPECT_EQ(names(result), c.expected);
    // Also proves that a member already present takes the new value.
    EXPECT_EQ(*result.find(c.member), Json(2));
  }
}

}  // namespace
}  // namespace calepa
