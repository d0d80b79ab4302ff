#include "storage/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <thread>
#include <vector>

#include "features/document/document.h"
#include "storage/result.h"
#include "test_support.h"

namespace calepa {
namespace {

using testing::FileSizeLimit;
using testing::TempDir;

// Sorted because a directory iterator promises no order; hidden names are included, which is what
// makes leftover temporary files visible.
std::vector<std::string> entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

mode_t modeOf(const std::filesystem::path& file) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  // The mask drops the file type and keeps the permissions with the setuid, setgid and sticky
  // bits.
  return info.st_mode & 07777;
}

TEST(WriteFileAtomically, CreatesOrReplacesAndKeepsTheMode) {
  TempDir dir;
  const auto file = dir / "Comptes.calepa";
  writeFileAtomically(file, "first");
  EXPECT_EQ(testing::readText(file), "first");
  // A new file is readable and writable by its owner alone; a replaced one keeps the mode it had,
  // 0640 below.
  EXPECT_EQ(modeOf(file), 0600u);

  ::chmod(file.c_str(), 0640);
  writeFileAtomically(file, "second, longer");
  EXPECT_EQ(testing::readText(file), "second, longer");
  EXPECT_EQ(modeOf(file), 0640u);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Comptes.calepa"});
}

// More pieces than one system call takes, empty ones among them.
TEST(WriteFileAtomically, WritesATextInPieces) {
  TempDir dir;
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) texts.push_back(i % 7 == 0 ? "" : std::to_string(i) + ",");
  texts.emplace_back(1 << 20, 'x');
  std::string whole;
  for (const std::string& text : texts) whole += text;
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  writeFileAtomically(dir / "Comptes.calepa", pieces);
  EXPECT_EQ(testing::readText(dir / "Comptes.calepa"), whole);
}

TEST(WriteFileAtomically, WritesThroughASymbolicLink) {
  TempDir dir;
  writeFileAtomically(dir / "real.calepa", "old");
  std::filesystem::create_symlink(dir / "real.calepa", dir / "link.calepa");
  // Replacing the link itself would turn it into a plain file and leave "old" in the real one, so
  // the link has to be followed first.
  writeFileAtomically(dir / "link.calepa", "new");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.calepa"));
  EXPECT_EQ(testing::readText(dir / "real.calepa"), "new");
}

// Every failure leaves the target as it was and no temporary file behind.
TEST(WriteFileAtomically, FailuresLeaveTheTargetUntouched) {
  struct Case {
    const char* name;
    // Null stands for the full disk case, in which the loop sets a size limit instead of preparing
    // the file.
    std::function<void(const std::filesystem::path& file)> arrange;
    const char* reason;
  };
  const std::vector<Case> cases{
      {"read-only file", [](const auto& file) { ::chmod(file.c_str(), 0444); },
       "Permission denied"},
      {"full disk", nullptr, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "Comptes.calepa";
    writeFileAtomically(file, "old content");
    if (c.arrange) c.arrange(file);
    try {
      // Lives only inside the try block, so the limit is lifted before the handler runs and before
      // the checks below. Four bytes are allowed, and the new content has 29.
      std::optional<FileSizeLimit> limit;
      if (!c.arrange) limit.emplace(4);
      writeFileAtomically(file, "new content that does not fit");
      ADD_FAILURE() << "the write succeeded";
    } catch (const StorageError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
      // The message must name the target: a temporary name has a dot before "Comptes.calepa", so
      // its path would not match.
      EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos);
    }
    EXPECT_EQ(testing::readText(file), "old content");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Comptes.calepa"});
  }
}

TEST(WriteFileAtomically, MissingFolderIsReportedAsMissing) {
  TempDir dir;
  try {
    writeFileAtomically(dir / "gone" / "Comptes.calepa", "x");
    FAIL();
  } catch (const StorageError& error) {
    // isMissingFileFailure recognises this same phrase, so a change of wording here would also
    // change how callers sort the failure.
    EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos);
  }
}

TEST(ReadWholeFile, ReadsBytesAndReportsTheReason) {
  TempDir dir;
  // The explicit length is needed because the text holds a zero byte, where a plain C string would
  // end. The six bytes are the three of the byte order mark, the two braces and the zero; the
  // reader must return them all.
  testing::writeText(dir / "a.calepa", std::string("\xEF\xBB\xBF{}\0x", 6));
  EXPECT_EQ(readWholeFile(dir / "a.calepa"), std::string("\xEF\xBB\xBF{}\0x", 6));
  EXPECT_THROW(
      {
        try {
          readWholeFile(dir / "missing.calepa");
        } catch (const StorageError& error) {
          EXPECT_EQ(std::string(error.what()),
                    (dir / "missing.calepa").string() + ": No such file or directory");
          // Thrown again so that the outer EXPECT_THROW sees the exception after its message has
          // been checked.
          throw;
        }
      },
      StorageError);
  EXPECT_THROW(readWholeFile(dir.path()), StorageError);
}

// What cannot be a document is refused at once as one: a named pipe that
// nobody writes to (it would hold the program), a device that never ends, a
// file beyond the size limit (never read).
TEST(ReadWholeFile, RefusesPipesDevicesAndOversizedFilesWithoutReadingThem) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.calepa").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "zero.calepa");
  testing::writeText(dir / "big.calepa", "{}");
  ASSERT_EQ(::truncate((dir / "big.calepa").c_str(), 2 * 1024 * 1024), 0);
  testing::writeText(dir / "small.calepa", "{}");
  for (const char* name : {"pipe.calepa", "zero.calepa", "big.calepa"}) {
    EXPECT_THROW(readWholeFile(dir / name, 1024 * 1024), CalepaFileError) << name;
  }
  EXPECT_THROW(readWholeFile("/dev/zero"), CalepaFileError);
  EXPECT_EQ(readWholeFile(dir / "small.calepa", 2), "{}");
  EXPECT_THROW(readWholeFile(dir / "small.calepa", 1), CalepaFileError);
}

// A child rewrites a large document again and again, alternating two
// versions, until it is killed; whatever the moment, the file holds one of the
// two versions whole.
TEST(WriteFileAtomically, SurvivesTheWriterBeingKilled) {
  TempDir dir;
  const auto file = dir / "Comptes.calepa";
  const std::string versionA = serialiseDocument(testing::documentWith(20000));
  const std::string versionB = serialiseDocument(testing::documentWith(20001));
  writeFileAtomically(file, versionA);

  for (int round = 0; round < 5; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The loop has no end, so only the signal stops the child. It begins with versionB, so that
      // the first round changes the file at once.
      for (int i = 0;; ++i) writeFileAtomically(file, i % 2 == 0 ? versionB : versionA);
    }
    // The delay grows from 30 to 98 ms in steps of 17, so that the kills fall at different points
    // of a write.
    std::this_thread::sleep_for(std::chrono::milliseconds(30 + 17 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string content = testing::readText(file);
    EXPECT_TRUE(content == versionA || content == versionB) << "round " << round;
    const long operations = testing::operationsInFile(file);
    EXPECT_TRUE(operations == 20000 || operations == 20001);
    // A killed writer may leave its temporary file; the next start clears it.
    removeStaleTemporaryFiles(file, std::chrono::system_clock::now());
    // The child has been waited for, so its lock ended with it and its temporary file counts as
    // debris.
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Comptes.calepa"});
  }
}

// The check right before the rename: a target it refuses is left as it is,
// and no temporary file stays.
TEST(WriteFileAtomically, ATargetRefusedByTheLastCheckIsLeftAsItIs) {
  TempDir dir;
  const auto file = dir / "Comptes.calepa";
  writeFileAtomically(file, "old");
  const std::string_view text[] = {"new"};
  int asked = 0;
  EXPECT_THROW(writeFileAtomically(file, text,
                                   [&] {
                                     ++asked;
                                     testing::writeText(file, "theirs");
                                     return false;
                                   }),
               TargetChangedError);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(testing::readText(file), "theirs");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Comptes.calepa"});
  writeFileAtomically(file, text, [] { return true; });
  EXPECT_EQ(testing::readText(file), "new");
}

// Only the debris of a killed write goes: a temporary file still being written
// (newer than the start, or locked by its writer) and every other name stay.
TEST(RemoveStaleTemporaryFiles, RemovesOnlyUnlockedDebrisOlderThanTheStart) {
  TempDir dir;
  const auto file = dir / "Comptes.calepa";
  writeFileAtomically(file, "document");
  // Each name misses one condition: five characters at the end, seven, another document, no
  // leading dot, a hyphen among the six, then a lock and a recent time.
  const std::vector<std::string> kept{
      ".Comptes.calepa.abc12",  ".Comptes.calepa.abc1234", ".Autre.calepa.Ab3dE9",
      "Comptes.calepa.Ab3dE9",  ".Comptes.calepa.Ab-dE9",  ".Comptes.calepa.Locked",
      ".Comptes.calepa.Fresh1",
  };
  for (const auto& name : kept) testing::writeText(dir / name, "x");
  testing::writeText(dir / ".Comptes.calepa.Debris", "killed write");
  testing::writeText(dir / ".Comptes.calepa.Debri2", "killed write");
  // The folder and the link have names that fit the pattern; they stay because they are not
  // regular files.
  std::filesystem::create_directory(dir / ".Comptes.calepa.Folder");
  std::filesystem::create_symlink(dir / "Comptes.calepa", dir / ".Comptes.calepa.Link12");

  // A flock lock belongs to this opening of the file, so it also holds against another opening in
  // the same process.
  const int locked = ::open((dir / ".Comptes.calepa.Locked").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(locked, LOCK_EX), 0);
  // Times set rather than waited for: file times may be coarser than the
  // clock, so a file written just after the start could seem older.
  const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (!entry.is_symlink()) std::filesystem::last_write_time(entry.path(), hourAgo);
  }
  // The start falls between the two ages: the debris is an hour old, and the file written next is
  // newer.
  const auto start = std::chrono::system_clock::now() - std::chrono::minutes(1);
  testing::writeText(dir / ".Comptes.calepa.Fresh1", "being written");

  // The count covers Debris and Debri2 alone.
  EXPECT_EQ(removeStaleTemporaryFiles(file, start), 2);
  ::close(locked);
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(),
                  {"Comptes.calepa", ".Comptes.calepa.Folder", ".Comptes.calepa.Link12"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(dir.path()), expected);
}

}  // namespace
}  // namespace calepa
