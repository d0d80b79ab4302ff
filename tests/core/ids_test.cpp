/*
 * Checks the shape and distinctness of random version 4 identifiers, and the exact output of the
 * sequential source.
 */
#include "core/ids.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace calepa {
namespace {

const std::regex kVersion4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

TEST(Ids, NewIdsAreDistinctVersion4Uuids) {
  std::set<std::string> seen;
  SystemIdSource source;
  for (int i = 0; i < 2000; ++i) {
    // Both ways of making an id feed one set, so a repeat between them would show too.
    const std::string id = i % 2 == 0 ? newId() : source.next();
    ASSERT_TRUE(std::regex_match(id, kVersion4)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 2000u);
}

TEST(Ids, SequentialSourceIsPredictableAndWellFormed) {
  SequentialIdSource source;
  EXPECT_EQ(source.next(), "00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(source.next(), "00000000-0000-4000-8000-000000000002");
  // The starting number fills the last twelve hexadecimal digits.
  SequentialIdSource from(0xabcdef123456);
  const std::string id = from.next();
  EXPECT_EQ(id, "00000000-0000-4000-8000-abcdef123456");
  EXPECT_TRUE(std::regex_match(id, kVersion4));
}

}  // namespace
}  // namespace calepa
