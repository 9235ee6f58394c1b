#pragma once

#include "Platform/Scheduling/scheduler.h"

namespace tolv::app {

// The main queue the controls post their later-turn and delayed work to: the
// Qt main loop, or the scheduler a test put in its place.
platform::Scheduler& kitQueue();

// Puts `scheduler` in the place of the main queue for the controls while it
// lives (tests run tooltips and deferred installs on a manual clock).
class ScopedKitQueue {
 public:
  explicit ScopedKitQueue(platform::Scheduler& scheduler);
  ~ScopedKitQueue();
  ScopedKitQueue(const ScopedKitQueue&) = delete;
  ScopedKitQueue& operator=(const ScopedKitQueue&) = delete;

 private:
  platform::Scheduler* previous_;
};

}  // namespace tolv::app
