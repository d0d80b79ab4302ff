// Reads arbitrary bytes as a document text: whatever parses must write back to
// a text that reads back to the same value and writes back identically.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/json.h"

namespace {

// Equality after one write: infinities are written as null.
bool sameWritten(const calepa::Json& a, const calepa::Json& b) {
  using calepa::Json;
  if (a.isNumber() && !std::isfinite(a.asNumber())) return b.isNull();
  if (a.kind() != b.kind()) return false;
  if (a.isArray()) {
    const auto& x = a.asArray();
    const auto& y = b.asArray();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (!sameWritten(x[i], y[i])) return false;
    }
    return true;
  }
  if (a.isObject()) {
    const auto& x = a.asObject();
    const auto& y = b.asObject();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (x[i].first != y[i].first || !sameWritten(x[i].second, y[i].second)) return false;
    }
    return true;
  }
  return a == b;
}

bool startsWithBom(std::string_view bytes) { return bytes.substr(0, 3) == "\xEF\xBB\xBF"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string text = calepa::decodeUtf8(bytes);
  calepa::Json value;
  bool rawParsed = true;
  try {
    value = calepa::parseJson(bytes);
  } catch (const calepa::JsonSyntaxError&) {
    rawParsed = false;
  }
  // The reader replaces invalid bytes exactly as the decoder does, so the raw
  // bytes and the decoded text agree (a byte-order mark aside).
  try {
    calepa::Json decoded = calepa::parseJson(text);
    if (rawParsed ? !(decoded == value) : !startsWithBom(bytes)) std::abort();
    value = decoded;
  } catch (const calepa::JsonSyntaxError&) {
    if (rawParsed) std::abort();
    return 0;
  }
  // The same text read again after itself, in one list, where the reader
  // compares it with the names and texts it has just read, gives the same.
  const std::string twice = "[" + text + "," + text + "]";
  try {
    const calepa::Json list = calepa::parseJson(twice);
    if (!(list.asArray().at(1) == value)) std::abort();
  } catch (const calepa::JsonSyntaxError&) {
    std::abort();
  }
  std::string written = calepa::writeJson(value);
  calepa::Json again = calepa::parseJson(written);
  if (!sameWritten(value, again)) std::abort();
  if (calepa::writeJson(again) != written) std::abort();
  return 0;
}
