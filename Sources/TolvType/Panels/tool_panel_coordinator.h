#pragma once

#include "Platform/InputMethod/input_method_event.h"
#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvType/Controller/input_controller_environment.h"

namespace tolv::app {

class NonActivatingToolPanel;

// A tool panel where only an unspecified one is at hand.
class AnyNonActivatingToolPanel {
 public:
  virtual ~AnyNonActivatingToolPanel() = default;
  virtual bool isVisible() const = 0;
  virtual void hide() = 0;
  // A key typed while the panel is up; true when the panel took it.
  virtual bool handleKeyDown(const platform::InputMethodEvent& event) = 0;
};

// Keeps at most one tool panel on screen: showing one hides the other.
// The input controller hands it the keys typed while a panel is up, and
// the settings apply the appearance to every panel through it. Main
// thread only.
class ToolPanelCoordinator {
 public:
  static void willShow(AnyNonActivatingToolPanel& panel);
  static void didHide(const AnyNonActivatingToolPanel& panel);
  // The panel shown last and not hidden since; none otherwise.
  static AnyNonActivatingToolPanel* activePanel();
  static void applyAppearance(core::AppearanceMode mode);
  // Hides the active panel and forgets it, even when it stays up.
  static void dismiss();
  // Points an input controller's tool-panel hooks at the active panel.
  static void connect(InputControllerEnvironment::Tools& tools);

  // Every tool panel object, while it exists.
  static void add(NonActivatingToolPanel& panel);
  static void remove(NonActivatingToolPanel& panel);

  ToolPanelCoordinator() = delete;
};

}  // namespace tolv::app
