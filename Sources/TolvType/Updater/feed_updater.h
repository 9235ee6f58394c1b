#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <QPointer>

#include "Platform/Scheduling/scheduler.h"
#include "TolvType/Updater/software_updater.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace tolv::app {

// The updater of this build: it reads the feed the delegate names, offers a
// newer build through the user driver, downloads it and checks its size,
// digest and signature (see appcast.md), and then stops: downloaded code is
// never installed or run. Feed and archive addresses must be https (http
// only to a loopback host). One cycle at a time; a second request brings the
// running one forward. Background checks run a minute after the start and
// then daily while automatic checks are on. Main thread only.
class FeedUpdater final : public SoftwareUpdater {
 public:
  static constexpr std::string_view kPublicKeyInfoKey = "TolvUpdatePublicEDKey";
  static constexpr std::chrono::milliseconds kFirstBackgroundCheck = std::chrono::minutes(1);
  static constexpr std::chrono::milliseconds kBackgroundInterval = std::chrono::hours(24);
  static constexpr std::string_view kCancelled = "更新检查已取消";
  static constexpr std::string_view kBadFeedAddress = "更新源地址无效";
  static constexpr std::string_view kBadFeed = "更新源无法解析";
  static constexpr std::string_view kNoUpdate = "已是最新版本";
  static constexpr std::string_view kNotInstalled = "更新已下载并通过校验；此平台不自动安装";

  // `publicKeyBase64` verifies the archives; `localBuild` is the running
  // build number.
  FeedUpdater(UpdaterUserDriver& driver, UpdaterDelegate& delegate, QNetworkAccessManager& network,
              platform::Scheduler& clock, std::string publicKeyBase64, std::int64_t localBuild);
  ~FeedUpdater() override;

  std::optional<std::string> startUpdater() override;
  void checkForUpdates() override;
  bool automaticallyChecksForUpdates() const override { return automatic_; }
  void setAutomaticallyChecksForUpdates(bool on) override;

  bool cycleRunning() const { return cycle_.has_value(); }

 private:
  struct Cycle {
    UpdateCheck check = UpdateCheck::userInitiated;
    std::uint64_t id = 0;
    bool visible = false;  // the user has seen something of it
  };
  void runCycle(UpdateCheck check);
  void fetchFeed();
  void feedArrived(QNetworkReply& reply);
  void offer(const AppcastItem& item);
  // By value: the offer that asks for it goes away on the way.
  void download(AppcastItem item);
  void archiveArrived(QNetworkReply& reply, const AppcastItem& item);
  void finishCycle(const std::optional<std::string>& error);
  // Ends the cycle with `error`, after showing it when the user has seen
  // the cycle.
  void fail(const std::string& error);
  void cancel();
  void scheduleBackgroundCheck(std::chrono::milliseconds delay);
  // Runs `then` with the reply unless the cycle that asked has ended.
  void watch(QNetworkReply* reply, std::function<void(QNetworkReply&)> then);

  UpdaterUserDriver& driver_;
  UpdaterDelegate& delegate_;
  QNetworkAccessManager& network_;
  platform::Scheduler& clock_;
  std::string publicKey_;
  std::int64_t localBuild_;
  bool started_ = false;
  bool automatic_ = false;
  std::optional<platform::Scheduler::TaskId> backgroundTask_;
  std::optional<Cycle> cycle_;
  std::uint64_t nextCycle_ = 1;
  QPointer<QNetworkReply> reply_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolv::app
