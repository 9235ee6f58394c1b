#include "TolvType/CandidatePanel/candidate_dropdown_menu.h"

#include <utility>

#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"

namespace tolv::app {

void CandidateDropdownMenu::present(const QString& title, const WeAnchorHandle& anchor,
                                    std::function<void()> onPick) {
  // No row is checked: the item is an action, not a choice.
  WeDropdownPresenter::shared().present(
      {WeDropdownItem{title}}, std::nullopt, anchor, 0, /*imeMenu=*/true, [](bool) {},
      [onPick = std::move(onPick)](int) {
        if (onPick) onPick();
      });
}

void CandidateDropdownMenu::dismiss(const QWidget* view) {
  auto& presenter = WeDropdownPresenter::shared();
  const auto& anchor = presenter.anchor();
  if (anchor && anchor->view == view) presenter.dismiss(false);
}

}  // namespace tolv::app
