#include "storage/browser_store.h"

#include "core/clock.h"
#include "core/json.h"
#include "features/document/document.h"
#include "storage/local_store.h"

namespace calepa {

std::string compactJsonText(std::string_view indented) {
  std::string compact;
  compact.reserve(indented.size());
  bool inString = false;
  for (std::size_t i = 0; i < indented.size(); ++i) {
    const char c = indented[i];
    if (inString) {
      compact += c;
      if (c == '\\' && i + 1 < indented.size()) {
        compact += indented[++i];
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
      compact += c;
    } else if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
      compact += c;
    }
  }
  return compact;
}

BrowserStore::BrowserStore(LocalStore& local, const Clock& clock) : local_(local), clock_(clock) {}

std::shared_ptr<const AppData> BrowserStore::loadCopy() const {
  const std::optional<std::string> stored = local_.get(kAppDataKey);
  if (!stored || stored->empty()) return nullptr;
  try {
    return std::make_shared<const AppData>(
        normaliseDocument(parseJson(*stored), nowTimestamp(clock_)));
  } catch (const JsonSyntaxError&) {
    return nullptr;
  }
}

std::shared_ptr<const AppData> BrowserStore::load() const {
  if (auto copy = loadCopy()) return copy;
  return std::make_shared<const AppData>(defaultDocument(nowTimestamp(clock_)));
}

void BrowserStore::save(const AppData& document, NewerMark mark) {
  std::string text = compactJsonText(serialiseDocument(document));
  switch (mark) {
    case NewerMark::Keep:
      local_.set(kAppDataKey, text);
      return;
    case NewerMark::Set:
      local_.apply({{std::string(kAppDataKey), std::move(text)},
                    {std::string(kLocalCopyNewerKey), std::string("1")}});
      return;
    case NewerMark::Clear:
      local_.apply({{std::string(kAppDataKey), std::move(text)},
                    {std::string(kLocalCopyNewerKey), std::nullopt}});
      return;
  }
}

bool BrowserStore::holdsNewerCopy() const { return local_.get(kLocalCopyNewerKey).has_value(); }

void BrowserStore::clear() {
  local_.apply(
      {{std::string(kAppDataKey), std::nullopt}, {std::string(kLocalCopyNewerKey), std::nullopt}});
}

}  // namespace calepa
