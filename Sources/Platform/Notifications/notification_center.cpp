/*
 * Keeps a list of observers and hands each post to those that match its name and object. A post
 * picks its targets under the mutex, then calls or queues them with the mutex released, so
 * handlers may use the centre themselves. Observers are shared between the list and queued
 * deliveries, and a flag in each tells a delivery that its observer was removed.
 */
#include "Platform/Notifications/notification_center.h"

#include <algorithm>
#include <atomic>

#include "Platform/Scheduling/scheduler.h"

namespace tolv::platform {

struct NotificationCenter::Observer {
  ObserverId id;
  std::string name;
  const void* object;
  Handler handler;
  Scheduler* deliverOn;
  // Atomic because deliveries read it without the centre's mutex.
  std::atomic<bool> removed{false};
};

NotificationCenter& NotificationCenter::local() {
  static NotificationCenter center;
  return center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(std::string name, const void* object,
                                                               Handler handler, Scheduler* deliverOn) {
  std::lock_guard lock(mutex_);
  auto observer = std::make_shared<Observer>();
  observer->id = next_++;
  observer->name = std::move(name);
  observer->object = object;
  observer->handler = std::move(handler);
  observer->deliverOn = deliverOn;
  observers_.push_back(observer);
  return observer->id;
}

void NotificationCenter::removeObserver(ObserverId id) {
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(observers_.begin(), observers_.end(),
                               [id](const auto& observer) { return observer->id == id; });
  if (it == observers_.end()) return;
  (*it)->removed = true;
  // Only the list's reference goes; a queued delivery may still hold the observer, which is why
  // the flag is set first.
  observers_.erase(it);
}

void NotificationCenter::post(std::string name, const void* object, UserInfo userInfo) {
  std::vector<std::shared_ptr<Observer>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& observer : observers_) {
      if (observer->name == name && (observer->object == nullptr || observer->object == object)) {
        targets.push_back(observer);
      }
    }
  }
  // One immutable notification is shared by all targets, and it stays alive until the last queued
  // delivery has run.
  const auto notification = std::make_shared<const Notification>(Notification{std::move(name), object, std::move(userInfo)});
  for (const auto& observer : targets) {
    if (observer->deliverOn == nullptr) {
      if (!observer->removed) observer->handler(*notification);
    } else {
      // The captures own what the task needs, and the flag is read when the task runs, not when it
      // is queued.
      observer->deliverOn->post([observer, notification] {
        if (!observer->removed) observer->handler(*notification);
      });
    }
  }
}

}  // namespace tolv::platform
