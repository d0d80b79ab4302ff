// Reads arbitrary bytes as a bank's QIF file; statement_fuzz.h says what
// must hold of whatever is read.
#include "statement_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace calepa::fuzz;
  checkReading(calepa::readQif(bytesOf(data, size), optionsOf(data, size)));
  return 0;
}
