#include "TolvType/StatusBar/status_bar_views.h"

#include <cmath>

#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/we_hover_tip.h"

namespace tolv::app {
namespace {

// Between the image and the title of a button.
constexpr qreal kImageTitleGap = 4;

ZaRI::Appearance appearanceOf(const QWidget& widget) { return ZaRI::appearanceOf(widget.palette()); }

}  // namespace

StatusBarPanel::StatusBarPanel()
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_X11DoNotAcceptFocus);
  setFocusPolicy(Qt::NoFocus);
}

void StatusBarPanel::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (onMove) onMove();
}

StatusBarContainer::StatusBarContainer(QWidget* parent) : QWidget(parent) {}

void StatusBarContainer::setChrome(Chrome chrome) {
  chrome_ = std::move(chrome);
  update();
}

void StatusBarContainer::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (onHover) onHover(true);
}

void StatusBarContainer::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (onHover) onHover(false);
}

void StatusBarContainer::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  if (onDrag) onDrag();
  QWindow* handle = window()->windowHandle();
  // The window system moves the window with the pointer where it can;
  // elsewhere the view follows the pointer itself.
  if (handle == nullptr || !handle->startSystemMove()) {
    grab_ = event->globalPosition() - QPointF(window()->pos());
  }
}

void StatusBarContainer::mouseMoveEvent(QMouseEvent* event) {
  if (!grab_) return;
  window()->move((event->globalPosition() - *grab_).toPoint());
}

void StatusBarContainer::mouseReleaseEvent(QMouseEvent* event) {
  grab_.reset();
  QWidget::mouseReleaseEvent(event);
}

void StatusBarContainer::paintEvent(QPaintEvent*) {
  if (!chrome_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = continuousRoundedRect(QRectF(rect()), chrome_->cornerRadius);
  painter.fillPath(shape, chrome_->background);
  if (chrome_->image) {
    painter.save();
    painter.setClipPath(shape);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), *chrome_->image);
    painter.restore();
  }
  strokeInside(painter, shape, chrome_->border, 1);
}

StatusBarDragHandle::StatusBarDragHandle(QWidget* parent) : StatusBarContainer(parent) {
  setCursor(Qt::OpenHandCursor);
}

void StatusBarDragHandle::paintEvent(QPaintEvent*) {
  if (!dotColor) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dotColor->resolved(appearanceOf(*this)));
  const QPointF centre = QRectF(rect()).center();
  constexpr qreal kRadius = 0.9;
  for (const qreal dx : {-2.5, 2.5}) {
    for (const qreal dy : {-4.0, 0.0, 4.0}) painter.drawEllipse(centre + QPointF(dx, dy), kRadius, kRadius);
  }
}

StatusBarTintView::StatusBarTintView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusBarTintView::setColors(QColor tint, QColor highlight, qreal cornerRadius) {
  tint_ = tint;
  highlight_ = highlight;
  cornerRadius_ = cornerRadius;
  update();
}

void StatusBarTintView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inside the surface's border, which stays crisp above the veil.
  const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius_ - 1);
  painter.setClipPath(shape);
  painter.fillRect(rect(), tint_);
  painter.fillRect(QRectF(0, 1, width(), 1), highlight_);
}

FirstMouseButton::FirstMouseButton(QWidget* parent) : QAbstractButton(parent) {
  // Only the keyboard focuses a bar button, never a click.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

void FirstMouseButton::setImage(ImagePainter painter, qreal side) {
  image_ = std::move(painter);
  imageSide_ = side;
  update();
}

void FirstMouseButton::setContentTint(ZaRI::DynamicColor color) {
  tint_ = color;
  update();
}

void FirstMouseButton::setBaselineOffset(qreal offset) {
  baselineOffset_ = offset;
  update();
}

qreal FirstMouseButton::titleWidth() const {
  return text().isEmpty() ? 0 : QFontMetricsF(font()).horizontalAdvance(text());
}

qreal FirstMouseButton::intrinsicContentWidth() const {
  const qreal image = image_ ? imageSide_ : 0;
  const qreal gap = image_ && !text().isEmpty() ? kImageTitleGap : 0;
  return image + gap + titleWidth();
}

QColor FirstMouseButton::resolvedTint() const {
  return tint_ ? tint_->resolved(appearanceOf(*this)) : palette().color(QPalette::ButtonText);
}

void FirstMouseButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  const auto appearance = appearanceOf(*this);
  const auto& fill = isDown() ? pressedFill : hoverFill;
  if ((isHovering || isDown()) && fill) {
    QPainterPath back;
    back.addRoundedRect(bounds.adjusted(1, 4, -1, -4), 6, 6);
    painter.fillPath(back, fill->resolved(appearance));
  }
  if (pillColor) {
    QPainterPath pill;
    pill.addRoundedRect(QRectF(bounds.left() + pillInsetX, bounds.center().y() - pillHeight * 0.5,
                               bounds.width() - 2 * pillInsetX, pillHeight),
                        pillRadius, pillRadius);
    painter.fillPath(pill, pillColor->resolved(appearance));
  }
  const QColor ink = isEnabled() ? resolvedTint()
                                 : QColor(resolvedTint().red(), resolvedTint().green(), resolvedTint().blue(),
                                          resolvedTint().alpha() / 2);
  qreal x = bounds.center().x() - intrinsicContentWidth() / 2;
  if (image_) {
    image_(painter, QRectF(x, bounds.center().y() - imageSide_ / 2, imageSide_, imageSide_), ink);
    x += imageSide_ + (text().isEmpty() ? 0 : kImageTitleGap);
  }
  if (!text().isEmpty()) {
    painter.setFont(font());
    painter.setPen(ink);
    const QFontMetricsF metrics(font());
    const qreal baseline = bounds.center().y() + (metrics.ascent() - metrics.descent()) / 2 - baselineOffset_;
    painter.drawText(QPointF(x, baseline), text());
  }
}

void FirstMouseButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  isHovering = true;
  if (tipText) WeHoverTip::show(*tipText, this, std::nullopt);
  update();
}

void FirstMouseButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  isHovering = false;
  WeHoverTip::hide(this);
  update();
}

void FirstMouseButton::mousePressEvent(QMouseEvent* event) {
  WeHoverTip::hide(this);
  QAbstractButton::mousePressEvent(event);
}

void FirstMouseButton::focusInEvent(QFocusEvent* event) {
  QAbstractButton::focusInEvent(event);
  // Focus moved by the keyboard; a press never focuses a bar button.
  const bool byKeyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
  if (byKeyboard && onFocus) onFocus(true);
}

void FirstMouseButton::focusOutEvent(QFocusEvent* event) {
  QAbstractButton::focusOutEvent(event);
  if (onFocus) onFocus(false);
}

void paintEmojiIcon(QPainter& painter, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.topLeft());
  painter.scale(box.width() / 20, box.height() / 20);
  QPen pen(color, 1.5);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QRectF(22.0 / 9, 22.0 / 9, 136.0 / 9, 136.0 / 9));
  QPainterPath mouth(QPointF(56.0 / 9, 106.0 / 9));
  mouth.cubicTo(QPointF(66.0 / 9, 130.0 / 9), QPointF(114.0 / 9, 130.0 / 9), QPointF(124.0 / 9, 106.0 / 9));
  painter.drawPath(mouth);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(QRectF(58.0 / 9, 7, 2, 2));
  painter.drawEllipse(QRectF(104.0 / 9, 7, 2, 2));
  painter.restore();
}

}  // namespace tolv::app
