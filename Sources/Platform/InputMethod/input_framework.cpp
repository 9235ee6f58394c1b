#include "Platform/InputMethod/input_framework.h"

// GLib's headers before Qt's, whose "signals" keyword GLib uses as a name.
#include <ibus.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "Platform/InputMethod/fcitx5/fcitx5_protocol.h"

namespace tolv::platform {
namespace {

bool fcitx5OwnsItsName() {
  auto bus = QDBusConnection::sessionBus();
  return bus.isConnected() && bus.interface()->isServiceRegistered(QString::fromLatin1(fcitx5::kFcitx5Name));
}

bool ibusDaemonAnswers() {
  ibus_init();
  auto* bus = ibus_bus_new();
  const bool connected = ibus_bus_is_connected(bus);
  g_object_unref(bus);
  return connected;
}

}  // namespace

InputFramework runningInputFramework() {
  if (fcitx5OwnsItsName()) return InputFramework::fcitx5;
  return ibusDaemonAnswers() ? InputFramework::ibus : InputFramework::none;
}

std::string_view nameOf(InputFramework framework) {
  switch (framework) {
    case InputFramework::ibus:
      return "IBus";
    case InputFramework::fcitx5:
      return "fcitx5";
    case InputFramework::none:
      break;
  }
  return "IBus / fcitx5";
}

}  // namespace tolv::platform
