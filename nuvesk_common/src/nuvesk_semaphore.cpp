#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "nuvesk_platform.h"

namespace nuvesk::common {
namespace {

// The box behind a semaphore handle. A post that finds a thread waiting hands
// its count to that thread instead of storing it, which is how it can tell
// its caller that it woke someone. Deadlines are on the wall clock.
class Semaphore {
 public:
  explicit Semaphore(long count) : count_(count) {}

  bool post() {
    {
      const std::lock_guard lock(mutex_);
      if (unserved_waiters_ == 0) {
        ++count_;
        return false;
      }
      --unserved_waiters_;
      ++handed_over_;
    }
    woken_.notify_one();
    return true;
  }

  // Takes one count, waiting until `deadline` if one is given.
  bool take(std::optional<std::chrono::system_clock::time_point> deadline) {
    std::unique_lock lock(mutex_);
    if (count_ > 0) {
      --count_;
      return true;
    }
    if (deadline && std::chrono::system_clock::now() >= *deadline) return false;
    // Invariant: unserved_waiters_ + handed_over_ = threads blocked here.
    ++unserved_waiters_;
    const auto handed = [this] { return handed_over_ > 0; };
    if (deadline) {
      woken_.wait_until(lock, *deadline, handed);
    } else {
      woken_.wait(lock, handed);
    }
    if (handed_over_ > 0) {
      --handed_over_;
      return true;
    }
    --unserved_waiters_;
    return false;
  }

  bool take_now() {
    const std::lock_guard lock(mutex_);
    if (count_ == 0) return false;
    --count_;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  long count_;
  long unserved_waiters_ = 0;
  long handed_over_ = 0;
};

Semaphore& semaphore_of(void* handle) { return *static_cast<Semaphore*>(handle); }

}  // namespace
}  // namespace nuvesk::common

using nuvesk::common::Semaphore;
using nuvesk::common::semaphore_of;

void* nuvesk_ios_sem_create(int count) {
  if (count < 0) return nullptr;
  return std::make_unique<Semaphore>(count).release();
}

void nuvesk_ios_sem_destory(void** handle) {
  if (handle == nullptr) return;
  std::unique_ptr<Semaphore> box(static_cast<Semaphore*>(*handle));
  *handle = nullptr;
}

long nuvesk_ios_sem_post(void* handle) { return semaphore_of(handle).post() ? 1 : 0; }

long nuvesk_ios_sem_wait(void* handle) {
  semaphore_of(handle).take(std::nullopt);
  return 0;
}

bool nuvesk_ios_sem_trywait(void* handle, int milliseconds) {
  Semaphore& semaphore = semaphore_of(handle);
  if (milliseconds == 0) return semaphore.take_now();
  return semaphore.take(std::chrono::system_clock::now() +
                        std::chrono::nanoseconds(static_cast<std::int64_t>(milliseconds) * 1'000'000));
}
