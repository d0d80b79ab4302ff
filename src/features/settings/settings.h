#pragma once

// Computations of the settings screen: what the document holds, the file name
// proposed without a file, and the settings view built from the store's
// state, with the storage card's notices in French.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace calepa {

struct AppData;

// Whether the document holds anything of the user's: at least one account,
// operation, recurring operation or budget.
bool documentHasContent(const AppData& document);

// A notice of the storage card as the store keeps it: its kind's name
// ("fileNotFound", …), the path it names and the copy it mentions.
struct NoticeFacts {
  std::string kind;
  std::string path;
  std::string copy;
};

// The notice's French text, its paths written out in full so that the user
// can find the file; "" for a kind of no notice.
std::string noticeText(const NoticeFacts& notice);

// What the settings screen shows of the store.
struct SettingsFacts {
  std::optional<std::string> fileName;
  bool linkedToFile = false;
  std::optional<std::string> fileError;  // the error's name
  std::vector<NoticeFacts> notices;
  bool documentHasContent = false;
  std::string themeMode;
};

// { "fileName", "fileNameStem" (kDefaultFileNameStem while the document has no
// file), "linkedToFile", "fileError", "notices": [{ "kind",
// "text" }], "documentHasContent", "themeMode" }.
Json settingsView(const SettingsFacts& facts);

}  // namespace calepa
