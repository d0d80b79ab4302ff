#include "core/texts.h"

#include <algorithm>

namespace calepa {

const Json& textCatalogue() {
  static const Json catalogue = parseJson(calepaTextsJson);
  return catalogue;
}

std::string lookupText(const Json& catalogue, std::string_view key) {
  const Json* entry = &catalogue;
  std::size_t start = 0;
  while (true) {
    const std::size_t stop = key.find('.', start);
    const std::string_view segment =
        key.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start);
    // find gives nullptr for a text as well as for a missing member, so a key
    // that continues below a text falls back to the key like a missing one.
    entry = entry->find(segment);
    if (entry == nullptr) return std::string(key);
    if (stop == std::string_view::npos) break;
    start = stop + 1;
  }
  return std::string(entry->isString() ? entry->asString() : key);
}

std::string translate(std::string_view key) { return lookupText(textCatalogue(), key); }

std::string fillPlaceholders(std::string_view text, const TextParams& params) {
  struct Replacement {
    std::size_t position;
    std::size_t length;
    const std::string* value;
  };
  // Every position is found in the original text before anything is inserted,
  // so a value is never searched for a later placeholder.
  std::vector<Replacement> replacements;
  for (const auto& [name, value] : params) {
    const std::string placeholder = "{" + name + "}";
    const std::size_t position = text.find(placeholder);
    if (position == std::string_view::npos) continue;
    const bool overlaps = std::any_of(replacements.begin(), replacements.end(), [&](const auto& r) {
      return position < r.position + r.length && r.position < position + placeholder.size();
    });
    if (!overlaps) replacements.push_back({position, placeholder.size(), &value});
  }
  std::sort(replacements.begin(), replacements.end(),
            [](const auto& a, const auto& b) { return a.position < b.position; });

  std::string out;
  std::size_t copied = 0;
  for (const auto& r : replacements) {
    out.append(text.substr(copied, r.position - copied));
    out.append(*r.value);
    copied = r.position + r.length;
  }
  out.append(text.substr(copied));
  return out;
}

std::string translate(std::string_view key, const TextParams& params) {
  return fillPlaceholders(translate(key), params);
}

}  // namespace calepa
