/*
 * Checks how the totals of the asset classes become a ring chart, from shares in tenths of a
 * percent and label angles to SVG paths and finished slices. Angles are in radians, starting at
 * the top and growing clockwise, around the centre (180, 180) with y pointing down.
 * allocationSlices brings the pieces together: it leaves out classes that are not above zero, then
 * gives each slice its path, percentage and label. Narrow slices get their label outside the ring,
 * with a leader line.
 */
#include "features/situation/allocation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>

namespace calepa {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(PercentsInTenthsTest, AddsUpToAThousandGivingTheMissingTenthsToTheLargestFractions) {
  // Each share is rounded down, then the missing tenths go one by one to the largest fractions.
  // Seven equal amounts are 142.857 tenths each: rounded down they add up to 994, so the first six
  // gain one and the last stays at 142. Plain rounding would give 143 seven times, or 1001.
  const struct {
    std::vector<Cents> amounts;
    std::vector<int> tenths;
  } cases[] = {
      {{Cents{1}, Cents{1}, Cents{1}}, {334, 333, 333}},  // equal fractions: the earlier first
      {{Cents{5}}, {1000}},                               // a single amount
      {{Cents{1}, Cents{2}}, {333, 667}},                 // 333.3 and 666.7
      {{Cents{1}, Cents{1}, Cents{1}, Cents{1}, Cents{1}, Cents{1}, Cents{1}},
       {143, 143, 143, 143, 143, 143, 142}},
      {{Cents{999999}, Cents{1}}, {1000, 0}},  // a tiny share may round to 0
      {{Cents{2}, Cents{1}, Cents{2}, Cents{1}},
       {333, 167, 333, 167}},  // 333.3, 166.7, 333.3, 166.7
  };
  for (const auto& each : cases) {
    const std::vector<int> tenths = percentsInTenths(each.amounts);
    EXPECT_EQ(tenths, each.tenths);
    EXPECT_EQ(std::accumulate(tenths.begin(), tenths.end(), 0), 1000);
  }
  EXPECT_EQ(tenthsText(334), "33,4\u00a0%");
  EXPECT_EQ(tenthsText(1000), "100,0\u00a0%");
  // Values under ten tenths still need the zero before the comma.
  EXPECT_EQ(tenthsText(5), "0,5\u00a0%");
}

// The smallest distance between neighbours on the circle.
double smallestGap(std::vector<double> angles) {
  // Sorting a copy puts neighbours side by side, whatever order the labels came in.
  std::sort(angles.begin(), angles.end());
  // Starts with the gap across the top, which the loop cannot see: for 0.1 and 6.2 it is about
  // 0.18, while their plain difference is 6.1. The list must not be empty, as front and back need
  // an element.
  double smallest = angles.front() + 2 * kPi - angles.back();
  for (std::size_t i = 1; i < angles.size(); ++i) {
    smallest = std::min(smallest, angles[i] - angles[i - 1]);
  }
  return smallest;
}

TEST(SpreadLabelAnglesTest, MovesCloseLabelsApartSymmetricallyAndLeavesFarOnesAlone) {
  // The labels are 0.1 apart and need 0.34, so each moves by half of the missing 0.24: 1.0 becomes
  // 0.88 and 1.1 becomes 1.22.
  const std::vector<double> pair = spreadLabelAngles({1.0, 1.1});
  EXPECT_NEAR(pair[0], 0.88, 1e-9);
  EXPECT_NEAR(pair[1], 1.22, 1e-9);

  const std::vector<double> far = spreadLabelAngles({0.5, 2.0, 4.0});
  // Compared exactly: labels that are already far enough apart must not shift even by a rounding
  // error.
  EXPECT_EQ(far, (std::vector<double>{0.5, 2.0, 4.0}));

  // Across the top: the last and the first are neighbours; angles come back
  // into [0, 2π).
  const std::vector<double> across = spreadLabelAngles({-0.05, 0.05});
  EXPECT_NEAR(smallestGap(across), 0.34, 1e-9);
  for (double angle : across) EXPECT_TRUE(angle >= 0.0 && angle < 2 * kPi + 0.2);

  const std::vector<double> crowd = spreadLabelAngles({3.0, 3.05, 3.1, 3.12});
  // The passes are bounded (three per label), so a tight crowd may end a
  // hair short of the gap, never overlapping.
  EXPECT_GE(smallestGap(crowd), 0.33);
  // The order around the circle is kept.
  EXPECT_LT(crowd[0], crowd[1]);
  EXPECT_LT(crowd[2], crowd[3]);

  // A lone label has no neighbour to avoid, and its angle comes back as given, even above 2π.
  EXPECT_EQ(spreadLabelAngles({7.0}), std::vector<double>{7.0});
}

TEST(RingSlicePathTest, DrawsTheOuterArcALineInAndTheInnerArcBack) {
  // The outer radius is 108 and the inner one 70, so angle 0 starts at (180, 72) and a quarter
  // turn ends at (288, 180). The inner arc has sweep flag 0 because it runs backwards to close the
  // shape.
  EXPECT_EQ(ringSlicePath(0.0, kPi / 2),
            "M 180 72 A 108 108 0 0 1 288 180 L 250 180 A 70 70 0 0 0 180 110 Z");
  // More than half a turn takes the large arc.
  EXPECT_EQ(ringSlicePath(0.0, 3 * kPi / 2),
            "M 180 72 A 108 108 0 1 1 72 180 L 110 180 A 70 70 0 1 0 180 110 Z");
  // An SVG arc that ends where it starts draws nothing, so each circle is made of two half turns.
  // Both circles turn the same way, so the hole shows only with the even-odd fill rule; nonzero
  // would paint it over.
  EXPECT_EQ(fullRingPath(),
            "M 180 72 A 108 108 0 1 1 180 288 A 108 108 0 1 1 180 72 Z "
            "M 180 110 A 70 70 0 1 1 180 250 A 70 70 0 1 1 180 110 Z");
}

TEST(AllocationSlicesTest, ASingleClassIsAFullRingLabelledAtTheTop) {
  // The share is taken of the classes above zero, 500 out of 500, and not of the gross 300, which
  // the negative investment lowers.
  const std::vector<AllocationSlice> slices = allocationSlices({.realEstate = Cents{0},
                                                                .lifeInsurance = Cents{0},
                                                                .cash = Cents{500},
                                                                .investment = Cents{-200},
                                                                .gross = Cents{300}});
  ASSERT_EQ(slices.size(), 1u);
  EXPECT_EQ(slices[0].key, "cash");
  EXPECT_TRUE(slices[0].fullRing);
  EXPECT_EQ(slices[0].path, fullRingPath());
  EXPECT_EQ(slices[0].percentText, "100,0\u00a0%");
  EXPECT_TRUE(slices[0].labelOnRing);
  EXPECT_DOUBLE_EQ(slices[0].label.x, 180.0);
  // The label sits at radius 89, midway between 70 and 108, and at the top rather than at the
  // slice's middle angle, which would be the bottom.
  EXPECT_DOUBLE_EQ(slices[0].label.y, 91.0);
}

TEST(AllocationSlicesTest, FollowsTheClassOrderAndLabelsNarrowSlicesOutside) {
  // 90 % real estate, 5 % life insurance, 5 % investments (cash is negative).
  const std::vector<AllocationSlice> slices = allocationSlices({.realEstate = Cents{9000},
                                                                .lifeInsurance = Cents{500},
                                                                .cash = Cents{-100},
                                                                .investment = Cents{500},
                                                                .gross = Cents{9900}});
  ASSERT_EQ(slices.size(), 3u);
  EXPECT_EQ(slices[0].key, "realEstate");
  EXPECT_EQ(slices[0].colour, "#0a66c2");
  EXPECT_EQ(slices[1].key, "lifeInsurance");
  EXPECT_EQ(slices[2].key, "investment");
  // The base is 10000, the sum of the three positive classes; dividing by the gross 9900 would
  // give 90,9.
  EXPECT_EQ(slices[0].percentText, "90,0\u00a0%");
  EXPECT_EQ(slices[1].percentText, "5,0\u00a0%");
  EXPECT_TRUE(slices[0].labelOnRing);
  EXPECT_FALSE(slices[1].labelOnRing);
  EXPECT_FALSE(slices[2].labelOnRing);
  EXPECT_DOUBLE_EQ(slices[2].endAngle, 2 * kPi);
  // The two outside labels sit on radius 150 at least 0.34 radian apart.
  const auto angleOf = [](const LabelPoint& p) { return std::atan2(p.x - 180.0, 180.0 - p.y); };
  // Each 5 % slice covers about 0.314 radian, so the two middle angles are closer than the 0.34
  // required and the labels really have to move. That is why the leader is checked against the
  // slice's own middle and the label only by its radius and distance.
  for (const AllocationSlice* slice : {&slices[1], &slices[2]}) {
    EXPECT_NEAR(std::hypot(slice->label.x - 180.0, slice->label.y - 180.0), 150.0, 0.01);
    ASSERT_TRUE(slice->leaderStart.has_value());
    // The leader starts at radius 110 at the slice's own middle angle.
    const double middle = (slice->startAngle + slice->endAngle) / 2;
    EXPECT_NEAR(slice->leaderStart->x, 180.0 + 110.0 * std::sin(middle), 0.01);
    // And stops 16 units before the label.
    EXPECT_NEAR(
        std::hypot(slice->label.x - slice->leaderEnd->x, slice->label.y - slice->leaderEnd->y),
        16.0, 0.02);
  }
  // atan2 gives angles between -π and π, so the plain difference may go the long way round; the
  // shorter of the two ways is the one compared.
  const double gap = std::abs(angleOf(slices[1].label) - angleOf(slices[2].label));
  EXPECT_GE(std::min(gap, 2 * kPi - gap), 0.34 - 0.001);
}

TEST(AllocationSlicesTest, NoSliceWhenNoTotalIsAboveZero) {
  EXPECT_TRUE(
      allocationSlices({.realEstate = Cents{0}, .lifeInsurance = Cents{-5}, .gross = Cents{-5}})
          .empty());
  const Json view =
      allocationView({.realEstate = Cents{0}, .lifeInsurance = Cents{-5}, .gross = Cents{-5}});
  EXPECT_TRUE(view.find("slices")->asArray().empty());
  // The gross is shown even when there is no slice: -5 cents comes to 0 whole euros and keeps its
  // minus sign.
  EXPECT_EQ(view.find("gross")->asString(), "-0\u00a0€");
}

}  // namespace
}  // namespace calepa
