/*
 * Sets one member of a JSON record, working out from a given order where a missing member belongs.
 */
#include "features/document/change.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace calepa {

Json withMemberInOrder(const Json& record, std::string_view name, Json value,
                       std::span<const std::string_view> order) {
  if (!record.isObject() || record.find(name) != nullptr)
    return record.with(name, std::move(value));
  // Members outside the order rank -1, so neither search below uses them as a landmark.
  const auto rank = [&](std::string_view member) -> std::ptrdiff_t {
    const auto found = std::find(order.begin(), order.end(), member);
    return found == order.end() ? -1 : found - order.begin();
  };
  const std::ptrdiff_t own = rank(name);
  if (own < 0) return record.with(name, std::move(value));
  const JsonObject& members = record.asObject();
  // After the last member that the order puts before this one; with none,
  // before the first member that the order puts after it.
  std::size_t at = members.size();
  bool afterEarlier = false;
  // Runs to the end, so the last earlier member wins. With the order a, b, c, adding b to {a, x,
  // c} gives position 1, right after a and before the unknown x.
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::ptrdiff_t r = rank(members[i].first);
    if (r >= 0 && r < own) {
      at = i + 1;
      afterEarlier = true;
    }
  }
  // With the same order, adding b to {x, c} finds no earlier member and lands before c; if no
  // known member is present, it goes last.
  if (!afterEarlier) {
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (rank(members[i].first) > own) {
        at = i;
        break;
      }
    }
  }
  JsonObject copy = members;
  copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(at),
              JsonMember(std::string(name), std::move(value)));
  return Json(std::move(copy));
}

}  // namespace calepa
