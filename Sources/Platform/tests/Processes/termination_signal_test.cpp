/*
 * Raises SIGTERM inside a running Qt main loop and checks that exec returns 0, as after a quit,
 * with aboutToQuit emitted on the way.
 */
#include "Platform/Processes/termination_signal.h"

#include <signal.h>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTimer>

namespace tolv::platform {
namespace {

TEST(TerminationSignal, EndsTheMainLoopLikeAQuitSoAboutToQuitWorkRuns) {
  quitOnTerminationSignal();
  bool aboutToQuit = false;
  const auto connection = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                                           QCoreApplication::instance(), [&] { aboutToQuit = true; });
  // A zero timer fires only once exec runs the loop, so the signal can't arrive before it.
  QTimer::singleShot(0, QCoreApplication::instance(), [] { raise(SIGTERM); });
  // A lost signal leaves the loop running until this time-out fails the test.
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, &timeout, [] { QCoreApplication::exit(2); });
  timeout.start(5000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(aboutToQuit);
  // The application object outlives this test, but the lambda refers to a local.
  QObject::disconnect(connection);
}

}  // namespace
}  // namespace tolv::platform
