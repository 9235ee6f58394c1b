// The other process of the two-process tests.
//   set FILE KEY JSON        store a value in the defaults at FILE
//   get FILE KEY             print the value the defaults read, or "none"
//   touch FILE PREFIX COUNT  write PREFIX0 .. PREFIX<COUNT-1> through the settings
//   post NAME KEY            post a distributed notification {"key": KEY} and
//                            wait until the bus has delivered it
//   relay-write FILE KEY JSON      write through settings whose changes are
//                                  relayed, and wait until the bus has them
//   relay-config FILE ORIGIN JSON  accept a client configuration and announce
//                                  it, as the fetcher does
//   relay-wait FILE KEY            print "ready" once listening, then wait for
//                                  the relayed change of KEY and print the
//                                  value read then
#include <cstdio>
#include <cstring>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "Platform/Notifications/distributed_notification_center.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/Settings/settings_change_relay.h"

namespace {

int post(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  tolv::platform::DistributedNotificationCenter center;
  if (!center.isConnected()) {
    std::fprintf(stderr, "%s\n", center.lastError().c_str());
    return 1;
  }
  bool delivered = false;
  center.addObserver(argv[2], [&](const tolv::platform::Notification&) { delivered = true; });
  if (!center.post(argv[2], {{"key", argv[3]}})) {
    std::fprintf(stderr, "%s\n", center.lastError().c_str());
    return 1;
  }
  QElapsedTimer timer;
  timer.start();
  while (!delivered && timer.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return delivered ? 0 : 1;
}

bool spinUntil(const bool& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done;
}

// Settings over FILE whose changes go over the bus, and a way to see the
// bus deliver this process's own posts.
struct RelayedSettings {
  explicit RelayedSettings(const char* file)
      : settings(tolv::platform::UserDefaults::atFile(file), true), relay(settings, bus) {
    bus.addObserver(std::string(tolv::core::ImeSettings::didChangeNotification),
                    [this](const tolv::platform::Notification&) { delivered = true; });
  }

  tolv::platform::DistributedNotificationCenter bus;
  tolv::core::ImeSettings settings;
  tolv::core::SettingsChangeRelay relay;
  bool delivered = false;
};

int relayWrite(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  RelayedSettings relayed(argv[2]);
  relayed.settings.write(argv[3], nlohmann::json::parse(argv[4]));
  return spinUntil(relayed.delivered) ? 0 : 1;
}

int relayConfig(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  RelayedSettings relayed(argv[2]);
  const auto accepted = relayed.settings.clientConfig().accept(argv[4], argv[3]);
  if (!std::holds_alternative<bool>(accepted) || !std::get<bool>(accepted)) return 1;
  relayed.settings.notificationCenter().post(
      std::string(tolv::core::ImeSettings::didChangeNotification), &relayed.settings,
      {{"key", std::string(tolv::core::PublishedClientConfigStore::changeKey)}});
  return spinUntil(relayed.delivered) ? 0 : 1;
}

int relayWait(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  RelayedSettings relayed(argv[2]);
  const std::string key = argv[3];
  bool ready = false;
  relayed.bus.addObserver("cn.test.ready", [&](const tolv::platform::Notification&) { ready = true; });
  // Once this probe comes back, the bus routes the other process's posts here too.
  if (!relayed.bus.post("cn.test.ready", {}) || !spinUntil(ready)) return 1;
  bool received = false;
  relayed.settings.notificationCenter().addObserver(
      std::string(tolv::core::ImeSettings::didChangeNotification), &relayed.settings,
      [&](const tolv::platform::Notification& notification) {
        if (notification.userInfo != tolv::platform::UserInfo{{"key", key}}) return;
        const auto value = relayed.settings.defaults().object(key);
        std::printf("%s\n", value ? value->dump().c_str() : "none");
        received = true;
      });
  std::printf("ready\n");
  std::fflush(stdout);
  return spinUntil(received) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "set" && argc == 5) {
    auto value = nlohmann::json::parse(argv[4]);
    return tolv::platform::UserDefaults::atFile(argv[2])->set(argv[3], value) ? 0 : 1;
  }
  if (command == "get" && argc == 4) {
    const auto value = tolv::platform::UserDefaults::atFile(argv[2])->object(argv[3]);
    std::printf("%s\n", value ? value->dump().c_str() : "none");
    return 0;
  }
  if (command == "touch" && argc == 5) {
    tolv::core::ImeSettings settings(tolv::platform::UserDefaults::atFile(argv[2]), false);
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i)
      settings.write(std::string(argv[3]) + std::to_string(i), nlohmann::json(true));
    return 0;
  }
  if (command == "post" && argc == 4) return post(argc, argv);
  if (command == "relay-write" && argc == 5) return relayWrite(argc, argv);
  if (command == "relay-config" && argc == 5) return relayConfig(argc, argv);
  if (command == "relay-wait" && argc == 4) return relayWait(argc, argv);
  std::fprintf(stderr,
               "usage: tolv_settings_peer set|get|touch|post|relay-write|relay-config|relay-wait ...\n");
  return 2;
}
