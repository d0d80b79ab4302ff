#pragma once

// The save queue: one writer thread that writes the newest document it was
// given. Documents that arrive while a write runs replace each other, so only
// the newest of them is written next, and an older document is never written
// after a newer one.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace calepa {

template <typename Document>
class BasicSaveQueue {
 public:
  using Writer = std::function<void(const Document&)>;
  // Called on the writer thread with what the writer threw; the document is
  // then considered handled (the writer keeps its own fallbacks).
  using FailureHandler = std::function<void(std::exception_ptr)>;

  explicit BasicSaveQueue(Writer writer, FailureHandler onFailure = {})
      : writer_(std::move(writer)), onFailure_(std::move(onFailure)), thread_([this] { run(); }) {}

  BasicSaveQueue(const BasicSaveQueue&) = delete;
  BasicSaveQueue& operator=(const BasicSaveQueue&) = delete;

  // Writes what is still pending, then stops the thread.
  ~BasicSaveQueue() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  // Hands over a document to write; returns at once.
  void push(std::shared_ptr<const Document> document) {
    {
      std::lock_guard lock(mutex_);
      pending_ = std::move(document);
      ++pushed_;
    }
    wake_.notify_all();
  }

  // Waits until every document pushed before the call is written or replaced
  // by a newer one that is written.
  void flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = pushed_;
    done_.wait(lock, [&] { return handled_ >= target; });
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return pending_ || stopping_; });
      if (!pending_) return;  // stopping with nothing left
      std::shared_ptr<const Document> document = std::move(pending_);
      pending_.reset();
      const std::uint64_t covers = pushed_;
      lock.unlock();
      try {
        writer_(*document);
      } catch (...) {
        if (onFailure_) onFailure_(std::current_exception());
      }
      document.reset();
      lock.lock();
      handled_ = covers;
      done_.notify_all();
    }
  }

  Writer writer_;
  FailureHandler onFailure_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::shared_ptr<const Document> pending_;
  std::uint64_t pushed_ = 0;
  std::uint64_t handled_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything above is built
};

struct AppData;
using SaveQueue = BasicSaveQueue<AppData>;

}  // namespace calepa
