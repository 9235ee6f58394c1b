/*
 * Sends and receives named notifications as signals on the session bus. A post packs the name and
 * the user information into one signal and sends it without touching the observers, so this
 * process's own observers are reached only when the signal comes back from the bus. The receiver
 * object takes in each signal, rebuilds the notification and calls the handlers registered for its
 * name. Its mutex covers the observer table and the error text, which callers may touch from other
 * threads than the one that delivers.
 */
#include "Platform/Notifications/distributed_notification_center.h"

#include <vector>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QVariantMap>

#include "Platform/Notifications/distributed_notification_center_p.h"

namespace tolv::platform {
namespace {

const QString kPath = QStringLiteral("/cn/sarvelun/inputmethod/TolvType/DistributedNotifications");
const QString kInterface = QStringLiteral("cn.sarvelun.inputmethod.TolvType.DistributedNotifications");
const QString kMember = QStringLiteral("Posted");

}  // namespace

DistributedNotificationReceiver::DistributedNotificationReceiver(QObject* parent) : QObject(parent) {}

void DistributedNotificationReceiver::onPosted(const QDBusMessage& message) {
  const auto arguments = message.arguments();
  // A signal must carry exactly the name and the information; one of another shape is dropped
  // without a word.
  if (arguments.size() != 2 || !arguments[0].canConvert<QString>()) return;
  Notification notification;
  notification.name = arguments[0].toString().toStdString();
  QVariantMap info;
  // A map read off the bus arrives still marshalled, as a QDBusArgument, and has to be unpacked;
  // otherwise the variant is converted directly.
  if (arguments[1].canConvert<QDBusArgument>()) {
    info = qdbus_cast<QVariantMap>(arguments[1].value<QDBusArgument>());
  } else {
    info = arguments[1].toMap();
  }
  for (auto it = info.cbegin(); it != info.cend(); ++it) {
    // Values are kept as text only: one that is not a string is converted, and becomes empty if it
    // has no text form.
    notification.userInfo.emplace(it.key().toStdString(), it.value().toString().toStdString());
  }
  // The sender is the bus daemon's name for the posting connection, not
  // something the poster can claim.
  const bool fromThisProcess = message.service() == ownConnection;
  // Handlers are copied under the lock and called after it is released, so a handler may add or
  // remove observers without deadlock. A handler already copied is still called if its observer is
  // removed meanwhile.
  std::vector<DistributedNotificationCenter::Handler> handlers;
  {
    std::lock_guard lock(mutex);
    for (const auto& [id, observer] : observers) {
      if (observer.name != notification.name) continue;
      if (fromThisProcess && observer.posters == DistributedNotificationCenter::Posters::otherProcesses) continue;
      handlers.push_back(observer.handler);
    }
  }
  for (const auto& handler : handlers) handler(notification);
}

DistributedNotificationCenter::DistributedNotificationCenter()
    : receiver_(std::make_unique<DistributedNotificationReceiver>()) {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    receiver_->error = "no D-Bus session bus: " + bus.lastError().message().toStdString();
    return;
  }
  // Set before the signal is connected, since each delivery compares the sender with it.
  receiver_->ownConnection = bus.baseService();
  // The empty service name accepts the signal from every sender on the bus; path, interface and
  // member do the selecting.
  receiver_->connected = bus.connect(QString(), kPath, kInterface, kMember, receiver_.get(),
                                     SLOT(onPosted(QDBusMessage)));
  if (!receiver_->connected) {
    receiver_->error = "cannot observe distributed notifications: " + bus.lastError().message().toStdString();
  }
}

DistributedNotificationCenter& DistributedNotificationCenter::shared() {
  // Never destroyed: observers may stay registered until the process ends,
  // after the Qt application object and the bus connection are gone.
  static DistributedNotificationCenter* const center = [] {
    auto* made = new DistributedNotificationCenter();
    // The bus delivers to the receiver's thread, which must run an event loop.
    if (auto* application = QCoreApplication::instance(); application != nullptr) {
      // Qt lets an object be moved only from the thread it lives in and only without a parent;
      // both hold here, as it was just made on this thread.
      made->receiver_->moveToThread(application->thread());
    }
    return made;
  }();
  return *center;
}

DistributedNotificationCenter::~DistributedNotificationCenter() {
  if (receiver_->connected) {
    QDBusConnection::sessionBus().disconnect(QString(), kPath, kInterface, kMember, receiver_.get(),
                                             SLOT(onPosted(QDBusMessage)));
  }
}

bool DistributedNotificationCenter::isConnected() const { return receiver_->connected; }

// Returns a copy made under the lock, because a failing post on another thread may replace the
// text.
std::string DistributedNotificationCenter::lastError() const {
  std::lock_guard lock(receiver_->mutex);
  return receiver_->error;
}

DistributedNotificationCenter::ObserverId DistributedNotificationCenter::addObserver(std::string name,
                                                                                     Handler handler,
                                                                                     Posters posters) {
  std::lock_guard lock(receiver_->mutex);
  // Ids count up from 1 and are not reused, so removing an id twice cannot hit a later observer.
  const auto id = receiver_->next++;
  receiver_->observers.emplace(id, DistributedNotificationReceiver::Observer{std::move(name), posters,
                                                                             std::move(handler)});
  return id;
}

void DistributedNotificationCenter::removeObserver(ObserverId id) {
  std::lock_guard lock(receiver_->mutex);
  receiver_->observers.erase(id);
}

bool DistributedNotificationCenter::post(const std::string& name, const UserInfo& userInfo) {
  auto bus = QDBusConnection::sessionBus();
  QVariantMap info;
  for (const auto& [key, value] : userInfo) {
    info.insert(QString::fromStdString(key), QString::fromStdString(value));
  }
  auto message = QDBusMessage::createSignal(kPath, kInterface, kMember);
  message << QString::fromStdString(name) << info;
  // True means the signal was queued for sending, not that anyone received it.
  if (!bus.isConnected() || !bus.send(message)) {
    std::lock_guard lock(receiver_->mutex);
    receiver_->error = "cannot post the distributed notification " + name + ": " +
                       bus.lastError().message().toStdString();
    return false;
  }
  return true;
}

}  // namespace tolv::platform
