// The input-method server and the settings application are two processes over
// one defaults file; these tests run the second one as a real process.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include "Foundation/ime_settings.h"
#include "distributed_notification_center.h"
#include "settings_fixture.h"

namespace tolv::core {
namespace {

using testing::SettingsTest;
using Key = ImeSettings::Key;

// Returns as soon as the start is requested, so several peers can run at once, and the caller owns
// the process. Only standard error is forwarded to the test's own output; standard output stays
// readable through the object.
QProcess* startPeer(const QStringList& arguments) {
  auto* peer = new QProcess();
  peer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  peer->start(QStringLiteral(TOLV_TEST_SETTINGS_PEER), arguments);
  return peer;
}

// The checks are EXPECT because ASSERT cannot be used in a function that returns a value. A peer
// that fails therefore still yields whatever it printed, trimmed of its line end.
std::string runPeer(const QStringList& arguments) {
  std::unique_ptr<QProcess> peer(startPeer(arguments));
  EXPECT_TRUE(peer->waitForFinished(30000));
  EXPECT_EQ(peer->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(peer->exitCode(), 0) << arguments.join(' ').toStdString();
  return peer->readAllStandardOutput().trimmed().toStdString();
}

TEST_F(SettingsTest, EachProcessSeesTheOthersWriteAtItsNextRead) {
  const auto path = QString::fromStdString(file.string());
  EXPECT_FALSE(settings->get(Key::zhTraditional));
  // The peer has exited when runPeer returns, so the read that follows comes after a completed
  // write by another process.
  runPeer({"set", path, "zh.traditional", "true"});
  EXPECT_TRUE(settings->get(Key::zhTraditional));
  runPeer({"set", path, "ui.panelPadding", "2"});
  // The peer stored 2 and this process reads 4: a small number written from outside is raised on
  // reading, not handed out as stored.
  EXPECT_EQ(settings->get(Key::panelPadding), 4);

  settings->set(Key::skin, CandidateSkin::desert);
  // The peer prints the stored value as JSON text, hence the quotes inside the expected string.
  EXPECT_EQ(runPeer({"get", path, "ui.skin"}), "\"desert\"");
  settings->write(Key::skin.key, std::nullopt);
  EXPECT_EQ(runPeer({"get", path, "ui.skin"}), "none");  // the peer registers no factory defaults
}

TEST_F(SettingsTest, ConcurrentWritersLoseNoTouchedKey) {
  constexpr int kKeysPerWriter = 40;
  const auto path = QString::fromStdString(file.string());
  // Both peers are started before the loop below writes its own keys, so three writers can overlap
  // on one file. The prefixes keep their keys distinct, and a missing key means one writer's save
  // dropped another's.
  std::unique_ptr<QProcess> first(startPeer({"touch", path, "first.", QString::number(kKeysPerWriter)}));
  std::unique_ptr<QProcess> second(startPeer({"touch", path, "second.", QString::number(kKeysPerWriter)}));
  for (int i = 0; i < kKeysPerWriter; ++i) settings->write("third." + std::to_string(i), nlohmann::json(i));
  for (auto* peer : {first.get(), second.get()}) {
    ASSERT_TRUE(peer->waitForFinished(60000));
    ASSERT_EQ(peer->exitCode(), 0);
  }
  const auto touched = settings->touchedKeys();
  // Three writers with 40 keys each make 120; a larger count would mean keys nobody here wrote.
  EXPECT_EQ(touched.size(), 3u * kKeysPerWriter);
  for (const char* prefix : {"first.", "second.", "third."}) {
    for (int i = 0; i < kKeysPerWriter; ++i) {
      const auto key = prefix + std::to_string(i);
      // The binary search relies on touchedKeys returning its keys in ascending order.
      EXPECT_TRUE(std::binary_search(touched.begin(), touched.end(), key)) << key;
      // Being listed as touched and having a stored value are checked separately, as one could
      // survive without the other.
      EXPECT_TRUE(defaults->storedObject(key).has_value()) << key;
    }
  }
}

TEST(DistributedNotifications, AnotherProcessesPostArrivesWithItsKey) {
  platform::DistributedNotificationCenter center;
  ASSERT_TRUE(center.isConnected()) << center.lastError();
  const std::string name(ImeSettings::didChangeNotification);
  std::vector<platform::Notification> received;
  // The observer is registered before the peer starts, so the post cannot arrive before anyone
  // listens.
  center.addObserver(name, [&](const platform::Notification& n) { received.push_back(n); });
  std::unique_ptr<QProcess> peer(startPeer({"post", QString::fromStdString(name), "ui.skin"}));
  QElapsedTimer timer;
  timer.start();
  while (received.empty() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // The loop above may already have seen the peer finish.
  ASSERT_TRUE(peer->state() == QProcess::NotRunning || peer->waitForFinished(10000));
  EXPECT_EQ(peer->exitCode(), 0);
  // Exactly one delivery is expected; this also guards the index on the next line.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].userInfo, (platform::UserInfo{{"key", "ui.skin"}}));
}

}  // namespace
}  // namespace tolv::core
