#include "Platform/Desktop/user_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tolv::platform {

void UserNotifications::deliver(const std::string& title, const std::string& informativeText) {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  auto message = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  // Application name, id to replace (none), icon, summary, body, actions,
  // hints, and the server's own timeout.
  message << QStringLiteral("TolvType") << 0u << QString() << QString::fromStdString(title)
          << QString::fromStdString(informativeText) << QStringList() << QVariantMap() << -1;
  // Nobody waits for the answer: a missing service only loses the notice.
  bus.call(message, QDBus::NoBlock);
}

}  // namespace tolv::platform
