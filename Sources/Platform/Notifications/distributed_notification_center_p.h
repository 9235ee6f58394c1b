#pragma once

#include <map>
#include <mutex>
#include <string>

#include <QDBusMessage>
#include <QObject>

#include "Platform/Notifications/distributed_notification_center.h"

namespace tolv::platform {

// Receives the bus signal on the thread it lives in and hands it to the
// observers of its name.
class DistributedNotificationReceiver : public QObject {
  Q_OBJECT

 public:
  explicit DistributedNotificationReceiver(QObject* parent = nullptr);

  struct Observer {
    std::string name;
    DistributedNotificationCenter::Posters posters;
    DistributedNotificationCenter::Handler handler;
  };

  bool connected = false;
  QString ownConnection;  // this process's unique name on the bus
  std::string error;
  std::mutex mutex;  // guards observers, next and error
  DistributedNotificationCenter::ObserverId next = 1;
  std::map<DistributedNotificationCenter::ObserverId, Observer> observers;

 public Q_SLOTS:
  void onPosted(const QDBusMessage& message);
};

}  // namespace tolv::platform
