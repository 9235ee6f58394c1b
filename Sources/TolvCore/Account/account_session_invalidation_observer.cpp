#include "TolvCore/Account/account_session_invalidation_observer.h"

#include <unistd.h>

#include <charconv>
#include <cstdint>

#include "TolvCore/Account/account_session_change_coordinator.h"

namespace tolv::core {
namespace {

std::optional<std::int32_t> number(std::string_view text) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

AccountSessionInvalidationObserver::AccountSessionInvalidationObserver(
    std::shared_ptr<AccountSessionChangeReceiver> store, platform::DistributedNotificationCenter& center)
    : store_(std::move(store)), center_(center) {
  observer_ =
      center_.addObserver(std::string(kNotificationName),
                          [this](const platform::Notification& notification) { receive(notification); });
}

AccountSessionInvalidationObserver::~AccountSessionInvalidationObserver() {
  center_.removeObserver(observer_);
}

void AccountSessionInvalidationObserver::receive(const platform::Notification& notification) {
  const auto& info = notification.userInfo;
  const auto pid = info.find("pid");
  if (pid == info.end()) return;
  const auto poster = number(pid->second);
  if (!poster || *poster == static_cast<std::int32_t>(::getpid())) return;
  const auto marker = info.find("marker");
  if (marker == info.end() || !AccountSessionChangeCoordinator::isUuid(marker->second)) return;
  store_->execute([store = store_, announced = marker->second] { store->receiveExternalChange(announced); });
}

bool AccountSessionInvalidationObserver::post(platform::DistributedNotificationCenter& center,
                                              const std::string& marker) {
  return center.post(std::string(kNotificationName),
                     {{"pid", std::to_string(static_cast<std::int32_t>(::getpid()))}, {"marker", marker}});
}

}  // namespace tolv::core
