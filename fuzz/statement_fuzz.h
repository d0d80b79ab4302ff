#pragma once

// What every bank-file reader's fuzz target checks: arbitrary bytes read as a
// file of its format must give lines with a valid date and an amount other
// than 0, within the limits, and a reading that turns into JSON.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/dates.h"
#include "features/statements/statement.h"

namespace calepa::fuzz {

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The first byte chooses the options, as a user's choices would.
inline StatementOptions optionsOf(const std::uint8_t* data, std::size_t size) {
  StatementOptions options;
  if (size > 0) {
    options.dateOrder = static_cast<DateOrder>(data[0] % 3);
    if (data[0] & 0x80) options.mapping = CsvMapping{0, 1, (data[0] & 0x40) ? 2 : -1, 2, 3};
  }
  return options;
}

inline void checkReading(const StatementReading& reading) {
  for (const BankStatement& statement : reading.statements) {
    for (const StatementLine& line : statement.lines) {
      if (line.amount == Cents{0} || !parseIsoDate(line.date)) std::abort();
    }
  }
  (void)statementReadingJson(reading);
}

}  // namespace calepa::fuzz
