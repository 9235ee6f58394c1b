// The input-method server and the settings application are two processes over
// one defaults file; these tests run the second one as a real process.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include "Platform/Notifications/distributed_notification_center.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/Settings/settings_change_relay.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using testing::SettingsTest;
using Key = ImeSettings::Key;

QProcess* startPeer(const QStringList& arguments) {
  auto* peer = new QProcess();
  peer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  peer->start(QStringLiteral(TOLV_TEST_SETTINGS_PEER), arguments);
  return peer;
}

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
  runPeer({"set", path, "zh.traditional", "true"});
  EXPECT_TRUE(settings->get(Key::zhTraditional));
  runPeer({"set", path, "ui.panelPadding", "2"});
  EXPECT_EQ(settings->get(Key::panelPadding), 4);

  settings->set(Key::skin, CandidateSkin::desert);
  EXPECT_EQ(runPeer({"get", path, "ui.skin"}), "\"desert\"");
  settings->write(Key::skin.key, std::nullopt);
  EXPECT_EQ(runPeer({"get", path, "ui.skin"}), "none");  // the peer registers no factory defaults
}

TEST_F(SettingsTest, ConcurrentWritersLoseNoTouchedKey) {
  constexpr int kKeysPerWriter = 40;
  const auto path = QString::fromStdString(file.string());
  std::unique_ptr<QProcess> first(startPeer({"touch", path, "first.", QString::number(kKeysPerWriter)}));
  std::unique_ptr<QProcess> second(startPeer({"touch", path, "second.", QString::number(kKeysPerWriter)}));
  for (int i = 0; i < kKeysPerWriter; ++i) settings->write("third." + std::to_string(i), nlohmann::json(i));
  for (auto* peer : {first.get(), second.get()}) {
    ASSERT_TRUE(peer->waitForFinished(60000));
    ASSERT_EQ(peer->exitCode(), 0);
  }
  const auto touched = settings->touchedKeys();
  EXPECT_EQ(touched.size(), 3u * kKeysPerWriter);
  for (const char* prefix : {"first.", "second.", "third."}) {
    for (int i = 0; i < kKeysPerWriter; ++i) {
      const auto key = prefix + std::to_string(i);
      EXPECT_TRUE(std::binary_search(touched.begin(), touched.end(), key)) << key;
      EXPECT_TRUE(defaults->storedObject(key).has_value()) << key;
    }
  }
}

TEST(DistributedNotifications, AnotherProcessesPostArrivesWithItsKey) {
  platform::DistributedNotificationCenter center;
  ASSERT_TRUE(center.isConnected()) << center.lastError();
  const std::string name(ImeSettings::didChangeNotification);
  std::vector<platform::Notification> received;
  center.addObserver(name, [&](const platform::Notification& n) { received.push_back(n); });
  std::unique_ptr<QProcess> peer(startPeer({"post", QString::fromStdString(name), "ui.skin"}));
  QElapsedTimer timer;
  timer.start();
  while (received.empty() && timer.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // The loop above may already have seen the peer finish.
  ASSERT_TRUE(peer->state() == QProcess::NotRunning || peer->waitForFinished(10000));
  EXPECT_EQ(peer->exitCode(), 0);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].userInfo, (platform::UserInfo{{"key", "ui.skin"}}));
}

void spinUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// This process's settings with their changes relayed over the session bus.
class RelayedSettingsTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ASSERT_TRUE(bus.isConnected()) << bus.lastError();
    relay = std::make_unique<SettingsChangeRelay>(*settings, bus);
  }
  void TearDown() override {
    relay.reset();
    SettingsTest::TearDown();
  }
  QString path() const { return QString::fromStdString(file.string()); }

  platform::DistributedNotificationCenter bus;
  std::unique_ptr<SettingsChangeRelay> relay;
};

TEST_F(RelayedSettingsTest, AnotherProcesssWriteArrivesAsALocalChangeWithItsKey) {
  std::vector<std::string> skinsSeen;
  const auto observer = center.addObserver(
      std::string(ImeSettings::didChangeNotification), settings.get(),
      [&](const platform::Notification&) { skinsSeen.emplace_back(rawValue(settings->get(Key::skin))); });
  runPeer({"relay-write", path(), "ui.skin", R"("desert")"});
  spinUntil([&] { return !posted.empty(); });
  center.removeObserver(observer);
  ASSERT_EQ(postedKeys(), std::vector<std::string>{"ui.skin"});
  EXPECT_EQ(posted[0].object, settings.get());
  EXPECT_EQ(posted[0].userInfo, (platform::UserInfo{{"key", "ui.skin"}}));
  // The observer's re-read already sees the other process's value.
  EXPECT_EQ(skinsSeen, std::vector<std::string>{"desert"});
}

TEST_F(RelayedSettingsTest, ThisProcesssWriteReachesTheOtherProcess) {
  int onTheBus = 0;
  bus.addObserver(std::string(ImeSettings::didChangeNotification),
                  [&](const platform::Notification&) { ++onTheBus; });
  std::unique_ptr<QProcess> peer(startPeer({"relay-wait", path(), "zh.traditional"}));
  ASSERT_TRUE(peer->waitForReadyRead(30000));
  ASSERT_EQ(peer->readLine().trimmed().toStdString(), "ready");
  settings->set(Key::zhTraditional, true);
  ASSERT_TRUE(peer->waitForFinished(30000));
  EXPECT_EQ(peer->exitCode(), 0);
  EXPECT_EQ(peer->readAllStandardOutput().trimmed().toStdString(), "true");
  // The write went out once; neither this process nor the peer sent it back.
  spinUntil([&] { return onTheBus > 0; });
  QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(onTheBus, 1);
  EXPECT_EQ(postedKeys(), std::vector<std::string>{"zh.traditional"});
}

TEST_F(RelayedSettingsTest, UnknownKeysFromAnotherProcessAreDropped) {
  const auto name = QString::fromStdString(std::string(ImeSettings::didChangeNotification));
  for (const char* key : {"no.such.key", "", "ui.skin=desert", "settings.touchedKeys"})
    runPeer({"post", name, key});
  runPeer({"post", name, "zh.traditional"});
  spinUntil([&] { return !posted.empty(); });
  EXPECT_EQ(postedKeys(), std::vector<std::string>{"zh.traditional"});
}

TEST_F(RelayedSettingsTest, AnotherProcesssClientConfigurationIsReadAgain) {
  ASSERT_EQ(std::get<bool>(
                settings->clientConfig().accept(R"({"schema":1,"config_version":1})", "https://a.example")),
            true);
  runPeer({"relay-config", path(), "https://a.example/", R"({"schema":1,"config_version":2})"});
  spinUntil([&] { return !posted.empty(); });
  EXPECT_EQ(postedKeys(), std::vector<std::string>{"client-config"});
  const auto config = settings->clientConfig().snapshot("https://a.example");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->configVersion, 2);
}

TEST_F(RelayedSettingsTest, ASilentSettingsObjectNeitherSendsNorRepostsButStillReloads) {
  relay.reset();  // it refers to the settings object that is about to go
  recreate(false);
  relay = std::make_unique<SettingsChangeRelay>(*settings, bus);
  std::vector<std::string> onTheBus;
  bus.addObserver(std::string(ImeSettings::didChangeNotification),
                  [&](const platform::Notification& n) { onTheBus.push_back(n.userInfo.at("key")); });
  settings->set(Key::zhTraditional, true);  // posts nothing, so nothing goes out
  runPeer({"relay-config", path(), "https://a.example", R"({"schema":1,"config_version":4})"});
  spinUntil([&] { return !onTheBus.empty(); });
  EXPECT_EQ(onTheBus, std::vector<std::string>{"client-config"});
  ASSERT_TRUE(settings->clientConfig().snapshot("https://a.example"));
  EXPECT_EQ(settings->clientConfig().snapshot("https://a.example")->configVersion, 4);
  EXPECT_TRUE(posted.empty());
}

}  // namespace
}  // namespace tolv::core
