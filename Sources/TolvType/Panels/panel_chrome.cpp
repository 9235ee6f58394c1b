#include "TolvType/Panels/panel_chrome.h"

#include <utility>

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/ui_language.h"
#include "TolvType/Settings/WeControls/kit_colors.h"
#include "TolvType/Settings/WeControls/kit_painting.h"
#include "TolvType/Settings/WeControls/kit_symbols.h"
#include "TolvType/Settings/WeControls/we_tooltip_modifier.h"
#include "TolvType/Settings/ZaRI/script_fonts.h"

namespace tolv::app {
namespace {

// The X keyboard code of the key at the W position.
constexpr quint32 kWPositionScanCode = 25;

Qt::LayoutDirection interfaceDirection() {
  return core::L10n::current().isRTL() ? Qt::RightToLeft : Qt::LeftToRight;
}

}  // namespace

PanelIconButton::PanelIconButton(QString symbolName, const QString& label, QWidget* parent)
    : QAbstractButton(parent), symbolName_(std::move(symbolName)) {
  setFixedSize(24, 24);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  setAccessibleName(label);
  WeTooltipModifier::apply(this, label);
}

void PanelIconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto palette = kitPalette();
  const bool hovering = underMouse();
  if (hovering) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolved(palette.chipBG, *this));
    painter.drawEllipse(QRectF(rect()));
  }
  const QColor ink = resolved(hovering ? palette.textPrimary : palette.textSecondary, *this);
  // An 11-point semibold symbol: a slightly heavier line than the kit's own.
  QPen pen(ink, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  const QRectF box(QPointF(0, 0), QSizeF(11, 11));
  paintKitSymbol(painter, symbolName_, box.translated(QRectF(rect()).center() - box.center()), ink);
}

bool PanelIconButton::hitButton(const QPoint& position) const {
  const QPointF offset = QPointF(position) - QRectF(rect()).center();
  return offset.x() * offset.x() + offset.y() * offset.y() <= 12.0 * 12.0;
}

PanelChrome::PanelChrome(std::string titleKey, PanelSurface surface, std::function<void()> onClose,
                         QWidget* accessory, QWidget* content, QWidget* parent)
    : QWidget(parent),
      titleKey_(std::move(titleKey)),
      surface_(surface),
      closeButton_(new PanelIconButton(QStringLiteral("xmark"),
                                       QString::fromStdString(core::L10n::t("common.close")))),
      content_(content) {
  setLayoutDirection(interfaceDirection());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The bar holds only the controls; the title is painted beneath them, so
  // a press on it reaches the chrome and moves the window.
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(16, 0, 10, 0);
  bar->setSpacing(6);
  bar->addStretch(1);
  if (accessory != nullptr) bar->addWidget(accessory);
  bar->addWidget(closeButton_);
  auto* barHolder = new QWidget;
  barHolder->setFixedHeight(kTitleBarHeight);
  barHolder->setLayout(bar);
  column->addWidget(barHolder);
  column->addWidget(content, 1);
  connect(closeButton_, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] {
    if (onClose) onClose();
  });
}

QString PanelChrome::title() const { return QString::fromStdString(core::L10n::t(titleKey_)); }

void PanelChrome::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto palette = kitPalette();
  const auto card = continuousRoundedRect(QRectF(rect()), kCornerRadius);
  painter.fillPath(card,
                   resolved(surface_ == PanelSurface::card ? palette.cardBG : palette.contentBG, *this));
  strokeInside(painter, card, resolved(palette.buttonBorder, *this), 1);

  const QString text = title();
  QFont font = ZaRI::preferredFont(text.toStdString(), 14);
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  painter.setPen(resolved(palette.textPrimary, *this));
  // From 16 points in to at least 8 points before the first control.
  const QRect controls = closeButton_->parentWidget()->childrenRect();
  QRectF titleBox(16, 0, controls.left() - 8 - 16, kTitleBarHeight);
  if (layoutDirection() == Qt::RightToLeft)
    titleBox =
        QRectF(controls.right() + 1 + 8, 0, width() - 16 - (controls.right() + 1 + 8), kTitleBarHeight);
  const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, int(titleBox.width()));
  painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, shown);
}

void PanelChrome::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && event->position().y() < kTitleBarHeight) {
    if (auto* handle = window()->windowHandle()) handle->startSystemMove();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void PanelChrome::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) setLayoutDirection(interfaceDirection());
  QWidget::changeEvent(event);
}

bool PanelChromeMetrics::isCloseShortcut(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress) return false;
  const auto held =
      event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (held != Qt::ControlModifier) return false;
  if (event.key() == Qt::Key_W) return true;
  // Another script's layout types no Latin letter there: the key's position
  // decides.
  const bool latinKey = event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z;
  return !latinKey && event.nativeScanCode() == kWPositionScanCode;
}

}  // namespace tolv::app
