#include "TolvType/Settings/Devices/device_row_new.h"

#include <cmath>
#include <utility>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_info_tip.h"
#include "TolvType/Kit/we_symbol.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Settings/Devices/cross_device_model.h"
#include "TolvType/Settings/service_time_text.h"

namespace tolv::app {
namespace {

using core::L10n;
using Palette = ZaRI::ShellPalette;

constexpr int kSpacing = 12;
constexpr int kHorizontalPadding = 16;
constexpr int kVerticalPadding = 10;
constexpr int kSymbolSize = 20;
constexpr int kSymbolColumn = 30;
constexpr int kTipSize = 12;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// The "this device" mark beside the name: accent text on a faint accent fill.
class ThisDeviceBadge final : public QWidget {
 public:
  ThisDeviceBadge() : text_(qtext(L10n::t("sync.device.this"))), font_(kitSystemFont(9, QFont::Medium)) {}

  QSize sizeHint() const override {
    const QFontMetricsF metrics(font_);
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text_) + 2 * kPadX)),
                 static_cast<int>(std::ceil(metrics.height() + 2 * kPadY)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor accent = resolved(kitPalette().accent, *this);
    QColor fill = accent;
    fill.setAlphaF(kFillOpacity);
    painter.fillPath(continuousRoundedRect(rect(), kRadius), fill);
    painter.setFont(font_);
    painter.setPen(accent);
    painter.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  static constexpr qreal kPadX = 5;
  static constexpr qreal kPadY = 1.5;
  static constexpr qreal kRadius = 4;
  static constexpr qreal kFillOpacity = 0.12;

  QString text_;
  QFont font_;
};

}  // namespace

DeviceRowNew::DeviceRowNew(CrossDeviceModel& model, Device device, QWidget* parent)
    : QWidget(parent), model_(model), device_(std::move(device)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
  row->setSpacing(kSpacing);

  auto* symbol = new WeSymbol(symbolName(device_.platform), kSymbolSize, &Palette::textPrimary);
  symbol->setFixedWidth(kSymbolColumn);
  row->addWidget(symbol, 0, Qt::AlignVCenter);

  auto* titleLine = new QHBoxLayout;
  titleLine->setSpacing(6);
  titleLine->addWidget(new WeText(title(device_), kitSystemFont(13, QFont::Medium), &Palette::textPrimary));
  if (device_.current) titleLine->addWidget(new ThisDeviceBadge, 0, Qt::AlignVCenter);
  titleLine->addStretch(1);
  auto* column = new QVBoxLayout;
  column->setSpacing(3);
  column->addLayout(titleLine);
  // One line, cut with an ellipsis when the row is short of room (a longer
  // interface language, right to left).
  auto* subtitleText =
      new WeText(subtitle(device_), ZaRI::uiFont(11, QFont::Normal), &Palette::textSecondary);
  subtitleText->setElides(true);
  column->addWidget(subtitleText);
  row->addLayout(column, 1);

  if (device_.current) {
    row->addWidget(new WeInfoTip(qtext(L10n::t("sync.pairingCode.tip")), kTipSize), 0, Qt::AlignVCenter);
    auto* pairing = new WeButton(qtext(L10n::t("sync.pairingCode")), WePrimaryButtonStyle{});
    connect(pairing, &WeButton::clicked, this, [this] { model_.showPairingCode(); });
    row->addWidget(pairing, 0, Qt::AlignVCenter);
  }
  auto* rename = new WeButton(qtext(L10n::t("sync.device.rename")), WeButtonStyle{.compact = true});
  connect(rename, &WeButton::clicked, this, [this] { model_.rename(device_); });
  row->addWidget(rename, 0, Qt::AlignVCenter);
  auto* revoke = new WeButton(qtext(L10n::t(device_.current ? "sync.device.signOut" : "common.remove")),
                              WeButtonStyle{.compact = true});
  connect(revoke, &WeButton::clicked, this, [this] { model_.revoke(device_); });
  row->addWidget(revoke, 0, Qt::AlignVCenter);
}

KitSymbol DeviceRowNew::symbolName(std::string_view platform) {
  if (platform == "macos") return "desktopcomputer";
  if (platform == "windows") return "pc";
  if (platform == "ios") return "iphone";
  return "candybarphone";
}

QString DeviceRowNew::title(const Device& device) {
  return qtext(device.name.empty() ? device.model : device.name);
}

QString DeviceRowNew::subtitle(const Device& device) {
  const QString lastSeen = serviceTimeText(device.lastSeenAt);
  return qtext(device.platform) + QStringLiteral(" \u00b7 ") + qtext(device.model) +
         QStringLiteral(" \u00b7 ") + qtext(L10n::t("sync.device.lastSeen", lastSeen.toStdString()));
}

}  // namespace tolv::app
