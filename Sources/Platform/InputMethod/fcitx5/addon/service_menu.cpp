#include "Platform/InputMethod/fcitx5/addon/service_menu.h"

#include <fcitx/statusarea.h>
#include <fcitx/userinterface.h>

namespace tolv::fcitx5addon {

ServiceMenu::ServiceMenu(fcitx::UserInterfaceManager& interface, Choose choose)
    : interface_(interface), choose_(std::move(choose)) {}

ServiceMenu::~ServiceMenu() { clear(); }

void ServiceMenu::clear() {
  // An action leaves the status areas and fcitx5's register as it goes.
  submenus_.clear();
  actions_.clear();
}

void ServiceMenu::show(fcitx::InputContext& context, const std::vector<MenuEntry>& entries) {
  clear();
  std::vector<fcitx::SimpleAction*> actionOf(entries.size(), nullptr);
  std::vector<fcitx::Menu*> submenuOf(entries.size(), nullptr);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    if (entry.parent && actionOf[*entry.parent] == nullptr) continue;
    auto action = std::make_unique<fcitx::SimpleAction>();
    action->setShortText(entry.title);
    action->setSeparator(entry.separator);
    action->setCheckable(entry.checked);
    action->setChecked(entry.checked);
    if (!interface_.registerAction("tolvtype-menu-" + entry.key, action.get())) continue;
    if (entry.choosable) {
      // The connection ends with the action.
      action->connect<fcitx::SimpleAction::Activated>([this, key = entry.key](fcitx::InputContext* chosenIn) {
        if (chosenIn != nullptr) choose_(*chosenIn, key);
      });
    }
    if (entry.parent) {
      auto*& submenu = submenuOf[*entry.parent];
      if (submenu == nullptr) {
        submenus_.push_back(std::make_unique<fcitx::Menu>());
        submenu = submenus_.back().get();
        actionOf[*entry.parent]->setMenu(submenu);
      }
      submenu->addAction(action.get());
    } else {
      context.statusArea().addAction(fcitx::StatusGroup::InputMethod, action.get());
    }
    actionOf[i] = action.get();
    actions_.push_back(std::move(action));
  }
  context.updateUserInterface(fcitx::UserInterfaceComponent::StatusArea);
}

}  // namespace tolv::fcitx5addon
