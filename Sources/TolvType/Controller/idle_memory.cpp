#include "TolvType/Controller/idle_memory.h"

#include <utility>

#include "Platform/scheduler.h"

namespace tolv::app {

IdleMemory::IdleMemory(Environment environment) : environment_(std::move(environment)) {}

IdleMemory::~IdleMemory() {
  if (pending_) environment_.mainQueue->cancel(*pending_);
}

void IdleMemory::typed() {
  bringBack();
  if (pending_) environment_.mainQueue->cancel(*pending_);
  // Cancelled before the object goes, so it may hold `this`.
  pending_ = environment_.mainQueue->postAfter(kIdleDelay, [this] {
    pending_.reset();
    giveBack();
  });
}

void IdleMemory::focused() { bringBack(); }

void IdleMemory::bringBack() {
  if (!std::exchange(released_, false)) return;
  environment_.runInBackground(environment_.restore);
}

void IdleMemory::giveBack() {
  environment_.releaseOnMainThread();
  released_ = true;
  environment_.runInBackground(environment_.releaseInBackground);
}

}  // namespace tolv::app
