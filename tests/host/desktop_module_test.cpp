// Where the executable looks for the desktop window's module.

#include "host/desktop_module.h"

#include <gtest/gtest.h>

namespace calepa {
namespace {

TEST(DesktopModule, IsLookedForBesideTheProgramThenInItsInstalledLibraryFolder) {
  const auto candidates = desktopModuleCandidates("/opt/calepa/bin/calepa");
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0], "/opt/calepa/bin/calepa-desktop.so");
  // Relative to the program, and normalised: an installation moved as a
  // whole still finds its module.
  EXPECT_TRUE(candidates[1].string().starts_with("/opt/calepa/lib")) << candidates[1];
  EXPECT_EQ(candidates[1].filename(), "calepa-desktop.so");
  EXPECT_EQ(candidates[1], candidates[1].lexically_normal());
}

}  // namespace
}  // namespace calepa
