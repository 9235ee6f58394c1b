#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "TolvCore/Base/language.h"
#include "TolvCore/Session/text_client.h"

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::platform {
class ApplicationFocus;
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

class IMKClientAdapter;
class InputDeliveryRequest;
class LatinMode;
class TolvInputController;

// Which input controller owns the process-wide panels, hints and tool-panel
// target: the one that last bound a usable client. Not cleared when that
// controller is deactivated, only when another binds a client or it is
// destroyed. It also remembers the application the user was in when a tool
// opened, to give it the focus back before a late result is written, and
// writes such results only into the target captured when the tool opened.
// Main thread only.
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
    // The adapter while it lives, current or not.
    std::shared_ptr<IMKClientAdapter> adapter() const { return adapter_.lock(); }
    // The controller while its adapter lives (it dies with the controller),
    // current or not.
    TolvInputController* controller() const { return adapter_.expired() ? nullptr : controller_; }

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

  // A live dictation into a target (active_client_dictation.h).
  class Dictation;

  static ActiveClient& shared();

  // Clicking `latin`'s indicator toggles Latin mode through the owner.
  // `focus` and `mainQueue` outlive the tracker.
  ActiveClient(LatinMode& latin, platform::ApplicationFocus& focus, platform::Scheduler& mainQueue);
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

  // The application in front when a tool last opened, other than this
  // process; none when no application was in front then.
  std::optional<pid_t> previousApp() const { return previousApp_; }
  // Records the application in front, unless it is this process (a tool
  // opened over one of our own windows keeps the earlier one).
  void rememberFrontmostApp();
  // Whether one of this process's windows has the focus: its tools then
  // have no client to write into.
  bool ownProcessIsFrontmost() const;
  platform::ApplicationFocus& focus() const { return focus_; }
  platform::Scheduler& mainQueue() const { return mainQueue_; }

  // Writes a late result into `target` while `request` can still deliver;
  // with `restoringFocus`, gives the remembered application the focus first
  // and writes once it had time to take it. `completion` gets true when the
  // text went to the client (confirmed or not); it runs before the return
  // unless the focus is restored.
  void deliver(std::string text, const InputTarget& target, std::shared_ptr<InputDeliveryRequest> request,
               bool restoringFocus, std::function<void(bool written)> completion);
  // How long a re-activated application gets to take the focus back.
  static constexpr std::chrono::milliseconds kFocusRestoreDelay{150};

  // A language chosen in a menu: the owner chooses it; without one, Latin
  // mode turns off and the setting is written. Latin is no choice.
  void selectInputLanguage(core::Language language, core::ImeSettings& settings);

  // The desktop chose the input source `source` for a field; true when it
  // is another than the one it chose last. The desktop chooses a source
  // again without the user (a password field left, its list changed):
  // only another one selects its language.
  bool inputSourceChosen(std::string_view source) { return std::exchange(chosenSource_, source) != source; }

  // Re-labels the status bar after Latin mode changed here.
  std::function<void()> refreshStatusBar;

 private:
  LatinMode& latin_;
  platform::ApplicationFocus& focus_;
  platform::Scheduler& mainQueue_;
  TolvInputController* controller_ = nullptr;
  std::optional<pid_t> previousApp_;
  std::string chosenSource_;
};

}  // namespace tolv::app
