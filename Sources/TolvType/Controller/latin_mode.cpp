#include "TolvType/Controller/latin_mode.h"

#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "TolvCore/Base/l10n.h"

namespace tolv::app {

namespace {

// A tray has no text items: the indicator's "ABC" is drawn into its icon.
QIcon abcIcon() {
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QFont font = painter.font();
  font.setPixelSize(26);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("ABC"));
  return QIcon(pixmap);
}

}  // namespace

LatinMode& LatinMode::shared() {
  static LatinMode mode;
  return mode;
}

LatinMode::LatinMode() = default;
LatinMode::~LatinMode() = default;

void LatinMode::setOn(bool on) {
  on_ = on;
  if (!on) {
    hideIndicator();
  } else if (!indicatorShown_) {
    showIndicator();
  }
}

void LatinMode::showIndicator() {
  indicatorShown_ = true;
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  trayIcon_ = std::make_unique<QSystemTrayIcon>(abcIcon());
  // The tray shows the tip on hover by itself.
  trayIcon_->setToolTip(QString::fromStdString(core::L10n::t("latin.indicator.tip")));
  QObject::connect(trayIcon_.get(), &QSystemTrayIcon::activated, trayIcon_.get(),
                   [this](QSystemTrayIcon::ActivationReason) { indicatorClicked(); });
  trayIcon_->show();
}

void LatinMode::hideIndicator() {
  indicatorShown_ = false;
  if (trayIcon_ == nullptr) return;
  trayIcon_->hide();
  // Deleted later: a click on it may be what hides it.
  trayIcon_.release()->deleteLater();
}

void LatinMode::indicatorClicked() {
  if (onIndicatorClicked) onIndicatorClicked();
}

}  // namespace tolv::app
