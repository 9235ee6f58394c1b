#include <semaphore.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>

#include "nuvesk_platform.h"

namespace nuvesk::common {
namespace {

// The box behind a semaphore handle. POSIX semaphores give the timed wait
// against the wall clock that callers rely on.
struct Semaphore {
  sem_t sem;
};

sem_t* semaphore_of(void* handle) { return &static_cast<Semaphore*>(handle)->sem; }

timespec deadline_after(int milliseconds) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t nanoseconds =
      static_cast<std::int64_t>(now.tv_nsec) + static_cast<std::int64_t>(milliseconds) * 1'000'000;
  std::int64_t seconds = static_cast<std::int64_t>(now.tv_sec) + nanoseconds / 1'000'000'000;
  std::int64_t rest = nanoseconds % 1'000'000'000;
  if (rest < 0) {
    rest += 1'000'000'000;
    --seconds;
  }
  return timespec{static_cast<time_t>(seconds), static_cast<long>(rest)};
}

}  // namespace
}  // namespace nuvesk::common

using nuvesk::common::Semaphore;
using nuvesk::common::semaphore_of;

void* nuvesk_ios_sem_create(int count) {
  if (count < 0) return nullptr;
  auto box = std::make_unique<Semaphore>();
  if (sem_init(&box->sem, 0, static_cast<unsigned>(count)) != 0) return nullptr;
  return box.release();
}

void nuvesk_ios_sem_destory(void** handle) {
  if (handle == nullptr) return;
  if (*handle != nullptr) {
    std::unique_ptr<Semaphore> box(static_cast<Semaphore*>(*handle));
    sem_destroy(&box->sem);
  }
  *handle = nullptr;
}

long nuvesk_ios_sem_post(void* handle) {
  sem_post(semaphore_of(handle));
  return 0;
}

long nuvesk_ios_sem_wait(void* handle) {
  while (sem_wait(semaphore_of(handle)) != 0 && errno == EINTR) {
  }
  return 0;
}

bool nuvesk_ios_sem_trywait(void* handle, int milliseconds) {
  sem_t* sem = semaphore_of(handle);
  if (milliseconds == 0) {
    while (sem_trywait(sem) != 0) {
      if (errno != EINTR) return false;
    }
    return true;
  }
  const timespec deadline = nuvesk::common::deadline_after(milliseconds);
  while (sem_timedwait(sem, &deadline) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}
