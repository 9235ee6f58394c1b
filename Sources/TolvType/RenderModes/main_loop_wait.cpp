#include "TolvType/RenderModes/main_loop_wait.h"

#include <QEventLoop>
#include <QTimer>

namespace tolv::app {

void runMainLoop(std::chrono::milliseconds duration) {
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace tolv::app
