#include "TolvType/Controller/service_platform.h"

#include <QByteArray>
#include <QtGlobal>

namespace tolv::app {

void chooseServicePlatform() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY")) return;
  // Wayland second: a display that cannot be opened is no end.
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb;wayland"));
}

}  // namespace tolv::app
