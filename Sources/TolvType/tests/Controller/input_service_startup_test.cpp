#include "TolvType/Controller/input_service_startup.h"

#include <vector>

#include <gtest/gtest.h>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace tolv::app::InputServiceStartup {
namespace {

TEST(InputServiceStartup, RunsOneBlockPerIdlePassEvenWithoutEvents) {
  auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
  int passes = 0;
  const auto counter =
      QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [&] { ++passes; });
  std::vector<std::pair<int, int>> ran;  // block, the pass it ran in
  QEventLoop loop;
  whenIdle({[&] { ran.emplace_back(0, passes); }, [&] { ran.emplace_back(1, passes); },
            [&] {
              ran.emplace_back(2, passes);
              loop.quit();
            }});
  EXPECT_TRUE(ran.empty()) << "nothing runs before the loop is idle";

  // Nothing else posts events: the blocks wake the loop themselves, and only
  // a lost wake-up lets the time-out end the loop.
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(counter);
  ASSERT_EQ(ran.size(), 3U);
  for (std::size_t i = 0; i < ran.size(); ++i) EXPECT_EQ(ran[i].first, static_cast<int>(i));
  EXPECT_LT(ran[0].second, ran[1].second);
  EXPECT_LT(ran[1].second, ran[2].second);

  // The list is done: later idle passes run nothing again.
  QEventLoop later;
  QTimer::singleShot(30, &later, &QEventLoop::quit);
  later.exec();
  EXPECT_EQ(ran.size(), 3U);
}

}  // namespace
}  // namespace tolv::app::InputServiceStartup
