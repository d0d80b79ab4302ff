#pragma once

// The French texts of the interface, looked up by dotted key ("accounts.add").
// The catalogue is one JSON tree compiled into the program: groups are
// objects, texts are strings. The interface receives the same tree.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace calepa {

// The catalogue's JSON text, exactly as the resource file holds it.
extern const std::string_view calepaTextsJson;

// The parsed catalogue, built on first use and shared afterwards.
const Json& textCatalogue();

// The text stored under the dotted key in the catalogue. The key itself comes
// back unchanged when any segment is missing, when the path passes through a
// text, or when it ends on a group: a missing text shows its key on screen and
// is never an error.
std::string lookupText(const Json& catalogue, std::string_view key);

// The text under the key in the program's catalogue, placeholders left intact.
std::string translate(std::string_view key);

// Placeholder names with their already formatted values, for example
// {{"month", "mars"}} for the placeholder {month}.
using TextParams = std::vector<std::pair<std::string, std::string>>;

// Replaces, for each parameter, the first occurrence of "{name}" in the text by
// its value. Values are inserted as they are: a value that itself looks like a
// placeholder is never replaced in turn.
std::string fillPlaceholders(std::string_view text, const TextParams& params);

// translate followed by fillPlaceholders.
std::string translate(std::string_view key, const TextParams& params);

}  // namespace calepa
