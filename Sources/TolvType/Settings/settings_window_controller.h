#pragma once

#include <functional>
#include <memory>

#include "TolvType/Settings/settings_model.h"
#include "TolvType/Settings/settings_tab.h"

class QWidget;

namespace tolv::app {

enum class ActivationPolicy;
class TitledWindow;

// Owns the settings window and the one model behind it for the life of the
// process. Everything that opens the settings goes through `show(tab)`.
// Opening lets the input-method server show windows; closing returns it to
// the background, or ends the process when it runs as the settings
// application. Main thread only.
class SettingsWindowController {
 public:
  // What the controller asks of the application around it.
  struct Environment {
    // The window's content over the model: the sidebar and the selected page.
    std::function<QWidget*(SettingsModel&)> makeRootView;
    std::function<void(ActivationPolicy)> setActivationPolicy;
    // Ends the application (the settings application only).
    std::function<void()> terminate;
  };

  // Created on first use, over the process's settings and the operations
  // provided before; never destroyed.
  static SettingsWindowController& shared();
  // What the process's model asks of the windows around the settings (the
  // updater, the input service's self-check). The program hands them in
  // before the window is first used; the model's own defaults fill the rest.
  static void provideOperations(SettingsModel::Operations operations);

  // Creates no window yet.
  SettingsWindowController(std::unique_ptr<SettingsModel> model, Environment environment);
  ~SettingsWindowController();
  SettingsWindowController(const SettingsWindowController&) = delete;
  SettingsWindowController& operator=(const SettingsWindowController&) = delete;

  // Reloads the model from the store and brings the window to the front on
  // `tab` (the welcome page instead of typing until onboarding is done),
  // creating it the first time.
  void show(SettingsTab tab);
  // The window has been closed.
  void windowWillClose();

  SettingsModel& model() const { return *model_; }
  // None before the first show; afterwards kept, hidden while closed.
  TitledWindow* window() const { return window_.get(); }
  bool standaloneQuitOnClose = false;

  static constexpr int kWidth = 1000;
  static constexpr int kHeight = 720;
  static constexpr int kMinimumWidth = 880;
  static constexpr int kMinimumHeight = 600;

 private:
  void createWindow();
  void applyTitle(const std::string& title);
  void applyAppearance();

  std::unique_ptr<SettingsModel> model_;
  Environment environment_;
  std::unique_ptr<TitledWindow> window_;
};

}  // namespace tolv::app
