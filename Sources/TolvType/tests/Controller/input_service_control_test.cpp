/*
 * Drives startInstalledService(), stopForUpdate() and compareBuilds() against a pretend process
 * table and local message ports. The fixture writes a bundle of build 100 to a temporary folder,
 * FakeProcesses says which processes run, and PortThread answers readiness requests for made-up
 * process ids. A test sets up the services and what they publish, calls the code, and compares the
 * exact text along with the recorded launches and quit requests. The onLaunch and onListing hooks
 * change this world while a start is still waiting, which makes slow starts and slow exits
 * repeatable.
 */
#include "TolvType/Controller/input_service_control.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <QThread>
#include <QUuid>

#include "Platform/Processes/application_processes.h"
#include "Platform/Processes/message_port.h"
#include "TolvType/Controller/input_service_readiness.h"

namespace tolv::app::InputSourceInstaller {
namespace {

namespace fs = std::filesystem;
using platform::BundleApplication;
using platform::LocalMessagePort;

// The ports of pretend services, answered on a thread of their own while
// the start under test waits on the main thread.
class PortThread {
 public:
  PortThread() {
    thread_.start();
    // Queued calls run in the thread their target object belongs to, so this move is what sends
    // the work of onThread() to thread_. Left on the creating thread, the first blocking call
    // would wait for itself.
    context_->moveToThread(&thread_);
  }
  ~PortThread() {
    // The ports go first, on the thread that made them, while its event loop still runs; after
    // quit() nothing would serve the blocking call. wait() is needed because a QThread must not be
    // destroyed while it runs.
    onThread([this] { ports_.clear(); });
    thread_.quit();
    thread_.wait();
  }

  // Publishes the readiness port and the handshake marker of a service.
  void publishService(const std::string& bundleID, pid_t pid, std::string build, bool ready) {
    onThread([=, this] {
      auto& ports = ports_[pid];
      // The marker goes up before the readiness port, so a check that falls between the two does
      // not find a readiness port alone, which status() reports as legacyService.
      ports.push_back(LocalMessagePort::create(InputServiceReadiness::protocolMarkerName(bundleID, pid)));
      ports.push_back(
          LocalMessagePort::create(InputServiceReadiness::readinessPortName(bundleID, pid),
                                   [=](std::int32_t, const QByteArray& data) -> std::optional<QByteArray> {
                                     const auto nonce = InputServiceReadiness::decodeNonce(data);
                                     if (!nonce) return std::nullopt;
                                     // The reply is made from the callback's own copies of pid,
                                     // build and ready. A port therefore keeps the state it was
                                     // created with, and another state takes a remove() and a new
                                     // publishService().
                                     return InputServiceReadiness::encode({*nonce, pid, build, ready});
                                   }));
    });
  }
  void publishHelper(const std::string& bundleID, pid_t pid) {
    onThread([=, this] {
      ports_[pid].push_back(LocalMessagePort::create(InputServiceReadiness::helperMarkerName(bundleID, pid)));
    });
  }
  void remove(pid_t pid) {
    // Erasing the entry destroys the ports, which frees their names for a later publishService()
    // with the same pid. A pid without ports is no error.
    onThread([=, this] { ports_.erase(pid); });
  }

 private:
  template <class Work>
  void onThread(Work work) {
    // Blocks until the work is done, so the ports exist or are gone when the caller goes on.
    // Calling this from thread_ itself would deadlock.
    QMetaObject::invokeMethod(context_.get(), work, Qt::BlockingQueuedConnection);
  }

  QThread thread_;
  std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
  std::map<pid_t, std::vector<std::unique_ptr<LocalMessagePort>>> ports_;
};

// A process that agrees to quit is added to `terminated` but stays in `applications`, so running()
// goes on listing it while isTerminated() reports its end.
struct FakeProcesses final : platform::ApplicationProcesses {
  std::vector<BundleApplication> applications;
  std::set<pid_t> terminated;
  std::set<pid_t> refuseToQuit;
  std::vector<pid_t> askedToQuit;
  int launches = 0;
  // What a launched instance does: publish ready ports, or exit at once.
  std::function<void(pid_t)> onLaunch;
  // Runs at every listing, so that a test can change the world as passes go.
  std::function<void(int pass)> onListing;
  int listings = 0;

  std::vector<BundleApplication> running(std::string_view identifier) const override {
    // The hook runs before the list is gathered, so a change made in pass 3 already shows in the
    // result of pass 3. Passes count from 0, and only while a hook is set.
    if (onListing) onListing(const_cast<FakeProcesses*>(this)->listings++);
    std::vector<BundleApplication> found;
    for (const auto& application : applications) {
      if (application.bundleIdentifier == identifier) found.push_back(application);
    }
    return found;
  }
  bool isTerminated(pid_t pid) const override { return terminated.contains(pid); }
  bool terminate(pid_t pid) override {
    // Recorded before the refusal is looked up, so refused requests appear too, and a repeated
    // request would show as a second entry.
    askedToQuit.push_back(pid);
    if (refuseToQuit.contains(pid)) return false;
    terminated.insert(pid);
    return true;
  }
  std::variant<pid_t, std::string> launch(const fs::path&) override {
    // The first launch gets 900001, apart from the 700xxx ids of the services set up by the tests,
    // so the pid in the output tells which one became ready. onLaunch runs before the pid is
    // returned, so the instance can already be listed and published by then.
    const pid_t pid = 900'000 + ++launches;
    if (onLaunch) onLaunch(pid);
    return pid;
  }
};

class InputServiceControl : public ::testing::Test {
 protected:
  InputServiceControl() {
    const auto root = fs::temp_directory_path() / ("service-control-" + std::to_string(getpid()) + "-" +
                                                   QUuid::createUuid().toString(QUuid::Id128).toStdString());
    bundleURL = root / "TolvType.app";
    fs::create_directories(bundleURL / "Contents");
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // start reads it.
    std::ofstream(bundleURL / "Contents" / "Info.json")
        << R"({"CFBundleIdentifier": ")" << bundleID << R"(", "CFBundleVersion": "100"})";
    processes.onLaunch = [this](pid_t pid) {
      processes.applications.push_back(service(pid));
      ports.publishService(bundleID, pid, "100", true);
    };
  }
  ~InputServiceControl() override { fs::remove_all(bundleURL.parent_path()); }

  BundleApplication service(pid_t pid, bool regular = false) const {
    return {pid, bundleID, bundleURL, regular};
  }

  std::string start() {
    std::ostringstream out;
    startInstalledService(bundleURL, out, processes);
    return out.str();
  }

  // Fresh for each test: tests running at once never see each other's ports.
  const std::string bundleID = "test.service." + QUuid::createUuid().toString(QUuid::Id128).toStdString();
  fs::path bundleURL;
  FakeProcesses processes;
  PortThread ports;
};

TEST_F(InputServiceControl, ARunningServiceOfTheBuildIsReadyWithoutALaunch) {
  processes.applications = {service(700'001)};
  ports.publishService(bundleID, 700'001, "100", true);
  EXPECT_EQ(start(), "✓ TolvType 输入服务已就绪 (pid=700001)\n  服务路径: " + bundleURL.string() + "\n");
  EXPECT_EQ(processes.launches, 0);
}

TEST_F(InputServiceControl, AnOlderBuildIsAskedToQuitOnceAndReplaced) {
  processes.applications = {service(700'002)};
  // "99" is older than "100" only when compared as numbers; as text it would sort after it.
  ports.publishService(bundleID, 700'002, "99", true);
  processes.onListing = [&](int pass) {
    // It takes a few passes to quit.
    if (pass == 3) ports.remove(700'002);
  };
  EXPECT_EQ(start(), "✓ TolvType 输入服务已就绪 (pid=900001)\n  服务路径: " + bundleURL.string() + "\n");
  EXPECT_EQ(processes.askedToQuit, std::vector<pid_t>{700'002});
  EXPECT_EQ(processes.launches, 1);
}

TEST_F(InputServiceControl, ANewerBuildIsLeftAloneAndTheStartFails) {
  processes.applications = {service(700'003)};
  ports.publishService(bundleID, 700'003, "101", true);
  EXPECT_EQ(start(), "✗ 已运行更新版本的输入服务 (pid=700003)\n");
  EXPECT_TRUE(processes.askedToQuit.empty());
  EXPECT_EQ(processes.launches, 0);
}

TEST_F(InputServiceControl, AnInstanceStillStartingIsWaitedForNotDuplicated) {
  processes.applications = {service(700'004)};
  processes.onListing = [&](int pass) {
    // Listings 0 to 3 find the process without ports, 4 to 7 find it answering that it is not
    // ready, and from 8 on it is ready. The old ports must go first, because a live port keeps its
    // name from a second one.
    if (pass == 4) ports.publishService(bundleID, 700'004, "100", false);
    if (pass == 8) {
      ports.remove(700'004);
      ports.publishService(bundleID, 700'004, "100", true);
    }
  };
  EXPECT_EQ(start(), "✓ TolvType 输入服务已就绪 (pid=700004)\n  服务路径: " + bundleURL.string() + "\n");
  EXPECT_EQ(processes.launches, 0);
}

TEST_F(InputServiceControl, TheSettingsApplicationAndHelpersAreNotTakenForTheService) {
  // Both entries share the service's identifier and path. The regular flag marks the first and a
  // helper port the second; as neither counts, one launch follows.
  processes.applications = {service(700'005, true), service(700'006)};
  ports.publishHelper(bundleID, 700'006);
  EXPECT_EQ(start(), "✓ TolvType 输入服务已就绪 (pid=900001)\n  服务路径: " + bundleURL.string() + "\n");
  EXPECT_EQ(processes.launches, 1);
}

TEST_F(InputServiceControl, ALaunchedInstanceThatExitsBeforeReadyFailsTheStart) {
  // Replaces the fixture's hook, so the new instance is neither listed nor published, and its end
  // shows only through isTerminated().
  processes.onLaunch = [&](pid_t pid) { processes.terminated.insert(pid); };
  EXPECT_EQ(start(), "✗ 新输入服务在就绪前退出\n");
  EXPECT_EQ(processes.launches, 1);
}

TEST_F(InputServiceControl, AnOldServiceThatCannotBeAskedToQuitFailsTheStart) {
  processes.applications = {service(700'007)};
  processes.refuseToQuit = {700'007};
  ports.publishService(bundleID, 700'007, "99", true);
  EXPECT_EQ(start(), "✗ 旧输入服务未能正常退出 (pid=700007)\n");
}

TEST_F(InputServiceControl, ABundleWithoutItsBuildIsRefused) {
  // Opening the stream truncates the fixture's file. An identifier alone is not enough:
  // CFBundleVersion is now absent.
  std::ofstream(bundleURL / "Contents" / "Info.json") << R"({"CFBundleIdentifier": "x"})";
  EXPECT_EQ(start(), "✗ 无法读取安装目录下的输入法标识或版本\n");
}

TEST_F(InputServiceControl, StopForUpdateEndsTheServicesOfThatLocationOnly) {
  const std::string inputSource = "cn.sarvelun.inputmethod.TolvType";
  // stopForUpdate() is given no identifier, so the entries carry this fixed one instead of the
  // fixture's random one. Only the first qualifies: the second lives at another path and the third
  // is the test process itself.
  processes.applications = {{700'010, inputSource, bundleURL, false},
                            {700'011, inputSource, "/elsewhere/TolvType.app", false},
                            {static_cast<pid_t>(getpid()), inputSource, bundleURL, false}};
  std::ostringstream out;
  EXPECT_TRUE(stopForUpdate(bundleURL, out, processes));
  EXPECT_EQ(out.str(), "✓ 旧 TolvType 服务已正常退出\n");
  EXPECT_EQ(processes.askedToQuit, std::vector<pid_t>{700'010});

  processes.applications = {{700'012, inputSource, bundleURL, false}};
  processes.refuseToQuit = {700'012};
  std::ostringstream refused;
  EXPECT_FALSE(stopForUpdate(bundleURL, refused, processes));
  EXPECT_EQ(refused.str(), "✗ 无法正常结束旧 TolvType 服务 (pid=700012)\n");

  processes.applications.clear();
  std::ostringstream none;
  EXPECT_TRUE(stopForUpdate(bundleURL, none, processes));
  EXPECT_EQ(none.str(), "✓ 旧 TolvType 服务已正常退出\n");
}

TEST(InputServiceBuilds, CompareDigitRunsAsNumbers) {
  struct Row {
    const char* left;
    const char* right;
    std::strong_ordering order;
  };
  // "1.10" is greater than "1.9" because 10 is greater than 9, the zeros of "007" do not count,
  // and "12" comes before "12.1", which continues it.
  const Row rows[] = {
      {"99", "100", std::strong_ordering::less},      {"100", "100", std::strong_ordering::equal},
      {"1.10", "1.9", std::strong_ordering::greater}, {"007", "7", std::strong_ordering::equal},
      {"2a", "2b", std::strong_ordering::less},       {"12", "12.1", std::strong_ordering::less},
      {"", "1", std::strong_ordering::less},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.left) + " vs " + row.right);
    EXPECT_EQ(compareBuilds(row.left, row.right), row.order);
  }
}

}  // namespace
}  // namespace tolv::app::InputSourceInstaller
