/*
 * Runs a nested event loop for a fixed time, and builds on it a wait that polls a condition
 * between short runs.
 */
#include "TolvType/RenderModes/main_loop_wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace tolv::app {

void runMainLoopFor(std::chrono::milliseconds duration) {
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  loop.exec();
}

bool waitOnMainLoop(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    // Checked after `done`, so a condition that already holds succeeds even with a limit of zero.
    if (clock.elapsed() >= limit.count()) return false;
    runMainLoopFor(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace tolv::app
