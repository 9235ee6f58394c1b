/*
 * Tells Wayland by a prefix of Qt's platform name, so variants such as "wayland-egl" count too.
 */
#include "TolvType/Kit/floating_windows.h"

#include <QGuiApplication>
#include <QString>

namespace tolv::app {

bool floatingWindowsMayShow() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace tolv::app
