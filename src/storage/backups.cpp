/*
 * Writes, finds, rotates and reads back dated copies of a document, one folder per document, with
 * each copy's facts kept in its file name. Writing ends in take(), which numbers the copy, writes
 * it and rotates the folder; listing and reading accept only names that parseBackupName()
 * recognises, so the name built there and the parser must change together. Daily copies may run on
 * a background task, and the calls that write, list or read first wait for it to end. mutex_
 * covers the remembered days, the cache and the writing of a copy, while backgroundMutex_ covers
 * the task's handle alone.
 */
#include "storage/backups.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <system_error>

#include "core/clock.h"
#include "core/dates.h"
#include "features/document/document.h"
#include "storage/file_port.h"
#include "storage/files.h"
#include "storage/result.h"

namespace calepa {

namespace {

constexpr std::string_view kExtension = ".calepa";

// Empty text counts as not digits, which lets parseBackupName() look at a part's first character
// without a length check.
bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "YYYY-MM-DD" and "HH:MM:SS" of the instant in local time.
std::pair<std::string, std::string> localStamp(TimePoint instant) {
  // localtime_r fills a struct of our own, so the background task and a caller can both ask for
  // the time. tm_year counts from 1900 and tm_mon from 0, hence the additions below.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
  std::tm local{};
  localtime_r(&seconds, &local);
  char day[48];
  char time[48];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return {day, time};
}

// The folder and copies of the document kept in the data folder.
constexpr std::string_view kLocalDocument = "navigateur";

// A file's stem made fit for a file name of ours: no separators, no control
// characters, no leading dot, at most 48 bytes (cut between characters).
std::string safeStem(std::string_view stem) {
  std::string out;
  for (char c : stem) {
    const auto byte = static_cast<unsigned char>(c);
    out += (byte < 0x20 || c == '/' || c == '\\' || byte == 0x7f) ? '_' : c;
  }
  // If byte 48 is a UTF-8 continuation byte, the cut moves back to the first byte of that
  // character and drops it whole: a two-byte character at bytes 47 and 48 leaves 47 bytes.
  if (out.size() > 48) {
    std::size_t cut = 48;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  while (!out.empty() && out.front() == '.') out.front() = '_';
  // A leading dot has become an underscore by now, because parseBackupName() refuses names that
  // begin with a dot and such a copy would never be listed or rotated.
  return out.empty() ? std::string("document") : out;
}

// Eight hexadecimal digits that tell two files of the same name apart (FNV-1a
// of the path, the same in every run).
std::string pathFingerprint(std::string_view path) {
  std::uint32_t hash = 2166136261u;
  for (char c : path) {
    // The cast keeps bytes above 0x7f from being sign-extended, which would make the result depend
    // on whether char is signed.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  char text[9];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

// Creates one level only, open to the owner alone, so a parent must be made before its child. A
// folder that already exists is no error.
void makeFolder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw StorageError(folder.string() + ": " + std::strerror(errno));
  }
}

}  // namespace

// Takes the name apart from its end, since the stem may itself hold dashes and digits. For
// "notes-2024-03-05-142530-jour-000007.calepa" the parts come off as 000007 (the sequence), then
// "jour" (a daily copy), and the 18 characters "-2024-03-05-142530" leave the stem "notes".
// Anything that departs from the two patterns gives nothing, so foreign files in the folder are
// neither counted, listed nor removed.
std::optional<BackupStamp> parseBackupName(std::string_view name) {
  // STEM-YYYY-MM-DD-HHMMSS-KIND-NNNNNN.calepa, or calepa-YYYY-MM-DD-HHMMSS-KIND[-N].calepa
  if (name.empty() || name.front() == '.' || name.find('/') != std::string_view::npos ||
      !name.ends_with(kExtension)) {
    return std::nullopt;
  }
  std::string_view rest = name.substr(0, name.size() - kExtension.size());
  // Cuts the text after the last dash off `rest` and gives it; without a dash, `rest` stays as it
  // is.
  const auto lastPart = [&]() -> std::optional<std::string_view> {
    const std::size_t dash = rest.rfind('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::string_view part = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    return part;
  };
  BackupStamp stamp;
  std::optional<std::string_view> part = lastPart();
  if (!part) return std::nullopt;
  bool numbered = false;  // the older form's "-N" of two copies in one second
  if (allDigits(*part)) {
    // The number's length tells the two forms apart: six digits or more are a sequence, one to
    // four without a leading zero are the older "-N", and five fit neither. At most 18 digits
    // always fit 64 bits, so the conversion cannot overflow. Zero is refused because a sequence of
    // 0 marks the older form.
    if (part->size() >= 6 && part->size() <= 18) {
      std::from_chars(part->data(), part->data() + part->size(), stamp.sequence);
      if (stamp.sequence == 0) return std::nullopt;
    } else if (part->size() <= 4 && (*part)[0] != '0') {
      numbered = true;
    } else {
      return std::nullopt;
    }
    part = lastPart();
    if (!part) return std::nullopt;
  }
  if (*part == "jour") {
    stamp.kind = BackupKind::Daily;
  } else if (*part == "avant") {
    stamp.kind = BackupKind::Before;
  } else {
    return std::nullopt;
  }
  // "-YYYY-MM-DD-HHMMSS" and a stem before it.
  if (rest.size() < 19 || rest[rest.size() - 18] != '-' || rest[rest.size() - 7] != '-') {
    return std::nullopt;
  }
  // `rest` now ends in ten characters of day, a dash and six of time, and the size check above
  // leaves at least one character for the stem.
  const std::string_view day = rest.substr(rest.size() - 17, 10);
  const std::string_view time = rest.substr(rest.size() - 6);
  stamp.document = std::string(rest.substr(0, rest.size() - 18));
  if (stamp.document.empty()) return std::nullopt;
  // The older form has no sequence and always the stem "calepa".
  if ((numbered || stamp.sequence == 0) && stamp.document != "calepa") return std::nullopt;
  if (numbered && stamp.sequence != 0) return std::nullopt;
  if (!parseIsoDate(day) || !allDigits(time)) return std::nullopt;
  stamp.day = std::string(day);
  stamp.time = std::string(time.substr(0, 2)) + ":" + std::string(time.substr(2, 2)) + ":" +
               std::string(time.substr(4, 2));
  const int hours = (time[0] - '0') * 10 + (time[1] - '0');
  const int minutes = (time[2] - '0') * 10 + (time[3] - '0');
  const int secs = (time[4] - '0') * 10 + (time[5] - '0');
  // Second 60 is let through because tm_sec can reach it on a leap second.
  if (hours > 23 || minutes > 59 || secs > 60) return std::nullopt;
  return stamp;
}

// The fingerprint covers the whole path, so two files called "notes" in different folders keep
// separate copies, and a file that is moved or renamed starts a new folder. The name for the empty
// path carries no fingerprint and so cannot meet that of a file.
std::string Backups::documentFolder(std::string_view document) {
  if (document.empty()) return std::string(kLocalDocument);
  return safeStem(fileNameStem(displayName(document))) + "-" + pathFingerprint(document);
}

Backups::Backups(std::filesystem::path folder, const Clock& clock)
    : folder_(std::move(folder)), clock_(clock) {
  // Copies being written by a live process hold their lock and are newer
  // than this instant; what a killed one left is neither.
  const auto now = std::chrono::system_clock::now();
  const auto isBackup = [](std::string_view name) { return parseBackupName(name).has_value(); };
  // The system clock is used here rather than clock_, since the instant is compared with the times
  // of real files. The copies of the older form lie directly in folder_, the others one level
  // down; linked folders are not entered.
  removeStaleTemporaryFilesIn(folder_, isBackup, now);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    std::error_code ignored;
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      removeStaleTemporaryFilesIn(entry.path(), isBackup, now);
    }
  }
}

// Only daily copies count: a "before" copy of the same day does not replace the day's copy. A
// folder that does not exist yet reads as empty and gives false.
bool Backups::hasDailyOf(const std::filesystem::path& folder, std::string_view day) const {
  // Names only: reading the copies would cost a parse of each at start.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::optional<BackupStamp> stamp = parseBackupName(entry.path().filename().string());
    if (stamp && stamp->kind == BackupKind::Daily && stamp->day == day) return true;
  }
  return false;
}

void Backups::takeDaily(std::string_view document, const AppData& data) {
  waitForBackground();
  const std::string day = localStamp(clock_.now()).first;
  const std::string name = documentFolder(document);
  {
    std::lock_guard lock(mutex_);
    // Spares a scan of the folder on later saves of the same day. The map starts empty with each
    // run, so the first save then asks the folder.
    if (auto found = dailyDay_.find(name); found != dailyDay_.end() && found->second == day) return;
  }
  // The document is serialised only when a copy is really due. The lock has been let go by now
  // because take() locks mutex_ itself.
  if (!hasDailyOf(folder_ / name, day)) take(document, serialiseDocument(data), BackupKind::Daily);
  std::lock_guard lock(mutex_);
  // Noted only once the copy exists: if take() throws, this is not reached and the next save tries
  // again.
  dailyDay_[name] = day;
}

void Backups::takeDaily(std::string_view document, std::string_view bytes) {
  waitForBackground();
  takeDailyNow(document, bytes);
}

// The background task uses this object's members, so it must end before they are destroyed.
Backups::~Backups() { waitForBackground(); }

void Backups::waitForBackground() const {
  std::shared_future<void> background;
  {
    std::lock_guard lock(backgroundMutex_);
    // The handle is copied under the lock and waited on outside it, so a long write does not hold
    // backgroundMutex_. It is not valid until a first task has been started.
    background = background_;
  }
  if (background.valid()) background.wait();
}

void Backups::takeDailyInBackground(std::string document,
                                    std::shared_ptr<const std::string_view> bytes) {
  // Waiting for the previous task first means a new one does not replace a handle whose copy is
  // still being written.
  waitForBackground();
  // The bytes are let go as soon as the copy is written (the task itself is
  // kept until the next one).
  auto takeNow = [this](const std::string& owner, std::shared_ptr<const std::string_view>& held) {
    // Nobody collects the task's result, as waitForBackground() waits without asking for it, so a
    // failure has to be reported here. The day is then not noted and a later save tries again.
    try {
      takeDailyNow(owner, *held);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "calepa : la sauvegarde n’a pas pu être écrite : %s\n", error.what());
    }
    held.reset();
  };
  std::lock_guard lock(backgroundMutex_);
  try {
    // The task holds its own copies of the path and of the pointer, which leaves both usable in
    // the fallback below if no thread can start. It is mutable because takeNow resets the pointer
    // it holds.
    background_ = std::async(std::launch::async, [takeNow, document, held = bytes]() mutable {
                    takeNow(document, held);
                  }).share();
  } catch (const std::system_error&) {
    takeNow(document, bytes);  // no thread to be had: the copy is written now
  }
}

// Runs inside the background task, so it must not call waitForBackground(): the task would wait
// for its own end. Callers outside the task wait first.
void Backups::takeDailyNow(std::string_view document, std::string_view bytes) {
  const std::string day = localStamp(clock_.now()).first;
  const std::string name = documentFolder(document);
  {
    std::lock_guard lock(mutex_);
    if (auto found = dailyDay_.find(name); found != dailyDay_.end() && found->second == day) return;
  }
  if (!hasDailyOf(folder_ / name, day)) take(document, bytes, BackupKind::Daily);
  std::lock_guard lock(mutex_);
  dailyDay_[name] = day;
}

// Has no once-a-day check, unlike the daily copies: each call writes a copy, and a failure passes
// to the caller.
void Backups::takeBefore(std::string_view document, const AppData& data) {
  waitForBackground();
  take(document, serialiseDocument(data), BackupKind::Before);
}

void Backups::takeBefore(std::string_view document, std::string_view bytes) {
  waitForBackground();
  take(document, bytes, BackupKind::Before);
}

void Backups::take(std::string_view document, std::string_view bytes, BackupKind kind) {
  const auto [day, time] = localStamp(clock_.now());
  const std::filesystem::path folder = folder_ / documentFolder(document);
  // Held from the scan to the rotation, so two copies cannot take the same number.
  std::lock_guard lock(mutex_);
  makeFolder(folder_);
  makeFolder(folder);
  // The copy's number follows the newest of the folder: copies are ordered
  // by it, whatever the clock says.
  std::uint64_t sequence = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (auto stamp = parseBackupName(entry.path().filename().string())) {
      sequence = std::max(sequence, stamp->sequence);
    }
  }
  const std::string stem = document.empty() ? std::string(kLocalDocument)
                                            : safeStem(fileNameStem(displayName(document)));
  char number[32];
  // Both kinds share one numbering: after 000041 comes 000042, and an empty folder starts at
  // 000001. Padding to six digits is what lets parseBackupName() read it as a sequence.
  std::snprintf(number, sizeof number, "%06llu", static_cast<unsigned long long>(sequence) + 1);
  const std::string name = stem + "-" + day + "-" + time.substr(0, 2) + time.substr(3, 2) +
                           time.substr(6, 2) + (kind == BackupKind::Daily ? "-jour-" : "-avant-") +
                           number + std::string(kExtension);
  writeFileAtomically(folder / name, bytes);
  // Comes after the write, so a write that throws has cost no older copy.
  rotateLocked(folder, day);
}

// The caller holds mutex_, which cache_ needs. Names and stamps are filled in step, so keep[i]
// speaks of names[i].
void Backups::rotateLocked(const std::filesystem::path& folder, std::string_view today) {
  std::vector<std::string> names;
  std::vector<BackupStamp> stamps;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    if (auto stamp = parseBackupName(name)) {
      names.push_back(std::move(name));
      stamps.push_back(std::move(*stamp));
    }
  }
  const std::vector<bool> keep = backupsToKeep(stamps, today);
  // Must build the same key as listFolder() does, "folder/name" or the bare name in folder_
  // itself, or the entries of removed copies would stay in the cache.
  const std::string prefix = folder == folder_ ? "" : folder.filename().string() + "/";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (keep[i]) continue;
    std::error_code ignored;
    // A copy that could not be removed is passed over; it is still in the folder and is judged
    // again at the next rotation.
    std::filesystem::remove(folder / names[i], ignored);
    cache_.erase(prefix + names[i]);
  }
}

void Backups::listFolder(const std::filesystem::path& folder, const std::string& prefix,
                         std::vector<BackupFacts>& backups) const {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    std::optional<BackupStamp> stamp = parseBackupName(name);
    std::error_code ignored;
    if (!stamp || !entry.is_regular_file(ignored)) continue;
    BackupFacts facts;
    facts.name = prefix + name;
    facts.stamp = std::move(*stamp);
    facts.size = entry.file_size(ignored);
    const auto written = entry.last_write_time(ignored);
    {
      std::lock_guard lock(mutex_);
      auto found = cache_.find(facts.name);
      // Same size and same write time mean the operations counted earlier still hold, which saves
      // parsing the whole copy again.
      if (found != cache_.end() && found->second.size == facts.size &&
          found->second.written == written) {
        facts.operations = found->second.operations;
        backups.push_back(std::move(facts));
        continue;
      }
    }
    // Reading and parsing happen without the lock, so a long list does not hold up other users of
    // mutex_.
    try {
      const AppData document = parseDocumentFile(readWholeFile(entry.path()), nowTimestamp(clock_));
      facts.operations = document.operations.size();
    } catch (const std::exception&) {
      // A copy that cannot be read or parsed is still listed, without a count. That result is
      // cached too, so it is not parsed again until its size or time changes.
      facts.operations.reset();
    }
    {
      std::lock_guard lock(mutex_);
      cache_[facts.name] = Cached{facts.size, written, facts.operations};
    }
    backups.push_back(std::move(facts));
  }
}

std::vector<BackupFacts> Backups::list(std::string_view document) const {
  waitForBackground();
  std::vector<BackupFacts> backups;
  const std::string name = documentFolder(document);
  listFolder(folder_ / name, name + "/", backups);
  // The copies lying directly in folder_ belong to no single document by their names, so they are
  // listed whatever the document.
  listFolder(folder_, "", backups);
  std::sort(backups.begin(), backups.end(), [](const BackupFacts& a, const BackupFacts& b) {
    // The document's own copies by their number, before the older copies.
    if ((a.stamp.sequence != 0) != (b.stamp.sequence != 0)) return a.stamp.sequence != 0;
    if (a.stamp.sequence != b.stamp.sequence) return a.stamp.sequence > b.stamp.sequence;
    // Only copies without a sequence normally get this far. ISO days and padded times sort as text
    // in time order, and the name settles two copies of the same second.
    if (a.stamp.day != b.stamp.day) return a.stamp.day > b.stamp.day;
    if (a.stamp.time != b.stamp.time) return a.stamp.time > b.stamp.time;
    return a.name > b.name;
  });
  return backups;
}

// Takes a name as list() gives it: "folder/file" for the document's own copies, a bare file name
// for the older ones.
std::shared_ptr<const AppData> Backups::read(std::string_view document, std::string_view name,
                                             BackupStamp* stamp) const {
  waitForBackground();
  // Only a name of our own pattern is read, in the document's own folder or
  // among the older copies.
  std::string_view file = name;
  std::filesystem::path folder = folder_;
  if (const std::size_t slash = name.find('/'); slash != std::string_view::npos) {
    if (name.substr(0, slash) != documentFolder(document)) {
      throw StorageError(std::string(name) + ": not a backup of this document");
    }
    folder /= std::string(name.substr(0, slash));
    file = name.substr(slash + 1);
  }
  // Also refuses a further slash or a leading dot in what is left, so the path built below stays
  // in the chosen folder.
  std::optional<BackupStamp> parsed = parseBackupName(file);
  if (!parsed) throw StorageError(std::string(name) + ": not a backup");
  const std::string bytes = readWholeFile(folder / std::string(file));
  auto data = std::make_shared<const AppData>(parseDocumentFile(bytes, nowTimestamp(clock_)));
  // Filled only after the copy has been read and parsed, so a call that throws leaves the caller's
  // stamp untouched.
  if (stamp) *stamp = std::move(*parsed);
  return data;
}

}  // namespace calepa
