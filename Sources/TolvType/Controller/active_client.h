#pragma once

#include <functional>

#include "TolvCore/Base/language.h"

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

class LatinMode;
class TolvInputController;

// Which input controller owns the process-wide panels, hints and tool-panel
// target: the one that last bound a usable client. Not cleared when that
// controller is deactivated, only when another binds a client or it is
// destroyed. Main thread only.
class ActiveClient {
 public:
  static ActiveClient& shared();

  // Clicking `latin`'s indicator toggles Latin mode through the owner.
  explicit ActiveClient(LatinMode& latin);
  ActiveClient(const ActiveClient&) = delete;
  ActiveClient& operator=(const ActiveClient&) = delete;

  TolvInputController* controller() const { return controller_; }
  void setController(TolvInputController* controller) { controller_ = controller; }
  // Forgets `controller` when it is the owner.
  void release(const TolvInputController* controller) {
    if (controller_ == controller) controller_ = nullptr;
  }

  // A language chosen in a menu: the owner chooses it; without one, Latin
  // mode turns off and the setting is written. Latin is no choice.
  void selectInputLanguage(core::Language language, core::ImeSettings& settings);

  // Re-labels the status bar after Latin mode changed here.
  std::function<void()> refreshStatusBar;

 private:
  LatinMode& latin_;
  TolvInputController* controller_ = nullptr;
};

}  // namespace tolv::app
