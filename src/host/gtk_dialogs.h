#pragma once

// The native file dialogs of the desktop mode: the GTK file chooser, shown on
// the GTK main thread for a command that runs on another thread.

#include <gtk/gtk.h>

#include <atomic>
#include <vector>

#include "storage/file_dialogs.h"

namespace calepa {

class GtkFileDialogs final : public FileDialogs {
 public:
  // Dialogs are made transient for the window once it is set.
  void setParent(GtkWindow* parent) { parent_ = parent; }

  // Both block the calling thread until the user answers; they must not be
  // called on the GTK main thread, whose loop must be running.
  std::optional<std::string> open(const std::string& title, const std::string& filterName,
                                  const std::vector<std::string>& extensions) override;
  std::optional<std::string> save(const std::string& title, const std::string& proposedName,
                                  const std::string& filterName,
                                  const std::vector<std::string>& extensions) override;

  // On the main thread, once its loop has ended: cancels the open dialogs and
  // every later one, so that no command waits for an answer that cannot come.
  void close();

  // Used by the dialogs' callbacks on the main thread.
  struct Request;

 private:
  std::optional<std::string> run(Request* request);
  friend gboolean showDialog(gpointer data);
  friend void onResponse(GtkDialog* dialog, gint response, gpointer data);

  GtkWindow* parent_ = nullptr;
  std::atomic<bool> closed_{false};
  std::vector<GtkWidget*> open_;  // main thread only
};

}  // namespace calepa
