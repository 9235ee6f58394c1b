#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace ime {

// A write-once slot for a read-only table that is costly to build: the first
// caller builds it, callers arriving meanwhile wait, and every later caller
// reads the finished value. A builder that throws leaves the slot empty, so
// the next caller tries again. Slots used as statics are never freed.
template <class T>
class LazySlot {
 public:
  template <class Build>
  const T& get(Build&& build) {
    // A built slot is read without the once flag's call, which costs more
    // than the reads some callers make per word.
    if (!built_.load(std::memory_order_acquire)) {
      std::call_once(once_, [&] {
        value_.emplace(std::forward<Build>(build)());
        built_.store(true, std::memory_order_release);
      });
    }
    return *value_;
  }

 private:
  std::once_flag once_;
  std::atomic<bool> built_ = false;
  std::optional<T> value_;
};

}  // namespace ime
