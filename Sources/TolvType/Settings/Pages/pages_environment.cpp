/*
 * Fills a PagesEnvironment with callbacks that act on the running desktop and with a borrowed
 * pointer to one hot key registry that all results share.
 */
#include "TolvType/Settings/Pages/pages_environment.h"

#include <memory>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "Platform/Bundle/bundle.h"
#include "Platform/Desktop/workspace.h"
#include "Platform/Fonts/user_font_registrar.h"
#include "TolvType/Fonts/font_installer.h"
#include "TolvType/Hotkeys/x11_hotkey_registry.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {

// The registry stays owned by the function's static, so the pointer handed out outlives every copy
// of the returned struct and must not be deleted by its users. It is null when open() gives
// nothing.
PagesEnvironment PagesEnvironment::process() {
  // Opened once; none without an X display.
  static const std::unique_ptr<X11HotkeyRegistry> registry = X11HotkeyRegistry::open();
  return {
      .installFonts =
          [](SettingsModel& model) {
            const FontInstaller::Services services{
                .confirm = [&model](const ConfirmQuestion& question) { return model.confirm(question); },
                .registrar = platform::UserFontRegistrar::fontconfig(),
                .settings = model.settings(),
            };
            return FontInstaller::installBundledFonts(true, *platform::Bundle::main(), services).message();
          },
      .openURL = [](const std::string& url) { platform::Workspace::open(url); },
      // Input sources are the engines of the input-method framework: GNOME
      // adds them on its keyboard settings, other desktops in the framework's
      // own setup tool.
      .openInputSourceSettings =
          [] {
            const QString desktop =
                QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_CURRENT_DESKTOP"));
            // The desktop name may be a list such as "ubuntu:GNOME", hence the search inside it.
            // startDetached gives false when the program cannot be started, and control then falls
            // through to ibus-setup even on GNOME.
            if (desktop.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive) &&
                QProcess::startDetached(QStringLiteral("gnome-control-center"), {QStringLiteral("keyboard")}))
              return;
            QProcess::startDetached(QStringLiteral("ibus-setup"), QStringList());
          },
      .hotkeyRegistry = registry.get(),
      .installedHotkeys = nullptr,
  };
}

}  // namespace tolv::app
