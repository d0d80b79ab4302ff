#pragma once

// What an amount field shows and means while it is typed and once it loses
// the focus, as the page asks the host.

#include <string_view>

#include "core/json.h"

namespace calepa {

// { "text": the field's form of what parseAmount reads ("1 234,50"), or null
// when the text is not an amount (the field is left as typed) }.
Json amountFieldView(std::string_view typed);
// { "cents": what parseTypedAmount reads, or null when the text is not an
// amount }.
Json amountValueView(std::string_view typed);

}  // namespace calepa
