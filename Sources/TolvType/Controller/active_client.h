#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "TolvCore/Base/language.h"
#include "TolvCore/Session/text_client.h"

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

class IMKClientAdapter;
class InputDeliveryRequest;
class LatinMode;
class TolvInputController;

// Which input controller owns the process-wide panels, hints and tool-panel
// target: the one that last bound a usable client. Not cleared when that
// controller is deactivated, only when another binds a client or it is
// destroyed. Main thread only.
class ActiveClient {
 public:
  // What a tool panel captures when it opens: the owning controller and the
  // adapter it delivers into, neither kept alive. It delivers only while
  // that controller still offers the same adapter.
  class InputTarget {
   public:
    bool isCurrent() const;
    // Through the controller's checked delivery; rejected once the target
    // moved on.
    core::HostWriteResult commit(std::string_view text,
                                 const std::shared_ptr<InputDeliveryRequest>& request) const;

   private:
    friend class ActiveClient;
    InputTarget(const ActiveClient& tracker, TolvInputController& controller,
                std::weak_ptr<IMKClientAdapter> adapter)
        : tracker_(&tracker), controller_(&controller), adapter_(std::move(adapter)) {}
    // The controller while it still owns the client and offers the adapter.
    TolvInputController* currentController() const;

    const ActiveClient* tracker_;
    TolvInputController* controller_;
    std::weak_ptr<IMKClientAdapter> adapter_;
  };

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

  // The target a tool panel opening now delivers into; none without an
  // owner offering one.
  std::optional<InputTarget> inputTarget() const;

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
