#pragma once

#include <functional>
#include <string>

namespace tolv::app {

class GlobalHotkeys;
class HotkeyRegistry;
class SettingsModel;

// What the settings pages ask of the application around them beyond the
// model; a program that renders the pages offline gives harmless ones.
struct PagesEnvironment {
  // Installs the fonts the program ships after asking the user; the one-line
  // result.
  std::function<std::string(SettingsModel&)> installFonts{};
  // Hands an address to the user's browser; a failure is not reported.
  std::function<void(const std::string& url)> openURL{};
  // Opens the desktop's settings where input sources are added: GNOME's
  // keyboard settings, else the input-method framework's setup tool.
  std::function<void()> openInputSourceSettings{};
  // The desktop's register of global hot keys, for the shortcut checks; none
  // without a display.
  HotkeyRegistry* hotkeyRegistry = nullptr;
  // The process's installed global hot keys; none in the settings
  // application run alone.
  GlobalHotkeys* installedHotkeys = nullptr;

  // The process's own: the desktop's register, the browser, the desktop's
  // input-source settings.
  static PagesEnvironment process();
};

}  // namespace tolv::app
