#pragma once

#include "TolvCore/Session/input_session_delegate.h"
#include "TolvType/Controller/tolv_input_controller.h"

namespace tolv::app {

// The controller as deferred work, callbacks and the session hold it:
// weakly, through this anchor, which lets go of the controller when it is
// destroyed. Also the session's delegate, forwarding to the controller.
class TolvInputController::Anchor final : public core::InputSessionDelegate {
 public:
  explicit Anchor(TolvInputController* controller) : controller_(controller) {}

  TolvInputController* controller() const { return controller_; }
  void release() { controller_ = nullptr; }

  // The controller behind a weak anchor, or null once either is gone.
  static TolvInputController* resolve(const std::weak_ptr<Anchor>& anchor) {
    auto strong = anchor.lock();
    return strong != nullptr ? strong->controller_ : nullptr;
  }

  std::optional<core::CandidatePagePlanner> pagePlanner(core::InputSession&, core::CommitMode mode) override {
    if (controller_ == nullptr) return std::nullopt;
    return controller_->pagePlanner(mode);
  }
  std::vector<core::IndexRange> pageRanges(core::InputSession&,
                                           const std::vector<core::Candidate>& candidates,
                                           core::CandidateSource source, core::CommitMode mode) override {
    if (controller_ == nullptr) return {};
    return controller_->pageRanges(candidates, source, mode);
  }
  void sessionDidUpdateCandidates(core::InputSession&, const std::vector<core::Candidate>& candidates,
                                  core::CandidateSource source, core::CommitMode mode,
                                  std::optional<int> selectedIndex, bool expanded) override {
    if (controller_ != nullptr)
      controller_->showCandidates(candidates, source, mode, selectedIndex, expanded);
  }

 private:
  TolvInputController* controller_;
};

}  // namespace tolv::app
