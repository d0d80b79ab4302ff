#pragma once

// French ordering of names for display: case and accents are ignored
// ("école" sorts with "Ecole", before "Étude"). The ICU collator is created once
// and shared; it is safe to use from several threads.

#include <string>
#include <string_view>

namespace calepa {

// Negative, 0 or positive as a sorts before, with or after b (UTF-8 texts).
int compareFrench(std::string_view a, std::string_view b);
// compareFrench(a, b) < 0; for std::sort and friends.
bool lessFrench(std::string_view a, std::string_view b);
// The text in French upper case ("Équipe" from "équipe").
std::string upperFrench(std::string_view text);

}  // namespace calepa
