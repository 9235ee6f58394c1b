/*
 * Takes a screenshot over D-Bus in two steps: the method call returns the path of a request
 * object, and that object's signal later brings the picture's address. A heap-allocated request
 * subscribes to the signal, makes the call, moves the picture to the wanted path and reports an
 * outcome. Failures and results meet in end(), where the first outcome counts and the request
 * schedules its own deletion. All answers arrive through the Qt event loop, which must keep
 * running until then.
 */
#include "Platform/Desktop/screenshot_portal.h"

#include <system_error>
#include <utility>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>
#include <QUrl>
#include <QVariantMap>

#include "Platform/Desktop/screenshot_portal_p.h"

namespace tolv::platform {
namespace {

namespace fs = std::filesystem;

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");
// The portal's answer codes.
constexpr uint kSucceeded = 0;
constexpr uint kCancelledByUser = 1;

// Where the portal puts its answer to a request with `token`: known before
// the call, so that an answer that comes at once is not missed.
QString expectedRequestPath(const QDBusConnection& bus, const QString& token) {
  // The bus name becomes one path element: ":1.42" loses its colon and turns into "1_42", so token
  // "t7" gives "/org/freedesktop/portal/desktop/request/1_42/t7".
  QString sender = bus.baseService();
  if (sender.startsWith(u':')) sender.remove(0, 1);
  sender.replace(u'.', u'_');
  return kObject + QStringLiteral("/request/") + sender + u'/' + token;
}

// Moves the portal's file to `output`: a rename within one file system, else
// a copy and a removal.
bool moveFile(const fs::path& from, const fs::path& output) {
  // The error_code overload reports a failed rename, as between two file systems, without
  // throwing, which lets the copy be tried next.
  std::error_code error;
  fs::rename(from, output, error);
  if (!error) return true;
  if (!fs::copy_file(from, output, fs::copy_options::overwrite_existing, error)) return false;
  fs::remove(from, error);
  return true;
}

}  // namespace

bool ScreenshotPortal::available() {
  const auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  // A portal that is not running still counts if the bus can start it, since the method call
  // itself then launches it.
  if (bus.interface()->isServiceRegistered(kService).value()) return true;
  return bus.interface()->activatableServiceNames().value().contains(kService);
}

// No pointer to the request is kept; it stays alive until end() has reported and deletes itself.
void ScreenshotPortal::capture(const fs::path& output, std::function<void(Outcome)> finished) {
  (new ScreenshotPortalRequest(output, std::move(finished)))->start();
}

ScreenshotPortalRequest::ScreenshotPortalRequest(fs::path output,
                                                 std::function<void(ScreenshotPortal::Outcome)> finished)
    : output_(std::move(output)), finished_(std::move(finished)) {}

void ScreenshotPortalRequest::start() {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return end(ScreenshotPortal::Outcome::kFailed);
  // The random number keeps the request paths of separate captures apart, so one does not take the
  // other's answer.
  const QString token = QStringLiteral("tolvtype%1").arg(QRandomGenerator::global()->generate());
  listenAt(expectedRequestPath(bus, token));
  // "interactive" lets the user pick the region; a portal that predates it
  // ignores the option.
  const QVariantMap options{{QStringLiteral("handle_token"), token},
                            {QStringLiteral("interactive"), true},
                            {QStringLiteral("modal"), true}};
  auto call = QDBusMessage::createMethodCall(kService, kObject, kInterface, QStringLiteral("Screenshot"));
  call << QString() << options;
  // The watcher is a child of the request, so it cannot outlive the object its handler uses.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
    answered->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *answered;
    if (reply.isError()) return end(ScreenshotPortal::Outcome::kFailed);
    // A portal older than the request tokens answers at a path of its own.
    if (const QString path = reply.value().path(); path != requestPath_) listenAt(path);
  });
}

// Listens at one path at a time: a subscription to an earlier path is dropped before requestPath_
// changes, because disconnecting needs the old path.
void ScreenshotPortalRequest::listenAt(const QString& path) {
  auto bus = QDBusConnection::sessionBus();
  if (!requestPath_.isEmpty()) {
    bus.disconnect(kService, requestPath_, kRequestInterface, kResponse, this, SLOT(onResponse(QDBusMessage)));
  }
  requestPath_ = path;
  bus.connect(kService, requestPath_, kRequestInterface, kResponse, this, SLOT(onResponse(QDBusMessage)));
}

void ScreenshotPortalRequest::onResponse(const QDBusMessage& message) {
  const auto arguments = message.arguments();
  // The signal carries a code and a map of results; the size check protects both at() calls below.
  if (arguments.size() < 2) return end(ScreenshotPortal::Outcome::kFailed);
  const uint code = arguments.at(0).toUInt();
  if (code == kCancelledByUser) return end(ScreenshotPortal::Outcome::kCancelled);
  if (code != kSucceeded) return end(ScreenshotPortal::Outcome::kFailed);
  // The map may arrive still packed as a QDBusArgument, which qdbus_cast unpacks.
  const auto results = qdbus_cast<QVariantMap>(arguments.at(1));
  const QUrl uri(results.value(QStringLiteral("uri")).toString());
  // A missing "uri" gives an empty QUrl, which is not a local file and so ends as a failure too.
  if (!uri.isLocalFile()) return end(ScreenshotPortal::Outcome::kFailed);
  const bool moved = moveFile(fs::path(uri.toLocalFile().toStdString()), output_);
  end(moved ? ScreenshotPortal::Outcome::kCaptured : ScreenshotPortal::Outcome::kFailed);
}

void ScreenshotPortalRequest::end(ScreenshotPortal::Outcome outcome) {
  // A failed call and a response can both lead here; without this check the callback could run
  // twice.
  if (ended_) return;
  ended_ = true;
  if (!requestPath_.isEmpty()) {
    QDBusConnection::sessionBus().disconnect(kService, requestPath_, kRequestInterface, kResponse, this,
                                             SLOT(onResponse(QDBusMessage)));
  }
  // Told on a later turn: the caller may still be inside capture().
  QMetaObject::invokeMethod(
      this, [this, outcome] {
        // The callback runs before deleteLater(), so finished_ and what it captured are still
        // alive during it.
        finished_(outcome);
        deleteLater();
      },
      Qt::QueuedConnection);
}

}  // namespace tolv::platform
