#pragma once

// What the situation's dialogs show while amounts are typed.

#include <string_view>

#include "core/json.h"

namespace calepa {

// { "text": the form of a whole-euro field once it loses the focus ("1 235"),
// or null when the text is not an amount }.
Json wholeEuroFieldView(std::string_view typed);
// What the expense dialog's disabled amount shows while detail lines are
// typed: { "text": the sum of the amounts (one per line of `amounts`) that
// parse and are above 0, in whole euros, or "" when none does }.
Json expenseDetailSumView(std::string_view amounts);

}  // namespace calepa
