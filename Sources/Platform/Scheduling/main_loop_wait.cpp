#include "Platform/Scheduling/main_loop_wait.h"

#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace tolv::platform {

void runMainLoopFor(std::chrono::milliseconds duration) {
  if (QCoreApplication::instance() == nullptr) {
    std::this_thread::sleep_for(duration);
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  loop.exec();
}

bool waitOnMainLoop(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() >= limit.count()) return false;
    runMainLoopFor(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace tolv::platform
