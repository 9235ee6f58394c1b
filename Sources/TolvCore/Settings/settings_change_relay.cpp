/*
 * Links two notification channels: send takes local setting changes to the bus, and receive posts
 * changes from other processes on the local centre. Both drop notifications without a known key.
 * Since receive posts the very notification that send listens for, a thread-local flag marks that
 * post so that it does not travel back out.
 */
#include "TolvCore/Settings/settings_change_relay.h"

#include <algorithm>

#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

constexpr std::string_view kManyKeys = "*";

// Set while a remote change is posted again locally, which happens on the
// posting thread: that post must not go back out.
thread_local bool relayingRemoteChange = false;

// Holds the flag for one scope, so it is cleared even when an observer throws. The destructor sets
// false, not the earlier value, so guards must not be nested.
struct RelayingRemoteChange {
  RelayingRemoteChange() { relayingRemoteChange = true; }
  ~RelayingRemoteChange() { relayingRemoteChange = false; }
  RelayingRemoteChange(const RelayingRemoteChange&) = delete;
  RelayingRemoteChange& operator=(const RelayingRemoteChange&) = delete;
};

std::optional<std::string> keyOf(const platform::Notification& notification) {
  const auto it = notification.userInfo.find("key");
  if (it == notification.userInfo.end()) return std::nullopt;
  return it->second;
}

}  // namespace

SettingsChangeRelay::SettingsChangeRelay(ImeSettings& settings, platform::DistributedNotificationCenter& bus)
    : settings_(settings), bus_(bus) {
  const std::string name(ImeSettings::didChangeNotification);
  // Both handlers capture `this`, so the destructor has to remove them, and the settings and the
  // bus must outlive the relay.
  localObserver_ = settings_.notificationCenter().addObserver(
      name, &settings_, [this](const platform::Notification& notification) { send(notification); });
  busObserver_ = bus_.addObserver(
      name, [this](const platform::Notification& notification) { receive(notification); },
      platform::DistributedNotificationCenter::Posters::otherProcesses);
}

SettingsChangeRelay::~SettingsChangeRelay() {
  settings_.notificationCenter().removeObserver(localObserver_);
  bus_.removeObserver(busObserver_);
}

// Accepts the two special keys first, then searches the settings table row by row.
bool SettingsChangeRelay::isRelayedKey(std::string_view key) {
  if (key == kManyKeys || key == PublishedClientConfigStore::changeKey) return true;
  const auto table = settingsTable();
  return std::any_of(table.begin(), table.end(), [&](const SettingRow& row) { return row.key == key; });
}

void SettingsChangeRelay::send(const platform::Notification& notification) {
  if (relayingRemoteChange) return;
  const auto key = keyOf(notification);
  if (!key || !isRelayedKey(*key)) return;
  // A change the bus refuses is still seen by the other process at its next
  // read; there is no one to report the failure to.
  (void)bus_.post(std::string(ImeSettings::didChangeNotification), {{"key", *key}});
}

void SettingsChangeRelay::receive(const platform::Notification& notification) {
  const auto key = keyOf(notification);
  if (!key || !isRelayedKey(*key)) return;
  // Runs before the local post, so observers that read the configuration get the new record, and
  // before the broadcasts test, so it happens even when nothing is posted. "*" may cover the
  // configuration too, so it also reloads.
  if (*key == kManyKeys || *key == PublishedClientConfigStore::changeKey) settings_.clientConfig().reload();
  if (!settings_.broadcasts()) return;
  // Must stay in scope until post returns, as send checks the flag during that call.
  const RelayingRemoteChange relaying;
  settings_.notificationCenter().post(std::string(ImeSettings::didChangeNotification), &settings_,
                                      {{"key", *key}});
}

}  // namespace tolv::core
