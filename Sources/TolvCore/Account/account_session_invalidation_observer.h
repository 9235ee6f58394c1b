#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Notifications/distributed_notification_center.h"

namespace tolv::core {

// What a notice of another process is handed to: the session store's work
// queue and its re-read.
class AccountSessionChangeReceiver {
 public:
  virtual ~AccountSessionChangeReceiver() = default;
  // Runs `task` on the receiver's work queue; returns at once.
  virtual void execute(std::function<void()> task) = 0;
  virtual void receiveExternalChange(const std::string& marker) = 0;
};

// Listens for the notice another process posts after it changed the account
// session, and hands the announced marker to the store, which re-reads when
// the revision file holds it. The notice only speeds things up: the store
// compares markers before every change and every authorised request anyway.
// Registered while it exists.
class AccountSessionInvalidationObserver {
 public:
  static constexpr std::string_view kNotificationName =
      "cn.sarvelun.inputmethod.TolvType.accountSessionInvalidated";

  AccountSessionInvalidationObserver(std::shared_ptr<AccountSessionChangeReceiver> store,
                                     platform::DistributedNotificationCenter& center);
  ~AccountSessionInvalidationObserver();
  AccountSessionInvalidationObserver(const AccountSessionInvalidationObserver&) = delete;
  AccountSessionInvalidationObserver& operator=(const AccountSessionInvalidationObserver&) = delete;

  // Drops notices without a "pid" number, those of this process, and those
  // whose "marker" is not a UUID ("initial" included); hands the rest to the
  // store's queue.
  void receive(const platform::Notification& notification);

  // Tells the other processes that this one wrote `marker`; false when the
  // bus refused the notice.
  static bool post(platform::DistributedNotificationCenter& center, const std::string& marker);

 private:
  std::shared_ptr<AccountSessionChangeReceiver> store_;
  platform::DistributedNotificationCenter& center_;
  platform::DistributedNotificationCenter::ObserverId observer_ = 0;
};

}  // namespace tolv::core
