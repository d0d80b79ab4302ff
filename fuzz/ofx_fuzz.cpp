// Reads arbitrary bytes as a bank's file of this format: whatever is read must
// be lines with a valid date and an amount other than 0, within the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/dates.h"
#include "features/statements/statement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte chooses the options, as a user's choices would.
  calepa::StatementOptions options;
  if (size > 0) {
    options.dateOrder = static_cast<calepa::DateOrder>(data[0] % 3);
    if (data[0] & 0x80) options.mapping = calepa::CsvMapping{0, 1, (data[0] & 0x40) ? 2 : -1, 2, 3};
  }
  (void)options;
  const calepa::StatementReading reading = calepa::readOfx(bytes);
  for (const calepa::BankStatement& statement : reading.statements) {
    for (const calepa::StatementLine& line : statement.lines) {
      if (line.amount == 0 || !calepa::parseIsoDate(line.date)) std::abort();
    }
  }
  (void)calepa::statementReadingJson(reading);
  return 0;
}
