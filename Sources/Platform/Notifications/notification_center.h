#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Notifications/notification.h"

namespace tolv::platform {

class Scheduler;

// The in-process notification centre. A post reaches every observer of its
// name whose object is null or the posting object: synchronously on the
// posting thread, or through a scheduler (the main queue) when the observer
// asked for one.
class NotificationCenter {
 public:
  using ObserverId = std::uint64_t;
  using Handler = std::function<void(const Notification&)>;

  // The process's centre.
  static NotificationCenter& local();

  // `deliverOn` must outlive the observation; null delivers on the posting
  // thread. `object` null observes every poster.
  ObserverId addObserver(std::string name, const void* object, Handler handler, Scheduler* deliverOn = nullptr);
  // After removal the handler is not called again, also not for posts already
  // queued on a scheduler.
  void removeObserver(ObserverId id);

  void post(std::string name, const void* object, UserInfo userInfo = {});

 private:
  struct Observer;

  std::mutex mutex_;
  ObserverId next_ = 1;
  std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace tolv::platform
