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

// Two programs started on the same data folder: the second finds the file
// linked by the first, neither links nor writes it, and says so; once the
// first has ended, the next start links the file again.
TEST(FileLock, ASecondProgramLeavesTheLinkedFileAlone) {
  TempDir dir;
  testing::ScriptedDialogs dialogs;
  const auto file = dir / "Comptes.calepa";
  {
    auto first = Storage::open(dir / "data", dialogs, testing::testClock());
    ASSERT_TRUE(first.ok());
    dialogs.answer(file.string());
    ASSERT_EQ(first.value()->appStore().saveFileAs("Comptes.calepa"), FileCommandOutcome::Done);
    first.value()->appStore().update([](const AppData&) { return testing::documentWith(2); });
    first.value()->appStore().flush();
    const std::string before = testing::readText(file);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      testing::ScriptedDialogs none;
      auto second = Storage::open(dir / "data", none, testing::testClock());
      if (!second.ok()) ::_exit(2);
      AppStore& app = second.value()->appStore();
      const bool refused = !app.linkedToFile() && app.fileError() == FileError::InUse;
      app.update([](const AppData&) { return testing::documentWith(5); });
      app.flush();
      // Choosing the same file again is refused too.
      none.answer(file.string());
      const bool reopenRefused =
          app.openFile() == FileCommandOutcome::Failed && app.fileError() == FileError::InUse;
      ::_exit(refused && reopenRefused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testing::readText(file), before);
    // A second window of this program is refused the same way.
    auto window = Storage::open(dir / "data", dialogs, testing::testClock());
    ASSERT_TRUE(window.ok());
    EXPECT_FALSE(window.value()->appStore().linkedToFile());
    EXPECT_EQ(window.value()->appStore().fileError(), FileError::InUse);
  }
  auto again = Storage::open(dir / "data", dialogs, testing::testClock());
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again.value()->appStore().linkedToFile());
  EXPECT_EQ(again.value()->appStore().data()->operations.size(), 2u);
}

}  // namespace
}  // namespace calepa
