// Prints every desktop shortcut of the user's settings with its combination,
// one line each: "<id>\t<label>\t<enabled|disabled>\t<title>", titles in
// Chinese.
//   tolv_shortcuts
#include <cstdio>

#include "Platform/Bundle/tool_bundle.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Hotkeys/desktop_shortcut.h"

int main(int argc, char** /*argv*/) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: tolv_shortcuts\n");
    return 2;
  }
  // The settings file is named after the bundle.
  if (!tolv::platform::installToolBundle("tolv_shortcuts")) return 1;
  const tolv::core::ImeSettings settings(tolv::platform::UserDefaults::standard(), false);
  for (const auto shortcut : tolv::app::kAllDesktopShortcuts) {
    std::printf("%u\t%s\t%s\t%s\n", tolv::app::rawValue(shortcut), combo(shortcut, settings).label().c_str(),
                isEnabled(shortcut, settings) ? "enabled" : "disabled",
                tolv::core::L10n::t(titleKey(shortcut), tolv::core::UiLanguage::zh).value_or("").c_str());
  }
  return 0;
}
