/*
 * Draws random bytes from the kernel as hex text, for the token and the dialog identifiers, and
 * compares texts without stopping at the first difference.
 */
#include "host/random.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace calepa {

std::string randomHex(std::size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  std::size_t filled = 0;
  while (filled < bytes) {
    // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop asks
    // for the rest.
    ssize_t got = ::getrandom(buffer.data() + filled, bytes - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw std::system_error(errno, std::generic_category(), "getrandom");
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char byte : buffer) {
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Gathers every differing bit, so one mismatch anywhere leaves a non-zero result.
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

}  // namespace calepa
