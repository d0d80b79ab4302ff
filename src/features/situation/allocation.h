#pragma once

// The ring chart of the household's gross assets: one slice per kind of asset
// whose total is above 0, with its percentage, its outline and where its label
// goes. Drawn in a 360 by 360 box centred on (180, 180), between the radii 108
// and 70; angles are radians from the top, growing clockwise.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/money.h"

namespace calepa {

// The totals the chart splits, in cents.
struct AllocationTotals {
  Cents realEstate = Cents{0};
  Cents lifeInsurance = Cents{0};
  Cents cash = Cents{0};
  Cents investment = Cents{0};
  Cents gross = Cents{0};  // may include negative class totals, which make no slice
};

struct LabelPoint {
  double x = 0.0;
  double y = 0.0;
};

struct AllocationSlice {
  std::string key;     // realEstate, lifeInsurance, cash, investment
  std::string colour;  // "#0a66c2"
  std::string text;    // "Immobilier"
  Cents amount = Cents{0};
  int tenths = 0;           // tenths of a percent, the slices adding up to 1000
  std::string percentText;  // "33,4 %"
  double startAngle = 0.0, endAngle = 0.0;
  std::string path;       // SVG path data
  bool fullRing = false;  // two circles, filled with the even-odd rule
  bool labelOnRing = false;
  LabelPoint label;
  // The leader line of an outside label, when it is long enough to draw.
  std::optional<LabelPoint> leaderStart, leaderEnd;
};

// Each amount's share of 1000 tenths of a percent: the integer parts, then the
// tenths still missing one each to the largest fractional parts, the earlier
// amount first on equal fractions. The amounts are above 0.
std::vector<int> percentsInTenths(const std::vector<Cents>& amounts);
// "33,4 %", the space a no-break one.
std::string tenthsText(int tenths);

// The angles moved apart until neighbours (the last and the first across a
// full turn) are at least 0.34 radian apart, each pair too close moving both
// by half the shortfall; in the order given, brought into [0, 2π) when there
// are two or more.
std::vector<double> spreadLabelAngles(std::vector<double> angles);

// The outline of a slice from `start` to `end`: the outer arc clockwise, a line
// in, the inner arc back, closed.
std::string ringSlicePath(double start, double end);
// The whole ring: the outer and the inner circle.
std::string fullRingPath();

// The slices of the totals above 0 in the order real estate, life insurance,
// cash, investments; empty when none is above 0.
std::vector<AllocationSlice> allocationSlices(const AllocationTotals& totals);

// The chart as the page draws it: {"slices": [...], "separated", "description",
// "gross": "…"}; see the GrossAllocation type of the situation screen.
Json allocationView(const AllocationTotals& totals);

}  // namespace calepa
