#pragma once

// The file dialogs of the browser mode, drawn by the page. A file command that
// needs a dialog registers it here and waits; the page polls the pending
// dialog, shows it and answers it. A path from the page is taken only as the
// answer to the dialog that is pending, under that dialog's identifier.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "storage/file_dialogs.h"

namespace calepa {

struct PendingDialog {
  std::string id;
  std::string kind;  // "open" or "save"
  std::string title;
  std::string proposedName;  // empty for "open"
  std::string filterName;
  std::vector<std::string> extensions;
};

enum class DialogAnswer : std::uint8_t {
  Accepted,
  NotPending,   // no dialog of that identifier is waiting for an answer
  InvalidPath,  // not an absolute path; the dialog stays pending
  // A save dialog answered with a path that exists, without the user's word
  // that it may be replaced; the dialog stays pending.
  ExistingFile,
};

class PageDialogs final : public FileDialogs {
 public:
  // `newId` makes the identifiers of dialogs; an unanswered dialog counts as
  // cancelled after `timeout`.
  explicit PageDialogs(std::function<std::string()> newId,
                       std::chrono::milliseconds timeout = std::chrono::minutes(30));

  std::optional<std::string> open(const std::string& title, const std::string& filterName,
                                  const std::vector<std::string>& extensions) override;
  std::optional<std::string> save(const std::string& title, const std::string& proposedName,
                                  const std::string& filterName,
                                  const std::vector<std::string>& extensions) override;

  // The dialog waiting for the page, if any.
  std::optional<PendingDialog> pending() const;

  // Answers the pending dialog: a path, or nothing for a cancellation. A save
  // dialog takes a path that exists only with `replace`, the user having
  // confirmed that the file may be replaced.
  DialogAnswer answer(const std::string& id, const std::optional<std::string>& path,
                      bool replace = false);

  // Cancels the pending dialog and every later one (at shutdown).
  void close();

 private:
  std::optional<std::string> ask(PendingDialog dialog);

  std::function<std::string()> newId_;
  std::chrono::milliseconds timeout_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<PendingDialog> pending_;
  std::optional<std::string> answer_;
  bool answered_ = false;
  bool closed_ = false;
};

}  // namespace calepa
