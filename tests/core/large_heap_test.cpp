#include "core/large_heap.h"

#include <gtest/gtest.h>

#include <string_view>

namespace calepa {
namespace {

// Huge pages are asked for only when the zones a program's memory comes
// from hold enough free 2 MiB blocks: a count read wrong either waits for the
// kernel's compaction or never uses them.
TEST(FreeHugePages, CountsTheBlocksOfTwoMegabytesAndMoreOfTheNormalZones) {
  struct Case {
    std::string_view text;
    std::size_t pages;
  };
  const Case cases[] = {
      // Order 9 counts once, order 10 twice; DMA and DMA32 are left out.
      {"Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      "
       "1      3 \n"
       "Node 0, zone    DMA32   1250   1060    975   1152    773    486    349    237    186    "
       "146    501 \n"
       "Node 0, zone   Normal   6464 103163  87727  36617   9791   3282    929    324    116     "
       "45      3 \n",
       45 + 3 * 2},
      // Two nodes, and a movable zone.
      {"Node 0, zone   Normal 1 1 1 1 1 1 1 1 1 4 0\n"
       "Node 1, zone   Normal 1 1 1 1 1 1 1 1 1 0 2\n"
       "Node 1, zone  Movable 0 0 0 0 0 0 0 0 0 1 1\n",
       4 + 2 * 2 + 1 + 2},
      // A kernel of larger orders counts them as more blocks.
      {"Node 0, zone   Normal 0 0 0 0 0 0 0 0 0 1 1 1\n", 1 + 2 + 4},
      // Nothing free of that size, or nothing readable.
      {"Node 0, zone   Normal 5 5 5 5 5 5 5 5 5 0 0\n", 0},
      {"", 0},
      {"Node 0, zone   Normal 12 x 3\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(freeHugePages(c.text), c.pages) << c.text;
}

}  // namespace
}  // namespace calepa
