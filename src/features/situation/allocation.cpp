/*
 * Lays out the ring chart of a household's wealth: from four totals it works out the slices, their
 * SVG paths, their percentages and where their labels go. allocationSlices does the work in
 * passes. It first drops the empty classes, then sets angles and percentages, then places the
 * labels that fit on the ring, and last spreads the others around it, which needs all their angles
 * at once. allocationView turns the result into JSON. Angles are in radians, clockwise from the
 * top, and lengths are in the units of the drawing, whose centre is at 180, 180.
 */
#include "features/situation/allocation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <numeric>
#include <utility>

#include "core/texts.h"

namespace calepa {
namespace {

constexpr double kCentre = 180.0;
constexpr double kOuterRadius = 108.0;
constexpr double kInnerRadius = 70.0;
// Halfway between the inner and outer radius: (70 + 108) / 2.
constexpr double kOnRingRadius = 89.0;
constexpr double kOutsideLabelRadius = 150.0;
constexpr double kLeaderRadius = 110.0;
constexpr double kLeaderGap = 16.0;
constexpr double kShortestLeader = 20.0;
// The narrowest slice, in radians, that carries its label on the ring: about 45 degrees, or 12.4 %
// of the total.
constexpr double kOnRingSpan = 0.78;
// The smallest angle between two outside labels. At radius 150 it makes an arc of 51 units.
constexpr double kLabelGap = 0.34;
constexpr double kFullTurn = 2.0 * std::numbers::pi;
constexpr double kFullRingTolerance = 0.001;

struct SliceKind {
  std::string_view key, colour, textKey;
};
// In the order of the `amounts` array in allocationSlices, which is matched to it by index.
// Changing one without the other would give a class the name and colour of its neighbour.
constexpr std::array<SliceKind, 4> kKinds = {{
    {"realEstate", "#0a66c2", "situation.wealth.realEstateTitle"},
    {"lifeInsurance", "#0f7a4a", "situation.wealth.classes.lifeInsurance"},
    {"cash", "#8f5a08", "situation.wealth.classes.cash"},
    {"investment", "#6b3fa0", "situation.wealth.classes.investment"},
}};

// A coordinate rounded to two decimals in its shortest form (180, 72.5); never
// "-0".
std::string coordinate(double value) {
  double rounded = std::round(value * 100.0) / 100.0;
  // Negative zero equals 0.0, so this assignment only removes its sign.
  if (rounded == 0.0) rounded = 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", rounded);
  std::string written = text;
  while (written.back() == '0') written.pop_back();
  // The point stops the removal of zeros: "180.00" becomes "180." and then "180", with the zero of
  // the whole part kept.
  if (written.back() == '.') written.pop_back();
  return written;
}

LabelPoint pointAt(double radius, double angle) {
  // Sine goes with x and a negated cosine with y, because y grows downwards in SVG. Angle 0 is
  // thus the top, and a quarter turn at radius 108 gives 288, 180.
  return {kCentre + radius * std::sin(angle), kCentre - radius * std::cos(angle)};
}

double rounded2(double value) {
  const double rounded = std::round(value * 100.0) / 100.0;
  return rounded == 0.0 ? 0.0 : rounded;
}

LabelPoint roundedPoint(LabelPoint point) { return {rounded2(point.x), rounded2(point.y)}; }

std::string written(const LabelPoint& point) {
  return coordinate(point.x) + " " + coordinate(point.y);
}

double normalised(double angle) {
  angle = std::fmod(angle, kFullTurn);
  // fmod keeps the sign of its argument, so a negative angle needs one more turn: -0.5 becomes
  // about 5.78.
  return angle < 0.0 ? angle + kFullTurn : angle;
}

Json pointJson(const LabelPoint& point) {
  return Json(JsonObject{{"x", Json(point.x)}, {"y", Json(point.y)}});
}

}  // namespace

// Shares out exactly 1000 tenths of a percent by largest remainder, so that the displayed
// percentages add up to 100. Three equal amounts get 333 each, and the one left over goes to the
// first: 334, 333, 333. Amounts must not be negative; a sum of 0 gives only zeros.
std::vector<int> percentsInTenths(const std::vector<Cents>& amounts) {
  std::vector<int> tenths(amounts.size(), 0);
  if (amounts.empty()) return tenths;
  long double sum = 0;
  for (Cents amount : amounts) sum += static_cast<long double>(amount.value());
  if (sum <= 0) return tenths;
  std::vector<long double> fractions(amounts.size());
  int given = 0;
  for (std::size_t i = 0; i < amounts.size(); ++i) {
    const long double share = static_cast<long double>(amounts[i].value()) * 1000 / sum;
    const long double whole = std::floor(share);
    tenths[i] = static_cast<int>(whole);
    fractions[i] = share - whole;
    given += tenths[i];
  }
  std::vector<std::size_t> order(amounts.size());
  std::iota(order.begin(), order.end(), 0);
  // The stable sort gives equal fractions to the earlier amount, so the same input always shows
  // the same percentages.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return fractions[a] > fractions[b]; });
  // Rounding down loses less than one tenth per amount, so each amount gets at most one back.
  for (std::size_t k = 0; given < 1000; k = (k + 1) % order.size(), ++given) {
    ++tenths[order[k]];
  }
  return tenths;
}

std::string tenthsText(int tenths) {
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + "\u00a0%";
}

std::vector<double> spreadLabelAngles(std::vector<double> angles) {
  const std::size_t count = angles.size();
  if (count < 2) return angles;
  for (double& angle : angles) angle = normalised(angle);
  std::vector<std::size_t> order(count);
  // Moving one pair can bring a label too close to its other neighbour, hence the repeated passes,
  // each sorted anew. The limit ends the loop even if rounding keeps a gap just under the minimum.
  for (std::size_t pass = 0; pass < 3 * count; ++pass) {
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return angles[a] < angles[b]; });
    bool moved = false;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t current = order[k];
      const std::size_t next = order[(k + 1) % count];
      double gap = angles[next] - angles[current];
      // The last label is followed by the first, one turn further on. For 0.05 and 6.2 the gap is
      // about 0.13, not a negative number, and they part across the top.
      if (k + 1 == count) gap += kFullTurn;
      if (gap >= kLabelGap) continue;
      const double shift = (kLabelGap - gap) / 2.0;
      angles[current] -= shift;
      angles[next] += shift;
      moved = true;
    }
    if (!moved) break;
  }
  return angles;
}

// Goes clockwise along the outer arc, straight in to the inner radius, and back the other way. The
// large-arc flag is needed above half a turn, otherwise SVG would draw the shorter arc between the
// same two points.
std::string ringSlicePath(double start, double end) {
  const std::string largeArc = end - start > std::numbers::pi ? "1" : "0";
  const std::string outer = coordinate(kOuterRadius);
  const std::string inner = coordinate(kInnerRadius);
  return "M " + written(pointAt(kOuterRadius, start)) + " A " + outer + " " + outer + " 0 " +
         largeArc + " 1 " + written(pointAt(kOuterRadius, end)) + " L " +
         written(pointAt(kInnerRadius, end)) + " A " + inner + " " + inner + " 0 " + largeArc +
         " 0 " + written(pointAt(kInnerRadius, start)) + " Z";
}

// An SVG arc whose ends coincide draws nothing, so each circle is made of two half turns. Both
// circles turn the same way, so the hole appears only with the even-odd fill rule.
std::string fullRingPath() {
  const auto circle = [](double radius) {
    const std::string r = coordinate(radius);
    const std::string top = written(pointAt(radius, 0.0));
    const std::string bottom = written(pointAt(radius, std::numbers::pi));
    return "M " + top + " A " + r + " " + r + " 0 1 1 " + bottom + " A " + r + " " + r + " 0 1 1 " +
           top + " Z";
  };
  return circle(kOuterRadius) + " " + circle(kInnerRadius);
}

std::vector<AllocationSlice> allocationSlices(const AllocationTotals& totals) {
  const std::array<Cents, 4> amounts = {totals.realEstate, totals.lifeInsurance, totals.cash,
                                        totals.investment};
  std::vector<AllocationSlice> slices;
  std::vector<Cents> kept;
  long double sum = 0;
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    // Classes at zero or below get no slice and do not count in the sum, so the shares are
    // relative to the positive classes alone.
    if (amounts[i] <= Cents{0}) continue;
    AllocationSlice slice;
    slice.key = kKinds[i].key;
    slice.colour = kKinds[i].colour;
    slice.text = translate(kKinds[i].textKey);
    slice.amount = amounts[i];
    slices.push_back(std::move(slice));
    kept.push_back(amounts[i]);
    sum += static_cast<long double>(amounts[i].value());
  }
  if (slices.empty()) return slices;
  const std::vector<int> tenths = percentsInTenths(kept);
  double start = 0.0;
  for (std::size_t i = 0; i < slices.size(); ++i) {
    AllocationSlice& slice = slices[i];
    slice.tenths = tenths[i];
    slice.percentText = tenthsText(tenths[i]);
    // Angles come from the exact amounts, not the rounded tenths. The last slice ends at the full
    // turn itself, so that rounding leaves no sliver open. With amounts 3 and 1, the slices run
    // from 0 to 4.71 and from there to 6.28.
    const double end =
        i + 1 == slices.size()
            ? kFullTurn
            : start + static_cast<double>(static_cast<long double>(slice.amount.value()) / sum) *
                          kFullTurn;
    slice.startAngle = start;
    slice.endAngle = end;
    start = end;
  }
  // Labels: on the ring for wide slices, outside (spread apart) for narrow ones.
  std::vector<std::size_t> outside;
  std::vector<double> outsideAngles;
  for (std::size_t i = 0; i < slices.size(); ++i) {
    AllocationSlice& slice = slices[i];
    const double span = slice.endAngle - slice.startAngle;
    // Also true of a slice that leaves almost nothing to the others, whose start and end could
    // round to the same point. The label goes to the top of the ring.
    if (span >= kFullTurn - kFullRingTolerance) {
      slice.fullRing = true;
      slice.path = fullRingPath();
      slice.labelOnRing = true;
      slice.label = roundedPoint(pointAt(kOnRingRadius, 0.0));
      continue;
    }
    slice.path = ringSlicePath(slice.startAngle, slice.endAngle);
    const double middle = (slice.startAngle + slice.endAngle) / 2.0;
    if (span >= kOnRingSpan) {
      slice.labelOnRing = true;
      slice.label = roundedPoint(pointAt(kOnRingRadius, middle));
    } else {
      outside.push_back(i);
      outsideAngles.push_back(middle);
    }
  }
  // Works on a copy: outsideAngles keeps the true middles, which the leader lines start from.
  const std::vector<double> spread = spreadLabelAngles(outsideAngles);
  for (std::size_t k = 0; k < outside.size(); ++k) {
    AllocationSlice& slice = slices[outside[k]];
    const LabelPoint label = pointAt(kOutsideLabelRadius, spread[k]);
    const LabelPoint from = pointAt(kLeaderRadius, outsideAngles[k]);
    slice.label = roundedPoint(label);
    const double dx = label.x - from.x;
    const double dy = label.y - from.y;
    const double distance = std::hypot(dx, dy);
    if (distance > kShortestLeader) {
      // Ends the leader kLeaderGap short of the label's point. For a label that was not moved, the
      // distance is 150 - 110 = 40, so the line covers 24 / 40 = 0.6 of the way.
      const double reach = (distance - kLeaderGap) / distance;
      // Both ends are set together; allocationView tests only the start before reading the two.
      slice.leaderStart = roundedPoint(from);
      slice.leaderEnd = roundedPoint({from.x + dx * reach, from.y + dy * reach});
    }
  }
  return slices;
}

Json allocationView(const AllocationTotals& totals) {
  const std::vector<AllocationSlice> slices = allocationSlices(totals);
  JsonArray items;
  std::string description;
  for (const AllocationSlice& slice : slices) {
    // The separator goes before each slice but the first, which leaves no trailing one. Without
    // slices the description is empty.
    if (!description.empty()) description += ". ";
    description += slice.text + " " + slice.percentText;
    items.emplace_back(JsonObject{
        {"key", Json(slice.key)},
        {"colour", Json(slice.colour)},
        {"text", Json(slice.text)},
        {"amount", Json(formatWholeAmount(slice.amount))},
        {"percent", Json(slice.percentText)},
        {"title", Json(slice.text + " " + slice.percentText)},
        {"path", Json(slice.path)},
        {"fullRing", Json(slice.fullRing)},
        {"labelOnRing", Json(slice.labelOnRing)},
        {"label", pointJson(slice.label)},
        {"leader", slice.leaderStart ? Json(JsonObject{{"from", pointJson(*slice.leaderStart)},
                                                       {"to", pointJson(*slice.leaderEnd)}})
                                     : Json()},
    });
  }
  // The gross amount is the caller's total, not the sum of the slices, so it can differ from them
  // when a class was left out.
  return Json(JsonObject{
      {"slices", Json(std::move(items))},
      {"separated", Json(slices.size() > 1)},
      {"description", Json(std::move(description))},
      {"grossLabel", Json(translate("situation.wealth.gross"))},
      {"gross", Json(formatWholeAmount(totals.gross))},
  });
}

}  // namespace calepa
