#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Notifications/notification_center.h"
#include "TolvType/Kit/activation_policy.h"
#include "TolvType/Updater/software_updater.h"

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::platform {
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

class UpdateUserDriver;

// Owns the program's software updater and decides from the settings when it
// may check: the input-method server runs background checks while automatic
// checks are on and offline mode is off; the settings application never does,
// and tells the server when the update settings change. A check the user asks
// for runs even with automatic checks off, never in offline mode. Main thread
// only.
class UpdaterController final : public UpdaterDelegate {
 public:
  // The cross-process notification of a change of the update settings.
  static constexpr std::string_view kPreferencesChanged = "cn.sarvelun.tolv.updatePreferencesChanged";
  static constexpr std::chrono::milliseconds kRestoreDelay{400};

  struct Environment {
    core::ImeSettings* settings = nullptr;
    platform::Scheduler* mainQueue = nullptr;
    // Makes the updater over its user driver and this controller.
    std::function<std::unique_ptr<SoftwareUpdater>(UpdaterUserDriver&, UpdaterDelegate&)> makeUpdater;
    // The user driver's window; false for a driver that shows none.
    bool showsWindow = true;
    // Posts the cross-process notification, and observes it (each at most once).
    std::function<void()> postPreferencesChanged;
    std::function<void(std::function<void()>)> observePreferencesChanged;
    std::function<void(ActivationPolicy)> setActivationPolicy;
    // Whether the settings window or the AI panel is on screen.
    std::function<bool()> keepsRegularWindows = [] { return false; };
    // Saves every resident engine's user model.
    std::function<void()> saveEngineModels;
  };

  // The process's controller, over the shared settings, the main queue, the
  // feed updater and the session bus.
  static UpdaterController& shared();

  explicit UpdaterController(Environment environment);
  ~UpdaterController() override;
  UpdaterController(const UpdaterController&) = delete;
  UpdaterController& operator=(const UpdaterController&) = delete;

  // Sets the updater up once; a second call changes nothing. The server
  // passes true, the settings application false.
  void start(bool schedulesBackgroundChecks);
  // The user's own check; dropped (and logged) in offline mode.
  void checkForUpdatesNow();
  // Runs when the other process says the update settings changed.
  void externalSettingsChanged() { refreshPolicy(); }

  bool mayPerform(UpdateCheck check) override;
  std::string feedURLString() override;
  void didFinishUpdateCycle(UpdateCheck check, const std::optional<std::string>& error) override;
  void willRelaunchApplication() override;

  SoftwareUpdater* updater() const { return updater_.get(); }
  UpdateUserDriver* driver() const { return driver_.get(); }
  bool started() const { return started_; }
  bool schedulesBackgroundChecks() const { return schedulesBackgroundChecks_; }

 private:
  void refreshPolicy();
  void ensureStarted();
  void settingsChanged(const platform::Notification& notification);
  void restoreBackgroundPolicy();

  Environment environment_;
  std::unique_ptr<UpdateUserDriver> driver_;
  std::unique_ptr<SoftwareUpdater> updater_;
  bool started_ = false;
  bool schedulesBackgroundChecks_ = true;
  std::optional<platform::NotificationCenter::ObserverId> settingsObserver_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolv::app
