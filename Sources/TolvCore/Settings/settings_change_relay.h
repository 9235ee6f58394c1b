#pragma once

#include "Platform/Notifications/distributed_notification_center.h"
#include "Platform/Notifications/notification_center.h"

namespace tolv::core {

class ImeSettings;

// Carries the settings' change notifications between the user's processes
// (the input-method server and the settings application) over the session
// bus. A change that `settings` posts goes out with its "key"; a change
// another process announces is posted again on the settings' own centre, with
// `settings` as object, so that observers read the key afresh. The relayed
// notification carries only the key, never a value: an unknown key is dropped,
// and a remote change does nothing but make this process re-read (the
// client-configuration record included). Make it on the main thread after the
// Qt application object; remote changes are delivered there.
class SettingsChangeRelay {
 public:
  SettingsChangeRelay(ImeSettings& settings, platform::DistributedNotificationCenter& bus);
  ~SettingsChangeRelay();
  SettingsChangeRelay(const SettingsChangeRelay&) = delete;
  SettingsChangeRelay& operator=(const SettingsChangeRelay&) = delete;

  // A setting key, "*" (many keys at once) or the client-configuration key.
  static bool isRelayedKey(std::string_view key);

 private:
  void send(const platform::Notification& notification);
  void receive(const platform::Notification& notification);

  ImeSettings& settings_;
  platform::DistributedNotificationCenter& bus_;
  platform::NotificationCenter::ObserverId localObserver_ = 0;
  platform::DistributedNotificationCenter::ObserverId busObserver_ = 0;
};

}  // namespace tolv::core
