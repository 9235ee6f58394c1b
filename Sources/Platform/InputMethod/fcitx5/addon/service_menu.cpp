/*
 * Turns a list of menu entries into fcitx5 actions and puts them into the status area of one input
 * context. show() first drops the previous menu, then walks the entries in order, so that an entry
 * of a submenu finds its parent's action already made. The actions and submenus are owned here,
 * while fcitx5 is handed plain pointers to them, which clear() or the destructor ends. A chosen
 * entry goes back through choose_ with its key.
 */
#include "Platform/InputMethod/fcitx5/addon/service_menu.h"

#include <charconv>
#include <optional>
#include <system_error>
#include <tuple>

#include <fcitx/statusarea.h>
#include <fcitx/userinterface.h>

namespace tolv::fcitx5addon {

namespace {

// The numbers of a version "MAJOR.MINOR.PATCH"; none for anything else.
std::optional<std::tuple<int, int, int>> versionNumbers(std::string_view version) {
  int parts[3] = {0, 0, 0};
  const char* at = version.data();
  const char* end = version.data() + version.size();
  for (int i = 0; i < 3; ++i) {
    // "5.0" fails here, as nothing is left for the third number.
    if (i > 0 && (at == end || *at++ != '.')) return std::nullopt;
    const auto [next, error] = std::from_chars(at, end, parts[i]);
    if (error != std::errc() || next == at) return std::nullopt;
    at = next;
  }
  if (at != end) return std::nullopt;
  return std::tuple{parts[0], parts[1], parts[2]};
}

}  // namespace

std::string ServiceMenu::separatorTitle(std::string_view version) {
  const auto numbers = versionNumbers(version);
  // Compared number by number, so 5.0.9 comes before 5.0.22, which it would not as text.
  if (!numbers || *numbers >= std::tuple{5, 0, 22}) return {};
  return "──────────";
}

ServiceMenu::ServiceMenu(fcitx::UserInterfaceManager& interface, Choose choose, std::string separatorTitle)
    : interface_(interface), choose_(std::move(choose)), separatorTitle_(std::move(separatorTitle)) {}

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
    // The parent was left out, so its submenu goes too. `parent` is an index into `entries` and
    // has to be that of an earlier entry.
    if (entry.parent && actionOf[*entry.parent] == nullptr) continue;
    auto action = std::make_unique<fcitx::SimpleAction>();
    action->setShortText(entry.separator ? separatorTitle_ : entry.title);
    action->setSeparator(entry.separator);
    action->setCheckable(entry.checked);
    action->setChecked(entry.checked);
    if (!interface_.registerAction("tolvtype-menu-" + entry.key, action.get())) continue;
    if (entry.choosable) {
      // The connection ends with the action.
      action->connect<fcitx::SimpleAction::Activated>([this, key = entry.key](fcitx::InputContext* chosenIn) {
        // choose_ must not call show() or clear() before it returns: that would destroy the action
        // whose handler is running. The engine defers its work to a later turn of the loop.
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
