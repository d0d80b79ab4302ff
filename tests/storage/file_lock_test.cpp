#include "storage/file_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/storage.h"
#include "test_support.h"

namespace calepa {
namespace {

using testing::TempDir;

TEST(FileLock, IsHeldByOneHolderAtATimeAndFreedWhenDropped) {
  TempDir dir;
  const std::string document = (dir / "Comptes.calepa").string();
  std::optional<FileLock> first = FileLock::acquire(dir / "verrous", document);
  ASSERT_TRUE(first);
  EXPECT_FALSE(FileLock::acquire(dir / "verrous", document));
  // Another spelling of the same path is the same document.
  EXPECT_FALSE(FileLock::acquire(dir / "verrous", (dir / "." / "Comptes.calepa").string()));
  EXPECT_TRUE(FileLock::acquire(dir / "verrous", (dir / "Autre.calepa").string()));
  first.reset();
  EXPECT_TRUE(FileLock::acquire(dir / "verrous", document));
}

// Two programs started on the same data folder: the second finds the folder
// written by the first, shows the file the first linked, writes nothing and
// refuses every change; once the first has ended, the next start links the
// file again. The second program is
// forked before the first starts its threads (a fork of a threaded process may
// only call async-signal-safe functions), and waits until the file is linked.
TEST(FileLock, ASecondProgramLeavesTheLinkedFileAlone) {
  TempDir dir;
  testing::ScriptedDialogs dialogs;
  const auto file = dir / "Comptes.calepa";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[1]);
    char go = 0;
    // The first program closes the pipe without a byte when it failed.
    if (::read(ready[0], &go, 1) != 1) ::_exit(3);
    testing::ScriptedDialogs none;
    auto second = Storage::open(dir / "data", none, testing::testClock());
    if (!second.ok()) ::_exit(2);
    AppStore& app = second.value()->appStore();
    const bool shown = second.value()->readOnly() && app.data()->operations.size() == 2;
    int refused = 0;
    try {
      app.update([](const AppData&) { return testing::documentWith(5); });
    } catch (const ReadOnlyError&) {
      ++refused;
    }
    // Choosing the same file again is refused too.
    none.answer(file.string());
    try {
      app.openFile();
    } catch (const ReadOnlyError&) {
      ++refused;
    }
    ::_exit(shown && refused == 2 ? 0 : 1);
  }
  ::close(ready[0]);
  // However the block below ends, the second program is let go and reaped.
  struct Reap {
    int fd;
    pid_t child;
    int status = -1;
    void release() {
      if (fd < 0) return;
      ::close(fd);
      fd = -1;
      ::waitpid(child, &status, 0);
    }
    ~Reap() { release(); }
  } reap{ready[1], child};
  {
    auto first = Storage::open(dir / "data", dialogs, testing::testClock());
    ASSERT_TRUE(first.ok());
    dialogs.answer(file.string());
    ASSERT_EQ(first.value()->appStore().saveFileAs("Comptes.calepa"), FileCommandOutcome::Done);
    first.value()->appStore().update([](const AppData&) { return testing::documentWith(2); });
    first.value()->appStore().flush();
    const std::string before = testing::readText(file);

    ASSERT_EQ(::write(reap.fd, "1", 1), 1);
    reap.release();
    ASSERT_TRUE(WIFEXITED(reap.status));
    EXPECT_EQ(WEXITSTATUS(reap.status), 0);
    EXPECT_EQ(testing::readText(file), before);
    // A second window of this program is read-only the same way.
    auto window = Storage::open(dir / "data", dialogs, testing::testClock());
    ASSERT_TRUE(window.ok());
    EXPECT_TRUE(window.value()->readOnly());
    EXPECT_THROW(window.value()->appStore().update([](const AppData& d) { return d; }),
                 ReadOnlyError);
  }
  auto again = Storage::open(dir / "data", dialogs, testing::testClock());
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again.value()->appStore().linkedToFile());
  EXPECT_EQ(again.value()->appStore().data()->operations.size(), 2u);
}

}  // namespace
}  // namespace calepa
