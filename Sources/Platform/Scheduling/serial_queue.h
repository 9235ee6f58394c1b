#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tolv::platform {

// A serial work queue: one thread runs its tasks one after another in the
// order they were queued, and the repeating timers started on it. The thread
// starts with the first task or timer, so a queue that is never used costs
// no thread. Every member may be called from any thread.
class SerialQueue {
 public:
  using Task = std::function<void()>;
  using TimerId = std::uint64_t;

  // The thread is named after the label's last 15 bytes (the system's limit).
  explicit SerialQueue(std::string label);
  // Cancels the timers, runs the tasks already queued, then stops the thread.
  // When the last owner lets go of the queue from one of its own tasks, the
  // thread finishes that work on its own after the destructor returns.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }
  // True on the queue's own thread.
  bool isCurrent() const;

  void async(Task task);
  // Runs `task` on the queue and waits until it has run, so every task queued
  // before it has run too. Throws std::logic_error on the queue's own thread,
  // where waiting would never end.
  void sync(Task task);

  // Starts a repeating timer whose handler runs on the queue: once at once,
  // then every `period` after the previous due time. Firings missed while the
  // queue was busy are not made up: the next one is a full period later.
  TimerId startTimer(std::chrono::steady_clock::duration period, Task handler);
  // The handler does not start again; a run in progress on the queue ends
  // normally. Unknown or cancelled ids are ignored.
  void cancelTimer(TimerId id);

 private:
  struct State;

  static void run(const std::shared_ptr<State>& state);
  // Starts the thread unless it runs; with the state's lock held.
  void startThread();

  std::string label_;
  // Shared with the thread, which may outlive this object (see the destructor).
  std::shared_ptr<State> state_;
  // Set once, under the state's lock.
  std::thread thread_;
  std::atomic<std::thread::id> threadId_;
};

}  // namespace tolv::platform
