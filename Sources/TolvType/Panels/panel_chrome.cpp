#include "TolvType/Panels/panel_chrome.h"

#include <utility>

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWindow>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/ui_language.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/kit_symbols.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_tooltip_modifier.h"

namespace tolv::app {
namespace {

Qt::LayoutDirection interfaceDirection() {
  return core::L10n::current().isRTL() ? Qt::RightToLeft : Qt::LeftToRight;
}

QFont titleFont(const QString& title) {
  QFont font = ZaRI::preferredFont(title.toStdString(), 14);
  font.setWeight(QFont::DemiBold);
  return font;
}

// Lies over the whole chrome, above the content: clears what lies outside
// the rounded card, so that the content is clipped to its corners, and draws
// the card's border over the content's edge.
class CardEdge final : public QWidget {
 public:
  explicit CardEdge(QWidget* chrome) : QWidget(chrome) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto card = continuousRoundedRect(QRectF(rect()), PanelChrome::kCornerRadius);
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(outside.subtracted(card), Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    strokeInside(painter, card, resolved(kitPalette().buttonBorder, *this), 1);
  }
};

}  // namespace

PanelHairline::PanelHairline(Qt::Orientation axis, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (axis == Qt::Horizontal) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setFixedWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }
}

void PanelHairline::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), resolved(kitPalette().hairline, *this));
}

PanelIconButton::PanelIconButton(KitSymbol symbol, const QString& label, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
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
  paintKitSymbol(painter, symbol_, box.translated(QRectF(rect()).center() - box.center()), ink);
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
      titleText_(new WeText(title(), titleFont(title()), &ZaRI::ShellPalette::textPrimary)),
      closeButton_(new PanelIconButton("xmark", QString::fromStdString(core::L10n::t("common.close")))),
      content_(content) {
  setLayoutDirection(interfaceDirection());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Presses on the title and between the controls reach the chrome, which
  // moves the window.
  titleText_->setAttribute(Qt::WA_TransparentForMouseEvents);
  titleText_->setAccessibleRole(QAccessible::Heading);
  titleText_->setElides(true);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(16, 0, 10, 0);
  bar->setSpacing(6);
  bar->addWidget(titleText_, 0, Qt::AlignVCenter);
  bar->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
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
  edge_ = new CardEdge(this);
  edge_->raise();
}

QString PanelChrome::title() const { return QString::fromStdString(core::L10n::t(titleKey_)); }

void PanelChrome::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto palette = kitPalette();
  painter.fillPath(continuousRoundedRect(QRectF(rect()), kCornerRadius),
                   resolved(surface_ == PanelSurface::card ? palette.cardBG : palette.contentBG, *this));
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
  if (event->type() == QEvent::LanguageChange) {
    setLayoutDirection(interfaceDirection());
    titleText_->setText(title());
    titleText_->setFont(titleFont(title()));
  }
  QWidget::changeEvent(event);
}

void PanelChrome::resizeEvent(QResizeEvent* event) {
  edge_->setGeometry(rect());
  // Content added to the chrome later must not cover the edge.
  edge_->raise();
  QWidget::resizeEvent(event);
}

void PanelChromeMetrics::refreshShadow(QWidget& window) {
  QMetaObject::invokeMethod(
      &window, [&window] { window.update(); }, Qt::QueuedConnection);
}

}  // namespace tolv::app
