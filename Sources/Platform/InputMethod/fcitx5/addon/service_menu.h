#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcitx/action.h>
#include <fcitx/inputcontext.h>
#include <fcitx/menu.h>
#include <fcitx/userinterfacemanager.h>

#include "Platform/InputMethod/fcitx5/addon/client_update.h"

namespace tolv::fcitx5addon {

// The service's input menu as fcitx5 actions in the input method's part of
// an input context's status area, where fcitx5's tray and panels show them:
// the languages, English, the encodings' submenu, the tools and settings.
// One menu at a time, that of the context last shown one; a choice goes to
// `choose` with the item's key.
class ServiceMenu {
 public:
  using Choose = std::function<void(fcitx::InputContext& context, const std::string& key)>;

  ServiceMenu(fcitx::UserInterfaceManager& interface, Choose choose);
  ~ServiceMenu();
  ServiceMenu(const ServiceMenu&) = delete;
  ServiceMenu& operator=(const ServiceMenu&) = delete;

  // Replaces the menu with `entries` in the status area of `context`.
  void show(fcitx::InputContext& context, const std::vector<MenuEntry>& entries);
  // Takes the menu out of every status area.
  void clear();

 private:
  fcitx::UserInterfaceManager& interface_;
  Choose choose_;
  std::vector<std::unique_ptr<fcitx::SimpleAction>> actions_;
  std::vector<std::unique_ptr<fcitx::Menu>> submenus_;
};

}  // namespace tolv::fcitx5addon
