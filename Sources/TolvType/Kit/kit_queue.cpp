/*
 * Gives the controls one place to get their scheduler, which a scope object can swap for its
 * lifetime.
 */
#include "TolvType/Kit/kit_queue.h"

#include "Platform/Scheduling/qt_scheduler.h"

namespace tolv::app {
namespace {

// Main thread only, like every control.
platform::Scheduler* replacement = nullptr;

}  // namespace

platform::Scheduler& kitQueue() {
  return replacement != nullptr ? *replacement : platform::QtScheduler::main();
}

ScopedKitQueue::ScopedKitQueue(platform::Scheduler& scheduler) : previous_(replacement) {
  replacement = &scheduler;
}

// Scopes nest: each restores what it found, so they must end in reverse order.
ScopedKitQueue::~ScopedKitQueue() { replacement = previous_; }

}  // namespace tolv::app
