#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tolv::platform {

// What a watcher of the main thread learns of its loop without waking it:
// how often the loop has woken, and a call at its next wake-up. Every member
// may be called from any thread.
class MainLoopActivity {
 public:
  virtual ~MainLoopActivity() = default;
  // How many times the main loop has woken so far.
  virtual std::uint64_t wakeups() const = 0;
  // Calls `woke` once, on the main thread, when the loop next wakes, in place
  // of a call asked for before and not yet made.
  virtual void callAtNextWakeup(std::function<void()> woke) = 0;

  // The loop of the process's main thread (GLib's default context, which
  // Qt's main loop runs); made on first use and never destroyed.
  static MainLoopActivity& ofMainThread();
};

// The counting and the one call, for a loop that tells of its wake-ups by
// calling woke(); ofMainThread is one, tests drive one by hand.
class CountedMainLoopActivity : public MainLoopActivity {
 public:
  std::uint64_t wakeups() const override { return wakeups_.load(std::memory_order_relaxed); }
  void callAtNextWakeup(std::function<void()> woke) override;
  // One wake-up of the loop, on its thread: counts it and makes the call.
  void woke();

 private:
  std::atomic<std::uint64_t> wakeups_ = 0;
  // Set while a call waits, so that a wake-up without one takes no lock.
  std::atomic<bool> waiting_ = false;
  std::mutex mutex_;
  std::function<void()> call_;
};

}  // namespace tolv::platform
