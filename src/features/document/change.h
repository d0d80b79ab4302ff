#pragma once

// What every document change needs from its caller: the instant of the change
// and a source of new identifiers. Features never read the clock nor draw
// random numbers themselves, so a change is a pure function of its inputs.

#include <span>
#include <string>
#include <string_view>

#include "core/ids.h"
#include "core/json.h"

namespace calepa {

struct ChangeContext {
  std::string now;  // timestamp of the change ("2025-03-05T13:07:09.042Z")
  IdSource& ids;
};

// A copy of the record with the member set. A member already present is
// replaced where it stands; a missing one is inserted where `order` (the
// member order in which the record is written when new) puts it, after the
// known members that come before it. Unknown members keep their places.
Json withMemberInOrder(const Json& record, std::string_view name, Json value,
                       std::span<const std::string_view> order);

}  // namespace calepa
