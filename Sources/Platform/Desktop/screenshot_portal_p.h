#pragma once

#include <filesystem>
#include <functional>

#include <QDBusMessage>
#include <QObject>
#include <QString>

#include "Platform/Desktop/screenshot_portal.h"

namespace tolv::platform {

// One screenshot asked of the portal: the call, then the request object's
// answer. Deletes itself once it has told its outcome.
class ScreenshotPortalRequest : public QObject {
  Q_OBJECT

 public:
  ScreenshotPortalRequest(std::filesystem::path output, std::function<void(ScreenshotPortal::Outcome)> finished);

  void start();

 public Q_SLOTS:
  void onResponse(const QDBusMessage& message);

 private:
  void listenAt(const QString& path);
  void end(ScreenshotPortal::Outcome outcome);

  std::filesystem::path output_;
  std::function<void(ScreenshotPortal::Outcome)> finished_;
  QString requestPath_;
  bool ended_ = false;
};

}  // namespace tolv::platform
