/*
 * Lets a thread that needs a file path block until another thread supplies it. open() and save()
 * publish a request through ask(), which sleeps; the page's side reads it with pending() and
 * settles it with answer(), which wakes the sleeper. One mutex guards the shared request, answer
 * and closed flag, and one condition variable signals every change to them. A cancelled, timed out
 * or closed dialog gives the caller no path.
 */
#include "host/page_dialogs.h"

#include <sys/stat.h>

#include <utility>

namespace calepa {

PageDialogs::PageDialogs(std::function<std::string()> newId, std::chrono::milliseconds timeout)
    : newId_(std::move(newId)), timeout_(timeout) {}

std::optional<std::string> PageDialogs::open(const std::string& title,
                                             const std::string& filterName,
                                             const std::vector<std::string>& extensions) {
  return ask({newId_(), "open", title, "", filterName, extensions});
}

std::optional<std::string> PageDialogs::save(const std::string& title,
                                             const std::string& proposedName,
                                             const std::string& filterName,
                                             const std::vector<std::string>& extensions) {
  return ask({newId_(), "save", title, proposedName, filterName, extensions});
}

std::optional<std::string> PageDialogs::ask(PendingDialog dialog) {
  std::unique_lock lock(mutex_);
  // One dialog at a time: a second one waits for the first to be answered.
  changed_.wait(lock, [&] { return !pending_ || closed_; });
  if (closed_) return std::nullopt;
  const std::string id = dialog.id;
  pending_ = std::move(dialog);
  answered_ = false;
  answer_.reset();
  // An answer already accepted is still returned when close() arrives before this thread wakes.
  bool answered = changed_.wait_for(lock, timeout_, [&] { return answered_ || closed_; });
  std::optional<std::string> result;
  if (answered && answered_) result = std::move(answer_);
  // Frees the slot after a timeout too, so a late answer finds no matching id and gets NotPending.
  // The notification then wakes the callers queued for their turn.
  pending_.reset();
  answered_ = false;
  answer_.reset();
  changed_.notify_all();
  return result;
}

std::optional<PendingDialog> PageDialogs::pending() const {
  std::lock_guard lock(mutex_);
  // Once answered, the dialog stays in `pending_` until ask() wakes; hiding it keeps it from being
  // shown again meanwhile.
  if (answered_) return std::nullopt;
  return pending_;
}

DialogAnswer PageDialogs::answer(const std::string& id, const std::optional<std::string>& path,
                                 bool replace) {
  std::lock_guard lock(mutex_);
  if (!pending_ || answered_ || pending_->id != id) return DialogAnswer::NotPending;
  if (path && (path->empty() || path->front() != '/' || path->find('\0') != std::string::npos)) {
    return DialogAnswer::InvalidPath;
  }
  struct stat info {};
  // lstat does not follow links, so even a dangling symbolic link counts as an existing file. The
  // dialog stays pending after this refusal, and the same id can be answered again with `replace`
  // set or another path.
  if (path && pending_->kind == "save" && !replace && ::lstat(path->c_str(), &info) == 0) {
    return DialogAnswer::ExistingFile;
  }
  answer_ = path;
  answered_ = true;
  changed_.notify_all();
  return DialogAnswer::Accepted;
}

void PageDialogs::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

}  // namespace calepa
