/*
 * Tracks which controller owns the panels and carries late tool results to it. inputTarget()
 * captures the owner and its adapter; deliver() writes through that capture, at once or after
 * giving the focus back, and the capture checks owner and adapter again at the write. A language
 * choice goes to the owner too, or to Latin mode and the settings when there is none.
 */
#include "TolvType/Controller/active_client.h"

#include <unistd.h>

#include "Platform/Desktop/application_focus.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/imk_client_adapter.h"
#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/Controller/latin_mode.h"
#include "TolvType/Controller/tolv_input_controller.h"
#include "TolvType/Controller/x11_application_focus.h"
#include "TolvType/StatusBar/status_bar.h"

namespace tolv::app {
namespace {

// The process's tracker re-labels the process's status bar.
ActiveClient& withStatusBar(ActiveClient& tracker) {
  tracker.refreshStatusBar = [] { StatusBar::shared().refresh(); };
  return tracker;
}

}  // namespace

ActiveClient& ActiveClient::shared() {
  static ActiveClient tracker(LatinMode::shared(), X11ApplicationFocus::shared(),
                              platform::QtScheduler::main());
  // The second static runs the wiring exactly once, on the first call, after the tracker exists.
  static ActiveClient& wired = withStatusBar(tracker);
  return wired;
}

ActiveClient::ActiveClient(LatinMode& latin, platform::ApplicationFocus& focus,
                           platform::Scheduler& mainQueue)
    : latin_(latin), focus_(focus), mainQueue_(mainQueue) {
  // Looks up the owner at the click, not now. The callback holds this tracker's address, so the
  // tracker must outlive its use.
  latin_.onIndicatorClicked = [this] {
    if (controller_ != nullptr) controller_->toggleLatinMode();
  };
}

std::optional<ActiveClient::InputTarget> ActiveClient::inputTarget() const {
  if (controller_ == nullptr) return std::nullopt;
  auto adapter = controller_->panelTarget();
  if (adapter == nullptr) return std::nullopt;
  return InputTarget(*this, *controller_, adapter);
}

TolvInputController* ActiveClient::InputTarget::currentController() const {
  // The adapter dies with its controller: while it lives, so does the
  // controller, and only the owner is asked.
  auto adapter = adapter_.lock();
  if (adapter == nullptr || tracker_->controller() != controller_) return nullptr;
  // The same controller may offer another adapter by now, or none; the capture is then stale.
  return controller_->panelTarget() == adapter ? controller_ : nullptr;
}

bool ActiveClient::InputTarget::isCurrent() const { return currentController() != nullptr; }

core::HostWriteResult ActiveClient::InputTarget::commit(
    std::string_view text, const std::shared_ptr<InputDeliveryRequest>& request) const {
  auto* controller = currentController();
  if (controller == nullptr) return core::HostWriteResult::rejected;
  return controller->commitFromPanel(text, adapter_.lock(), request);
}

void ActiveClient::rememberFrontmostApp() {
  const auto frontmost = focus_.frontmost();
  // With no application in front the optional is empty, which also differs from our own id, so the
  // earlier entry is cleared.
  if (frontmost != getpid()) previousApp_ = frontmost;
}

bool ActiveClient::ownProcessIsFrontmost() const { return focus_.frontmost() == getpid(); }

void ActiveClient::deliver(std::string text, const InputTarget& target,
                           std::shared_ptr<InputDeliveryRequest> request, bool restoringFocus,
                           std::function<void(bool written)> completion) {
  if (text.empty() || request == nullptr || request->isCancelled()) {
    completion(false);
    return;
  }
  // Time passes before a delayed attempt: everything is asked again.
  const auto attempt = [text, target, request] {
    if (request->isCancelled() || !request->targetIsCurrent()) return false;
    return target.commit(text, request) != core::HostWriteResult::rejected;
  };
  // With no remembered application there is nothing to wait for, and the write is tried at once.
  if (restoringFocus && previousApp_) {
    focus_.activate(*previousApp_);
    // The posted task owns copies of the text, target and request, as the arguments are gone when
    // it runs.
    mainQueue_.postAfter(kFocusRestoreDelay,
                         [attempt, completion = std::move(completion)] { completion(attempt()); });
    return;
  }
  completion(attempt());
}

void ActiveClient::selectInputLanguage(core::Language language, core::ImeSettings& settings) {
  if (language == core::Language::latin) return;
  if (controller_ != nullptr) {
    controller_->chooseInputLanguage(language, settings);
    return;
  }
  if (latin_.isOn()) {
    latin_.setOn(false);
    // The callback may be unset in a tracker that shared() did not wire.
    if (refreshStatusBar) refreshStatusBar();
  }
  settings.setInputLanguage(language);
}

}  // namespace tolv::app
