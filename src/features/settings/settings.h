#pragma once

// Computations of the settings screen.

namespace calepa {

struct AppData;

// Whether the document holds anything of the user's: at least one account,
// operation, recurring operation or budget.
bool documentHasContent(const AppData& document);

}  // namespace calepa
