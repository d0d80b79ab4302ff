// Reads arbitrary bytes as a bank's OFX file; statement_fuzz.h says what
// must hold of whatever is read.
#include "statement_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace calepa::fuzz;
  checkReading(calepa::readOfx(bytesOf(data, size)));
  return 0;
}
