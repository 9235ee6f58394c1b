// A desktop portal of the tests' own on their session bus, with only the
// Screenshot interface: it notes each call's options in a log and answers
// the way it was told.
//
//   tolv_fake_screenshot_portal ANSWER PICTURE LOG
//
// ANSWER is "0" (a copy of PICTURE, saved in the user's pictures folder as a
// real portal does, is the screenshot), "1" (the user cancelled), "2" (the
// portal could not take it) or "refuse" (the call itself fails).
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

namespace {

class FakeScreenshotPortal : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

 public:
  FakeScreenshotPortal(QString answer, QString picture, QString log)
      : answer_(std::move(answer)), picture_(std::move(picture)), log_(std::move(log)) {}

 public Q_SLOTS:
  QDBusObjectPath Screenshot(const QString& parentWindow, const QVariantMap& options) {
    QFile log(log_);
    if (log.open(QIODevice::Append)) {
      log.write(QStringLiteral("parent=%1 interactive=%2\n")
                    .arg(parentWindow, options.value(QStringLiteral("interactive")).toBool() ? "true" : "false")
                    .toUtf8());
    }
    if (answer_ == u"refuse") {
      sendErrorReply(QDBusError::NotSupported, QStringLiteral("no screenshots here"));
      return {};
    }
    QString sender = message().service().mid(1);
    sender.replace(u'.', u'_');
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                             .arg(sender, options.value(QStringLiteral("handle_token")).toString());
    QVariantMap results;
    if (answer_ == u"0") {
      const QString folder = QDir::homePath() + QStringLiteral("/Pictures");
      QDir().mkpath(folder);
      const QString saved = folder + QStringLiteral("/Screenshot.png");
      QFile::remove(saved);
      QFile::copy(picture_, saved);
      results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(saved).toString());
    }
    const uint code = answer_.toUInt();
    // The answer comes after the call returned, as from a dialog.
    QTimer::singleShot(30, this, [path, code, results] {
      auto signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                               QStringLiteral("Response"));
      signal << code << results;
      QDBusConnection::sessionBus().send(signal);
    });
    return QDBusObjectPath(path);
  }

 private:
  QString answer_;
  QString picture_;
  QString log_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 4) return 2;
  FakeScreenshotPortal portal(argv[1], argv[2], argv[3]);
  auto bus = QDBusConnection::sessionBus();
  if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                          QDBusConnection::ExportAllSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
    return 1;
  }
  return QCoreApplication::exec();
}

#include "fake_screenshot_portal.moc"
