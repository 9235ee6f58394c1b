#pragma once

#include <string>

namespace tolv::platform {

// Notices to the user through the desktop's notification service, shown at
// once. Without a session bus or a notification service nothing is shown.
class UserNotifications {
 public:
  UserNotifications() = delete;

  static void deliver(const std::string& title, const std::string& informativeText);
};

}  // namespace tolv::platform
