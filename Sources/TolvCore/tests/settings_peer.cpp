// The other process of the two-process tests.
//   set FILE KEY JSON        store a value in the defaults at FILE
//   get FILE KEY             print the value the defaults read, or "none"
//   touch FILE PREFIX COUNT  write PREFIX0 .. PREFIX<COUNT-1> through the settings
//   post NAME KEY            post a distributed notification {"key": KEY} and
//                            wait until the bus has delivered it
#include <cstdio>
#include <cstring>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "Foundation/ime_settings.h"
#include "distributed_notification_center.h"
#include "user_defaults.h"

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
  while (!delivered && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return delivered ? 0 : 1;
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
    for (int i = 0; i < count; ++i) settings.write(std::string(argv[3]) + std::to_string(i), nlohmann::json(true));
    return 0;
  }
  if (command == "post" && argc == 4) return post(argc, argv);
  std::fprintf(stderr, "usage: tolv_settings_peer set|get|touch|post ...\n");
  return 2;
}
