/*
 * Makes version-4 UUID texts: both sources fill 16 bytes, random or counted, set the version and
 * variant bits, and share one function that writes them out.
 */
#include "core/ids.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace calepa {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// 8-4-4-4-12 lower-case hexadecimal groups of the 16 bytes.
std::string writeUuid(const std::array<unsigned char, 16>& bytes) {
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace

std::string newId() {
  std::array<unsigned char, 16> bytes{};
  std::size_t filled = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // from what is already filled.
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(got);
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return writeUuid(bytes);
}

std::string SequentialIdSource::next() {
  std::array<unsigned char, 16> bytes{};
  bytes[6] = 0x40;
  bytes[8] = 0x80;
  const std::uint64_t number = counter_++;
  // The low 48 bits fill bytes 15 down to 10, the last group, so number 258 ends in 0102.
  for (std::size_t i = 0; i < 6; ++i) {
    bytes[15 - i] = static_cast<unsigned char>(number >> (8 * i));
  }
  return writeUuid(bytes);
}

}  // namespace calepa
