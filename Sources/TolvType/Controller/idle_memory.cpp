#include "TolvType/Controller/idle_memory.h"

#include <utility>

#include "Platform/Scheduling/scheduler.h"

namespace tolv::app {

IdleMemory::IdleMemory(Environment environment) : environment_(std::move(environment)) {}

IdleMemory::~IdleMemory() {
  if (pending_) environment_.mainQueue->cancel(*pending_);
}

void IdleMemory::typed() {
  bringBack();
  // One wait at a time, however fast the keys come: a wait that saw keys
  // waits once more.
  typedMeanwhile_ = pending_.has_value();
  if (!pending_) wait();
}

void IdleMemory::wait() {
  // Cancelled before the object goes, so it may hold `this`.
  pending_ = environment_.mainQueue->postAfter(kIdleDelay, [this] {
    pending_.reset();
    if (std::exchange(typedMeanwhile_, false)) {
      wait();
    } else {
      giveBack();
    }
  });
}

void IdleMemory::focused() { bringBack(); }

void IdleMemory::bringBack() {
  if (std::exchange(released_, false)) environment_.restore();
}

void IdleMemory::giveBack() {
  environment_.releaseOnMainThread();
  released_ = true;
  environment_.runInBackground(environment_.releaseInBackground);
}

}  // namespace tolv::app
