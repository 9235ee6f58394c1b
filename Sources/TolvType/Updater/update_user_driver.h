#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "TolvType/Updater/software_updater.h"
#include "TolvType/Updater/update_prompt_model.h"

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

enum class ActivationPolicy;

// Shows an update's progress in one small prompt window that follows it
// through its phases, and answers the updater's questions. The window is
// made by the first showing after a close and dropped by the next close;
// every close runs `finished`. Main thread only.
class UpdateUserDriver final : public UpdaterUserDriver {
 public:
  UpdateUserDriver(core::ImeSettings& settings, std::function<void()> finished, bool showsWindow,
                   std::function<void(ActivationPolicy)> setActivationPolicy);
  ~UpdateUserDriver() override;

  UpdatePromptModel& model() { return model_; }
  // The prompt window while it exists.
  QWidget* window() const { return window_.get(); }

  // Release notes in HTML as plain lines: breaks at <br>, </p>, </li> and
  // </h1>…</h6>, other tags removed, the four common entities decoded, lines
  // trimmed and blank ones dropped.
  static std::string plainNotes(const std::optional<std::string>& html);

  void showPermissionRequest(std::function<void(UpdatePermissionResponse)> reply) override;
  void showUserInitiatedUpdateCheck(Action cancellation) override;
  void showUpdateFound(const AppcastItem& item, UpdateStage stage,
                       std::function<void(UpdateChoice)> reply) override;
  void showUpdateNotFound(const std::string& error, Action acknowledgement) override;
  void showUpdaterError(const std::string& error, Action acknowledgement) override;
  void showDownloadInitiated(Action cancellation) override;
  void showDownloadDidReceiveExpectedContentLength(std::uint64_t length) override;
  void showDownloadDidReceiveData(std::uint64_t length) override;
  void showDownloadDidStartExtractingUpdate() override;
  void showExtractionReceivedProgress(double progress) override;
  void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) override;
  void showInstallingUpdate(bool applicationTerminated, Action retryTerminatingApplication) override;
  void showUpdateInstalledAndRelaunched(bool relaunched, Action acknowledgement) override;
  void showUpdateInFocus() override;
  void dismissUpdateInstallation() override;

 private:
  void display(UpdatePromptModel::Phase phase, Action primary, Action secondary);
  void present();
  void close();
  // Calls `action`, then closes.
  Action thenClose(Action action);

  core::ImeSettings& settings_;
  UpdatePromptModel model_;
  std::unique_ptr<QWidget> window_;
  // A closed window until its deferred deletion, which must not outlive
  // model_: its view lets go of the model as it goes.
  QPointer<QWidget> closing_;
  std::function<void()> finished_;
  bool showsWindow_;
  std::function<void(ActivationPolicy)> setActivationPolicy_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolv::app
