// Any bytes given to the file reader either load as a document, which then
// writes and reads back to the same text, or are refused as not a document.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "features/document/document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view kNow = "2026-01-15T10:00:00.000Z";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const calepa::AppData document = calepa::parseDocumentFile(bytes, kNow);
    const std::string text = calepa::serialiseDocument(document);
    // The canonical text is a fixed point of loading and saving.
    if (calepa::serialiseDocument(calepa::parseDocumentFile(text, kNow)) != text) std::abort();
  } catch (const calepa::CalepaFileError&) {
  }
  return 0;
}
