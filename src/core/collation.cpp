#include "core/collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include <memory>

namespace calepa {
namespace {

// The French collator at primary strength: letters compare by their base
// letter only, so case and accents never separate two names. It is built once;
// ICU collators may be used from several threads through their const methods.
const icu::Collator* frenchCollator() {
  static const std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(
        icu::Collator::createInstance(icu::Locale("fr", "FR"), status));
    if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
    made->setStrength(icu::Collator::PRIMARY);
    return made;
  }();
  return collator.get();
}

}  // namespace

int compareFrench(std::string_view a, std::string_view b) {
  const icu::Collator* collator = frenchCollator();
  UErrorCode status = U_ZERO_ERROR;
  if (collator != nullptr) {
    const UCollationResult result =
        collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_SUCCESS(status)) return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
  }
  // Without locale data, byte order still gives a stable, total order.
  return a < b ? -1 : a == b ? 0 : 1;
}

bool lessFrench(std::string_view a, std::string_view b) { return compareFrench(a, b) < 0; }

std::string upperFrench(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toUpper(icu::Locale::getFrench());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

}  // namespace calepa
