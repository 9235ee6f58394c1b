/*
 * Asks the session bus whether fcitx5's name has an owner; the connection is checked first because
 * interface() is null without one.
 */
#include "Platform/InputMethod/fcitx5/fcitx5_presence.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QString>

#include "Platform/InputMethod/fcitx5/fcitx5_protocol.h"

namespace tolv::platform {

bool fcitx5OwnsItsName() {
  auto bus = QDBusConnection::sessionBus();
  return bus.isConnected() && bus.interface()->isServiceRegistered(QString::fromLatin1(fcitx5::kFcitx5Name));
}

}  // namespace tolv::platform
