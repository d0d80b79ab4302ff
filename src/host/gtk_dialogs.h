#pragma once

// The native file dialogs of the desktop mode: the GTK file chooser, shown on
// the GTK main thread for a command that runs on another thread.

#include <gtk/gtk.h>

#include "storage/file_dialogs.h"

namespace calepa {

class GtkFileDialogs final : public FileDialogs {
 public:
  // Dialogs are made transient for the window once it is set.
  void setParent(GtkWindow* parent) { parent_ = parent; }

  // Both block the calling thread until the user answers; they must not be
  // called on the GTK main thread.
  std::optional<std::string> open(const std::string& title, const std::string& filterName,
                                  const std::vector<std::string>& extensions) override;
  std::optional<std::string> save(const std::string& title, const std::string& proposedName,
                                  const std::string& filterName,
                                  const std::vector<std::string>& extensions) override;

 private:
  GtkWindow* parent_ = nullptr;
};

}  // namespace calepa
