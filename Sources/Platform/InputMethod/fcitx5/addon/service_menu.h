#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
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

  // `separatorTitle`: the text a separator carries (separatorTitle() of
  // the running fcitx5's version).
  ServiceMenu(fcitx::UserInterfaceManager& interface, Choose choose, std::string separatorTitle);
  ~ServiceMenu();
  ServiceMenu(const ServiceMenu&) = delete;
  ServiceMenu& operator=(const ServiceMenu&) = delete;

  // Replaces the menu with `entries` in the status area of `context`.
  void show(fcitx::InputContext& context, const std::vector<MenuEntry>& entries);
  // Takes the menu out of every status area.
  void clear();

  // The text of a separator under the fcitx5 of `version` ("5.0.21"): its
  // tray menu before 5.0.22 shows an action marked as a separator as an
  // entry with the action's text, so there a separator is a rule drawn in
  // box-drawing characters; later ones, and every other version string,
  // draw the separator themselves and take none.
  static std::string separatorTitle(std::string_view version);

 private:
  fcitx::UserInterfaceManager& interface_;
  Choose choose_;
  std::string separatorTitle_;
  std::vector<std::unique_ptr<fcitx::SimpleAction>> actions_;
  std::vector<std::unique_ptr<fcitx::Menu>> submenus_;
};

}  // namespace tolv::fcitx5addon
