#pragma once

#include "TolvType/CandidatePanel/candidate_menu_presenter.h"

namespace tolv::app {

// The candidate view's menu as a list of the shared dropdown presenter in
// input-method mode: it never activates the program, and the controller
// hands it the keys while it is open. The process installs one at start.
class CandidateDropdownMenu final : public CandidateMenuPresenter {
 public:
  void present(const QString& title, const WeAnchorHandle& anchor, std::function<void()> onPick) override;
  void dismiss(const QWidget* view) override;
};

}  // namespace tolv::app
