#pragma once

// The native open and save dialogs, implemented by the host (a GTK file
// chooser on the desktop, a dialog drawn by the page in browser mode).

#include <optional>
#include <string>
#include <vector>

namespace calepa {

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  // Lets the user choose one existing file (not several, not a folder) whose
  // extension is one of `extensions` (without the dot), shown under the filter
  // name. Gives the chosen absolute path, or nothing when cancelled. May block
  // until the user answers.
  virtual std::optional<std::string> open(const std::string& title, const std::string& filterName,
                                          const std::vector<std::string>& extensions) = 0;

  // Lets the user choose where to save, proposing `proposedName` as the file
  // name. Gives the chosen absolute path, or nothing when cancelled.
  virtual std::optional<std::string> save(const std::string& title, const std::string& proposedName,
                                          const std::string& filterName,
                                          const std::vector<std::string>& extensions) = 0;
};

}  // namespace calepa
