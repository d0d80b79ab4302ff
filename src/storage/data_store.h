#pragma once

// The data store: decides where the document lives (the linked file or the
// local store's copy), loads it at start and saves every change there.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/browser_store.h"

namespace calepa {

struct AppData;
class BrowserStore;
class FilePort;

// A file problem shown on the settings screen.
enum class FileError : std::uint8_t {
  Invalid,  // the file is not a document
  Failed,   // the file could not be read or written
  InUse,    // the file is linked in another running program: left alone
};
// "invalid", "failed" or "inUse", as the page receives it.
std::string_view fileErrorName(FileError error);

// A notice of the storage card, shown until the user dismisses it or runs a
// file command.
enum class StorageNoticeKind : std::uint8_t {
  // The previous run could not save its last changes (its disk was full).
  UnsavedChangesLost,
  // The remembered file was not found at start; `path` names it.
  FileNotFound,
  // Another program changed the linked file: it was left as it was and the
  // document went to `copy`, beside it.
  FileChangedElsewhere,
  // The changes made after the remembered file `path` stopped being written
  // were shown at start, from the local copy `copy`; the file itself holds an
  // older document and was left as it was.
  NewerCopyShown,
  // Another running program writes this data folder: this one shows the
  // document and changes nothing. `path` names the folder.
  ReadOnly,
  // The local store `path` cannot be written (its disk is full): the
  // document went to `copy` instead, or nowhere when `copy` is empty.
  LocalStoreFull,
  // A run whose local store was full kept its last changes in `path`, a
  // file newer than the copy shown.
  RescueCopyFound,
  // The file named on the command line (`path`) was not opened: the document
  // kept by the program alone holds records, which opening it would replace.
  GivenFileNotOpened,
};
// "unsavedChangesLost", "fileNotFound", "fileChangedElsewhere",
// "newerCopyShown", "readOnly", "localStoreFull", "rescueCopyFound",
// "givenFileNotOpened".
std::string_view storageNoticeName(StorageNoticeKind kind);
std::optional<StorageNoticeKind> storageNoticeKind(std::string_view name);

struct StorageNotice {
  StorageNoticeKind kind = StorageNoticeKind::FileNotFound;
  std::string path;
  std::string copy;
  bool operator==(const StorageNotice&) const = default;
};

struct StoreLocation {
  std::optional<std::string> name;
  bool linked = false;
  std::vector<StorageNotice> notices;
};

// Not safe for concurrent commands: the app store runs one operation at a
// time (saves from its writer thread, file commands only while that thread is
// idle). location() and consumeError() may be called from any thread, and so
// may listeners be called.
class DataStore {
 public:
  using Listener = std::function<void()>;

  // The references must outlive the store.
  DataStore(FilePort& files, BrowserStore& browser);

  StoreLocation location() const;
  // The full path of the linked file; nothing when none is linked.
  std::optional<std::string> linkedPath() const;
  // The linked file's bytes as they were read, until its first write.
  std::shared_ptr<const std::string_view> bytesRead() const;
  void forgetBytesRead();
  // The last file error not yet taken, which is reset.
  std::optional<FileError> consumeError();
  // Adds a listener called after each change of the location or the error;
  // the result removes it.
  std::function<void()> subscribe(Listener listener);
  void publish();

  // The document at start: the linked file when it reads, else the local
  // copy, else the default document. When the local copy is marked newer than
  // the remembered file (a write to the file failed in an earlier run), the
  // copy wins: the store starts unlinked, shows the file's name, records
  // `Failed` so that the user saves again and adds a notice naming the file
  // and the copy; the file stays remembered. A remembered file that cannot be
  // read at start makes every later copy newer than it in the same way.
  std::shared_ptr<const AppData> load();
  // Saves to the linked file, or to the local copy when not linked or when the
  // write fails (then unlinks and records `Failed`). Never throws for the file;
  // a failure of the local store itself is thrown.
  void save(const AppData& document);
  // Lets the user open a file and links it, without writing it (the next
  // save does, when its text differs); nullptr when cancelled. Failures
  // of the port are thrown unchanged and change nothing. Given a path, opens
  // that file without the dialog (the user chose it on the command line).
  std::shared_ptr<const AppData> openFile(const std::optional<std::string>& path = std::nullopt);
  // Writes to the linked file, else continues as saveFileAs. False when the
  // user cancelled the dialog.
  bool saveFile(const AppData& document, std::string_view name);
  // Lets the user choose a file and links it. An empty name proposes the
  // current file name, else "Calepa.calepa". False when cancelled.
  bool saveFileAs(const AppData& document, std::string_view name);
  // Keeps the document in the local copy, then forgets the linked file: a
  // run killed in between still has the file linked.
  void keepInBrowser(const AppData& document);

  // Removes the notice of that kind (all of them when nothing is given).
  void dismissNotices(std::optional<StorageNoticeKind> kind = std::nullopt);
  // Shows a notice; one of each kind, the latest replacing the one before.
  void addNotice(StorageNotice notice);

  // The local store could not be opened for writing (LocalStore::openedFull):
  // the start says so at once.
  void startWithLocalStoreFull() { localStoreFull_ = true; }
  // Whether the latest save was kept somewhere: in the linked file, the
  // local copy, or, when the local store refuses it, a rescue file (beside
  // the remembered file, else in the user's data home).
  bool lastSaveKept() const { return lastSaveKept_; }
  // Where a copy refused by the local store goes, in order of preference:
  // beside the remembered file, then in the user's data home (when that is
  // not the data folder itself).
  std::vector<std::filesystem::path> rescuePlaces() const;

 private:
  // Saves the local copy; a failure is recorded so that the next start says
  // that the last changes were lost, and is thrown.
  void saveCopy(const AppData& document, NewerMark mark);
  // saveCopy, and when the local store refuses it, the first rescue place
  // that takes the document; a notice says where it went. Throws only when
  // the document was kept nowhere.
  void saveKept(const AppData& document, NewerMark mark);
  // While the local store is full, the notice names the file just linked as
  // where the data go.
  void noteLinkedWhileLocalStoreFull();
  bool localStoreFull_ = false;
  std::atomic<bool> lastSaveKept_{true};
  // The rescue file this run wrote, removed once the local copy takes a save.
  std::optional<std::filesystem::path> rescued_;
  // Whether the latest save of the local copy failed in this run.
  bool copyFailed_ = false;
  // The remembered file is not being written (a write to it failed, or it
  // could not be read at start) while it stays remembered: every copy saved
  // meanwhile is marked newer, so that the next start shows it and not the
  // older file.
  bool supersedes_ = false;
  std::vector<StorageNotice> notices_;  // guarded by mutex_
  void setError(FileError error);
  FilePort& files_;
  BrowserStore& browser_;
  mutable std::mutex mutex_;  // guards the three fields below and listeners_
  bool linked_ = false;
  std::optional<std::string> name_;
  std::optional<FileError> error_;
  std::list<std::shared_ptr<Listener>> listeners_;
};

}  // namespace calepa
