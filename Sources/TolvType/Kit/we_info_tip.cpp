/*
 * Draws a small circled "i" and decides when its tip is up. Pointer entry posts a delayed task on
 * the kit queue, keyboard focus shows the tip at once and a click toggles it; these routes meet in
 * the shared presenter, with this button as the anchor. Hover and focus hold the tip together:
 * losing one of them hides it only if the other is gone too.
 */
#include "TolvType/Kit/we_info_tip.h"

#include <chrono>

#include <QPainter>
#include <QPointer>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_queue.h"
#include "TolvType/Kit/we_hover_tip.h"
#include "TolvType/Kit/we_tip_presenter.h"

namespace tolv::app {

WeInfoTip::WeInfoTip(QString text, qreal size, QWidget* parent)
    : QAbstractButton(parent), text_(std::move(text)), size_(size) {
  installKitAccessibility();
  // Reached with Tab; a click must not focus it, or focusing would show the
  // tip that the same click then toggles off.
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(16, 16);
  setCursor(Qt::ArrowCursor);
  connect(this, &QAbstractButton::clicked, this, [this] { toggleTip(); });
}

// Neither the waiting task nor a shown tip may outlast the button that anchors them.
WeInfoTip::~WeInfoTip() {
  cancelPending();
  WeTipPresenter::shared().hide(this);
}

QSize WeInfoTip::sizeHint() const { return {16, 16}; }

void WeInfoTip::paintEvent(QPaintEvent*) {
  const auto shell = kitPalette();
  const QColor ink = resolved(hovering_ || hasFocus() ? shell.textPrimary : shell.textSecondary, *this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The symbol fills about the height of a capital at `size` points.
  const qreal diameter = std::min<qreal>(size_ * 1.08, 16) - 1;
  // Centred in the 16-point frame: at size 12 the diameter is 12.96 - 1 = 11.96, so the circle
  // runs from 2.02 to 13.98.
  const QRectF circle(8 - diameter / 2, 8 - diameter / 2, diameter, diameter);
  painter.setPen(QPen(ink, std::max<qreal>(1, diameter / 13)));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(circle);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  const qreal dot = diameter / 9;
  painter.drawEllipse(QPointF(8, circle.top() + diameter * 0.29), dot, dot);
  const qreal stem = diameter / 8;
  painter.drawRoundedRect(QRectF(8 - stem / 2, circle.top() + diameter * 0.42, stem, diameter * 0.36),
                          stem / 2, stem / 2);
}

void WeInfoTip::cancelPending() {
  if (pending_) kitQueue().cancel(*pending_);
  pending_.reset();
}

void WeInfoTip::showTip() { WeTipPresenter::shared().show(text_, this, std::nullopt); }

void WeInfoTip::hideTip() { WeTipPresenter::shared().hide(this); }

void WeInfoTip::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  cancelPending();
  // The task holds the button through a QPointer, so it does nothing if the button is destroyed
  // during the wait.
  pending_ = kitQueue().postAfter(std::chrono::milliseconds(WeHoverTip::kDelayMilliseconds),
                                  [button = QPointer(this)] {
                                    if (!button) return;
                                    // The task is already running, so its id is dropped and a
                                    // later cancelPending has nothing stale to cancel.
                                    button->pending_.reset();
                                    button->showTip();
                                  });
  update();
  QAbstractButton::enterEvent(event);
}

void WeInfoTip::leaveEvent(QEvent* event) {
  hovering_ = false;
  cancelPending();
  if (!hasFocus()) hideTip();
  update();
  QAbstractButton::leaveEvent(event);
}

void WeInfoTip::focusInEvent(QFocusEvent* event) {
  showTip();
  QAbstractButton::focusInEvent(event);
}

void WeInfoTip::focusOutEvent(QFocusEvent* event) {
  if (!hovering_) hideTip();
  QAbstractButton::focusOutEvent(event);
}

void WeInfoTip::hideEvent(QHideEvent* event) {
  cancelPending();
  hideTip();
  QAbstractButton::hideEvent(event);
}

// Cancelling first stops the hover task from undoing a click: after one click opens the tip at 100
// ms and another closes it at 200 ms, the tip would otherwise come back at 400 ms.
void WeInfoTip::toggleTip() {
  cancelPending();
  if (WeTipPresenter::shared().isShowing(this))
    hideTip();
  else
    showTip();
}

}  // namespace tolv::app
