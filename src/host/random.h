#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace calepa {

// `bytes` random bytes from the kernel (getrandom), in lower-case hex. Throws
// std::system_error when the kernel gives none.
std::string randomHex(std::size_t bytes);

// Compares two texts in a time that does not depend on where they differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace calepa
