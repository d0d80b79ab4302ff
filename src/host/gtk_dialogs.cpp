/*
 * Carries a file dialog from a command's thread to the GTK main thread and brings the answer back.
 * open and save fill a Request, run queues showDialog as an idle callback and then blocks on the
 * future, and onResponse fulfils the promise with the chosen path or with nothing. The closed_
 * flag is read on both sides, while open_ is touched by main-thread callbacks and by close.
 */
#include "host/gtk_dialogs.h"

#include <algorithm>
#include <cctype>
#include <future>
#include <memory>
#include <string>

#include "core/texts.h"

namespace calepa {

// Made with new by open and save, then passed through GTK as a bare pointer, so exactly one place
// frees it: run when already closed, showDialog when closed in the meantime, otherwise onResponse.
struct GtkFileDialogs::Request {
  GtkFileDialogs* owner;
  GtkFileChooserAction action;
  std::string title;
  std::string proposedName;
  std::string filterName;
  std::vector<std::string> extensions;
  std::promise<std::optional<std::string>> result;
};

namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Matches the extensions in any letter case, as the page's filter does.
gboolean matchesExtension(const GtkFileFilterInfo* info, gpointer data) {
  const auto* extensions = static_cast<const std::vector<std::string>*>(data);
  if (info->display_name == nullptr) return FALSE;
  std::string name = lower(info->display_name);
  for (const auto& extension : *extensions) {
    // Appended rather than "." + ...: GCC 12 at -O3 warns of a possible
    // overlap in that concatenation (-Wrestrict), a false positive.
    std::string suffix = ".";
    suffix.append(lower(extension));
    // The name must be longer than the suffix: with the extension "txt", "Notes.TXT" matches as
    // "notes.txt", but a file called just ".txt" does not.
    if (name.size() > suffix.size() && name.ends_with(suffix)) return TRUE;
  }
  return FALSE;
}

// The chooser's own question is replaced by the program's, in its words: a
// file that exists is replaced only when the user says so.
GtkFileChooserConfirmation confirmOverwrite(GtkFileChooser* chooser, gpointer dialog) {
  gchar* chosen = gtk_file_chooser_get_filename(chooser);
  std::string name = chosen != nullptr ? chosen : "";
  g_free(chosen);
  // Only the last part of the path is shown in the question: "/home/u/a.txt" becomes "a.txt".
  if (const std::size_t slash = name.find_last_of('/'); slash != std::string::npos) {
    name = name.substr(slash + 1);
  }
  const std::string title = translate("settings.replaceTitle");
  const std::string message = translate("settings.replaceMessage", {{"name", name}});
  GtkWidget* question =
      gtk_message_dialog_new(GTK_WINDOW(dialog), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                             GTK_BUTTONS_NONE, "%s", title.c_str());
  // The text goes in through "%s" because a file name may hold a percent sign, which would
  // otherwise be read as a format.
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question), "%s", message.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(question), "_Annuler", GTK_RESPONSE_CANCEL, "_Remplacer",
                         GTK_RESPONSE_ACCEPT, nullptr);
  // Pressing Enter straight away keeps the existing file. Closing the question is not an
  // acceptance either, and leads back to the chooser.
  gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
  gtk_window_set_title(GTK_WINDOW(question), title.c_str());
  const gint response = gtk_dialog_run(GTK_DIALOG(question));
  gtk_widget_destroy(question);
  return response == GTK_RESPONSE_ACCEPT ? GTK_FILE_CHOOSER_CONFIRMATION_ACCEPT_FILENAME
                                         : GTK_FILE_CHOOSER_CONFIRMATION_SELECT_AGAIN;
}

}  // namespace

// Anything but an acceptance, such as Cancel or closing the dialog, leaves the path empty. The
// request is owned here until the end of the function, so the extensions that the filter points to
// outlive the dialog.
void onResponse(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<GtkFileDialogs::Request> request(static_cast<GtkFileDialogs::Request*>(data));
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = chosen;
      g_free(chosen);
    }
  }
  auto& open = request->owner->open_;
  open.erase(std::remove(open.begin(), open.end(), GTK_WIDGET(dialog)), open.end());
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // Wakes the thread blocked in run, once the dialog is gone from the list and the screen. The
  // future keeps the shared result alive after the request is freed.
  request->result.set_value(std::move(path));
}

gboolean showDialog(gpointer data) {
  auto* request = static_cast<GtkFileDialogs::Request*>(data);
  GtkFileDialogs& owner = *request->owner;
  // The dialogs may have been closed between the queueing and this callback. The promise must
  // still be answered, or the thread in run would wait for ever.
  if (owner.closed_) {
    request->result.set_value(std::nullopt);
    delete request;
    return G_SOURCE_REMOVE;
  }
  const bool saving = request->action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      request->title.c_str(), owner.parent_, request->action, "_Annuler", GTK_RESPONSE_CANCEL,
      saving ? "_Enregistrer" : "_Ouvrir", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, request->filterName.c_str());
  // The filter borrows the extensions from the request and has no destroy callback, so they must
  // stay in place while the dialog exists.
  gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_DISPLAY_NAME, matchesExtension,
                             &request->extensions, nullptr);
  gtk_file_chooser_add_filter(chooser, filter);
  if (saving) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    g_signal_connect(dialog, "confirm-overwrite", G_CALLBACK(confirmOverwrite), dialog);
    gtk_file_chooser_set_current_name(chooser, request->proposedName.c_str());
  }
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(onResponse), request);
  owner.open_.push_back(dialog);
  gtk_widget_show(dialog);
  return G_SOURCE_REMOVE;
}

std::optional<std::string> GtkFileDialogs::run(Request* request) {
  // The future is taken before the request is queued: from then on the main thread may answer and
  // delete the request at any moment.
  std::future<std::optional<std::string>> result = request->result.get_future();
  if (closed_) {
    delete request;
    return std::nullopt;
  }
  // Always queued, never run on the calling thread: GTK belongs to the main thread.
  g_idle_add(showDialog, request);
  return result.get();
}

std::optional<std::string> GtkFileDialogs::open(const std::string& title,
                                                const std::string& filterName,
                                                const std::vector<std::string>& extensions) {
  return run(
      new Request{this, GTK_FILE_CHOOSER_ACTION_OPEN, title, "", filterName, extensions, {}});
}

std::optional<std::string> GtkFileDialogs::save(const std::string& title,
                                                const std::string& proposedName,
                                                const std::string& filterName,
                                                const std::vector<std::string>& extensions) {
  return run(new Request{
      this, GTK_FILE_CHOOSER_ACTION_SAVE, title, proposedName, filterName, extensions, {}});
}

void GtkFileDialogs::close() {
  // Set before the loop, so that a showDialog still to run answers with nothing instead of opening
  // a new dialog. The response signal runs onResponse at once, which shortens open_ and lets the
  // loop end.
  closed_ = true;
  // Answering a dialog removes it from the list.
  while (!open_.empty()) gtk_dialog_response(GTK_DIALOG(open_.back()), GTK_RESPONSE_CANCEL);
}

}  // namespace calepa
