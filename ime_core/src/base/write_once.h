#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace ime {

// A derived value made on first use by whichever reader needs it first.
// Unlike `LazySlot` the making runs outside the slot, so it may be abandoned
// (a cancelled query stores nothing); concurrent first readers may each make
// it, the first one stored stays and the others are dropped. The owner may
// empty the slot while no reader holds it.
template <class T>
class WriteOnce {
 public:
  WriteOnce() = default;
  WriteOnce(const WriteOnce&) = delete;
  WriteOnce& operator=(const WriteOnce&) = delete;

  std::shared_ptr<const T> get() const {
    const std::lock_guard lock(mutex_);
    return value_;
  }
  // Stores `value` unless one is stored already; returns the stored one.
  // Readers of otherwise read-only data fill the slot, hence const.
  std::shared_ptr<const T> store(std::shared_ptr<const T> value) const {
    const std::lock_guard lock(mutex_);
    if (!value_) value_ = std::move(value);
    return value_;
  }
  void reset() {
    const std::lock_guard lock(mutex_);
    value_.reset();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const T> value_;  // a cache of derived data
};

}  // namespace ime
