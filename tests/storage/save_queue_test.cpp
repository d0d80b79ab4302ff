/*
 * Tests the queue that passes documents to a writer thread. A newer document may take the place of
 * one still waiting, so slow writing skips versions but never goes back. Flush returns once the
 * waiting and current writes are done, and the plain variables filled by the callbacks are read
 * only after it.
 */
#include "storage/save_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace calepa {
namespace {

// Many quick pushes from several rates of writing: the writes are a strictly
// increasing sequence ending with the newest document.
TEST(SaveQueue, WritesTheNewestAndNeverGoesBack) {
  for (int writeMicros : {0, 50, 2000}) {
    SCOPED_TRACE(writeMicros);
    std::vector<int> written;  // only the writer thread touches it before flush
    BasicSaveQueue<int> queue([&](const int& document) {
      std::this_thread::sleep_for(std::chrono::microseconds(writeMicros));
      written.push_back(document);
    });
    for (int i = 1; i <= 500; ++i) queue.push(std::make_shared<const int>(i));
    queue.flush();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), 500);
    for (std::size_t i = 1; i < written.size(); ++i) EXPECT_LT(written[i - 1], written[i]);
    if (writeMicros == 2000) {
      // At 2 ms or more a write, 500 separate writes would take at least a second; the pushes are
      // far quicker, so most documents must be replaced while they wait.
      EXPECT_LT(written.size(), 100u) << "documents were not coalesced";
    }
  }
}

TEST(SaveQueue, FlushWaitsForTheWriteInProgress) {
  std::atomic<int> last{0};
  BasicSaveQueue<int> queue([&](const int& document) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    last = document;
  });
  queue.push(std::make_shared<const int>(7));
  queue.flush();
  EXPECT_EQ(last, 7);
  queue.flush();  // nothing pending: returns at once
}

TEST(SaveQueue, AFailedWriteIsReportedAndTheNextOneRuns) {
  std::vector<int> written;
  int failures = 0;
  BasicSaveQueue<int> queue(
      [&](const int& document) {
        if (document == 1) throw std::runtime_error("disk full");
        written.push_back(document);
      },
      [&](std::exception_ptr) { ++failures; });
  queue.push(std::make_shared<const int>(1));
  // Without this flush, document 2 could replace document 1 before it was tried, and no failure
  // would occur.
  queue.flush();
  queue.push(std::make_shared<const int>(2));
  queue.flush();
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(written, std::vector<int>{2});
}

TEST(SaveQueue, DestructionWritesWhatIsPending) {
  std::atomic<int> last{0};
  {
    BasicSaveQueue<int> queue([&](const int& document) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      last = document;
    });
    // Some of the first nine may be skipped, but the destructor must not return before 10 is
    // written.
    for (int i = 1; i <= 10; ++i) queue.push(std::make_shared<const int>(i));
  }
  EXPECT_EQ(last, 10);
}

}  // namespace
}  // namespace calepa
