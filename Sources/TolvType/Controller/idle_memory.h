#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace tolv::platform {
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

// What an idle service gives back: a pause after the last key (one to two
// delays), the pages of
// the read-only data it maps, its engines' files and the fonts (read again
// from the page cache when they are needed), and the allocator's free pages;
// when a field takes the focus again, or a key comes first, those pages come
// back in the background, so that the keys after the pause do not wait for
// them.
// Main thread only.
class IdleMemory {
 public:
  static constexpr std::chrono::seconds kIdleDelay{4};

  struct Environment {
    platform::Scheduler* mainQueue = nullptr;
    // Runs work on another thread soon, one piece after another.
    std::function<void(std::function<void()>)> runInBackground;
    // Gives back what only the main thread may: the fonts' pages, whose
    // mappings the windows' text drawing makes and ends on that thread.
    std::function<void()> releaseOnMainThread;
    // Gives back the rest, the engines' files and the heap; any thread.
    std::function<void()> releaseInBackground;
    // Starts bringing back the pages given back, on a thread of its own
    // that yields to any other work (the key that asked for them first).
    std::function<void()> restore;
  };

  explicit IdleMemory(Environment environment);
  ~IdleMemory();
  IdleMemory(const IdleMemory&) = delete;
  IdleMemory& operator=(const IdleMemory&) = delete;

  // A key was typed: what was given back comes back, and the next give-back
  // waits for the next pause.
  void typed();
  // A field took the focus: what was given back comes back.
  void focused();

 private:
  void wait();
  void giveBack();
  void bringBack();

  Environment environment_;
  std::optional<std::uint64_t> pending_;
  // Keys came during the wait pending now.
  bool typedMeanwhile_ = false;
  // Given back, until it comes back.
  bool released_ = false;
};

}  // namespace tolv::app
