#include "TolvType/Updater/updater_controller.h"

#include <utility>

#include <QNetworkAccessManager>

#include "Platform/Bundle/bundle.h"
#include "Platform/Notifications/distributed_notification_center.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Catalogs/update_checker.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Updater/feed_updater.h"
#include "TolvType/Updater/update_user_driver.h"

namespace tolv::app {
namespace {

using core::Log;
using Key = core::SettingsKey;

// The cross-process notification carries the posting bundle's identifier,
// which the receiver compares with its own.
constexpr std::string_view kObjectKey = "object";

std::string bundleIdentifier() { return platform::Bundle::main()->identifier().value_or(""); }

}  // namespace

UpdaterController& UpdaterController::shared() {
  static auto* controller = [] {
    Environment environment;
    environment.settings = core::ImeSettings::shared().get();
    environment.mainQueue = &platform::QtScheduler::main();
    environment.makeUpdater = [](UpdaterUserDriver& driver, UpdaterDelegate& delegate) {
      static auto* network = new QNetworkAccessManager;
      const auto bundle = platform::Bundle::main();
      return std::make_unique<FeedUpdater>(driver, delegate, *network, platform::QtScheduler::main(),
                                           bundle->infoString(FeedUpdater::kPublicKeyInfoKey).value_or(""),
                                           core::UpdateChecker::localVersionCode(*bundle));
    };
    environment.postPreferencesChanged = [] {
      platform::DistributedNotificationCenter::shared().post(std::string(kPreferencesChanged),
                                                             {{std::string(kObjectKey), bundleIdentifier()}});
    };
    environment.observePreferencesChanged = [](std::function<void()> handler) {
      platform::DistributedNotificationCenter::shared().addObserver(
          std::string(kPreferencesChanged),
          [handler = std::move(handler)](const platform::Notification& notification) {
            const auto object = notification.userInfo.find(std::string(kObjectKey));
            if (object != notification.userInfo.end() && object->second == bundleIdentifier()) handler();
          });
    };
    return new UpdaterController(std::move(environment));
  }();
  return *controller;
}

UpdaterController::UpdaterController(Environment environment) : environment_(std::move(environment)) {}

UpdaterController::~UpdaterController() {
  *alive_ = false;
  if (settingsObserver_) environment_.settings->notificationCenter().removeObserver(*settingsObserver_);
}

void UpdaterController::start(bool schedulesBackgroundChecks) {
  if (updater_) return;
  schedulesBackgroundChecks_ = schedulesBackgroundChecks;
  driver_ = std::make_unique<UpdateUserDriver>(
      *environment_.settings,
      [this, alive = std::weak_ptr<bool>(alive_)] {
        if (const auto living = alive.lock(); living && *living) restoreBackgroundPolicy();
      },
      environment_.showsWindow, environment_.setActivationPolicy);
  updater_ = environment_.makeUpdater(*driver_, *this);
  settingsObserver_ = environment_.settings->notificationCenter().addObserver(
      std::string(core::ImeSettings::didChangeNotification), environment_.settings,
      [this](const platform::Notification& notification) { settingsChanged(notification); });
  if (environment_.observePreferencesChanged) {
    environment_.observePreferencesChanged([this, alive = std::weak_ptr<bool>(alive_)] {
      if (const auto living = alive.lock(); living && *living) externalSettingsChanged();
    });
  }
  refreshPolicy();
}

void UpdaterController::refreshPolicy() {
  if (!updater_) return;
  const auto& settings = *environment_.settings;
  const bool enabled = settings.get(Key::updateAutoCheck) && !settings.get(Key::offlineMode);
  if (updater_->automaticallyChecksForUpdates() != enabled)
    updater_->setAutomaticallyChecksForUpdates(enabled);
  if (enabled && schedulesBackgroundChecks_) ensureStarted();
}

void UpdaterController::ensureStarted() {
  if (started_) return;
  if (const auto error = updater_->startUpdater()) {
    Log::info(Log::Category::panel, "Sparkle 启动失败：" + *error);
    return;
  }
  started_ = true;
}

void UpdaterController::settingsChanged(const platform::Notification& notification) {
  const auto key = notification.userInfo.find("key");
  if (key == notification.userInfo.end()) return;
  if (key->second != "*" && key->second != Key::updateAutoCheck.key && key->second != Key::offlineMode.key)
    return;
  refreshPolicy();
  if (schedulesBackgroundChecks_) return;
  // The settings application: the defaults are written through at once, so
  // the server reads the new values when it hears of them.
  if (environment_.postPreferencesChanged) environment_.postPreferencesChanged();
}

void UpdaterController::checkForUpdatesNow() {
  if (environment_.settings->get(Key::offlineMode)) {
    Log::info(Log::Category::panel, "单机模式:跳过更新检查");
    return;
  }
  if (!updater_) return;
  ensureStarted();
  updater_->checkForUpdates();
}

bool UpdaterController::mayPerform(UpdateCheck check) {
  const auto& settings = *environment_.settings;
  if (settings.get(Key::offlineMode)) return false;
  if (check != UpdateCheck::userInitiated &&
      (!schedulesBackgroundChecks_ || !settings.get(Key::updateAutoCheck))) {
    return false;
  }
  return true;
}

std::string UpdaterController::feedURLString() { return environment_.settings->updateFeedURL(); }

void UpdaterController::didFinishUpdateCycle(UpdateCheck, const std::optional<std::string>& error) {
  if (error) Log::info(Log::Category::panel, "Sparkle 检查结束(带错误):" + *error);
  restoreBackgroundPolicy();
}

void UpdaterController::willRelaunchApplication() {
  if (environment_.saveEngineModels) environment_.saveEngineModels();
}

void UpdaterController::restoreBackgroundPolicy() {
  environment_.mainQueue->postAfter(kRestoreDelay, [this, alive = std::weak_ptr<bool>(alive_)] {
    const auto living = alive.lock();
    if (!living || !*living) return;
    if (environment_.keepsRegularWindows && environment_.keepsRegularWindows()) return;
    if (environment_.setActivationPolicy) environment_.setActivationPolicy(ActivationPolicy::prohibited);
  });
}

}  // namespace tolv::app
