#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Notifications/notification.h"

namespace tolv::platform {

class DistributedNotificationReceiver;

// Notifications between the user's processes, as signals on the D-Bus session
// bus. Every process that observes a name receives the posts of every process,
// its own included unless it asks otherwise, on the thread that made the
// centre (the main thread: the Qt event loop must run there). A notification
// carries a name and user information, no object.
class DistributedNotificationCenter {
 public:
  using ObserverId = std::uint64_t;
  using Handler = std::function<void(const Notification&)>;
  // Whose posts an observer receives: everyone's, or only those of other
  // processes (other connections to the bus, as the bus daemon names them).
  enum class Posters { all, otherProcesses };

  // The process's centre, made on first use from any thread once the Qt
  // application object exists; it delivers on the application's thread and
  // stays until the process ends.
  static DistributedNotificationCenter& shared();

  // Connects to the session bus; make it on the main thread after the Qt
  // application object.
  DistributedNotificationCenter();
  ~DistributedNotificationCenter();
  DistributedNotificationCenter(const DistributedNotificationCenter&) = delete;
  DistributedNotificationCenter& operator=(const DistributedNotificationCenter&) = delete;

  // False when there is no session bus; `lastError` says why.
  bool isConnected() const;
  std::string lastError() const;

  ObserverId addObserver(std::string name, Handler handler, Posters posters = Posters::all);
  void removeObserver(ObserverId id);

  // False, with the reason in `lastError`, when the bus refused the signal.
  bool post(const std::string& name, const UserInfo& userInfo);

 private:
  std::unique_ptr<DistributedNotificationReceiver> receiver_;
};

}  // namespace tolv::platform
