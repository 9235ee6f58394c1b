/*
 * Draws a check box whose state lives in the caller's binding, not in the button's own checked
 * flag. A click or an accessibility action writes the opposite value through the binding, and an
 * observed write comes back as a repaint that reads the value again.
 */
#include "TolvType/Kit/we_check_box.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_painting.h"

namespace tolv::app {
namespace {

constexpr qreal kBox = 18;
constexpr qreal kSpacing = 8;

QFont labelFont() { return kitSystemFont(13); }

}  // namespace

WeCheckBox::WeCheckBox(QString label, WeBinding<bool> isOn, bool showsLabel, QWidget* parent)
    : QAbstractButton(parent), label_(std::move(label)), isOn_(std::move(isOn)), showsLabel_(showsLabel) {
  installKitAccessibility();
  setFocusPolicy(Qt::TabFocus);
  setFont(labelFont());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The accessibility action calls flip() directly, so clicked is not emitted for it.
  connect(this, &QAbstractButton::clicked, this, [this] { flip(); });
  // The box is the observer's context, so with a WeState binding the callbacks end when the box is
  // destroyed.
  isOn_.observe(this, [this] { update(); });
}

QSize WeCheckBox::sizeHint() const {
  if (!showsLabel_) return QSize(kBox, kBox);
  const QFontMetricsF metrics(font());
  // A label 50.3 wide makes 76.3, rounded up to 77 so its end is not cut off.
  const qreal width = kBox + kSpacing + metrics.horizontalAdvance(label_);
  return QSize(static_cast<int>(std::ceil(width)),
               static_cast<int>(std::ceil(std::max(kBox, metrics.height()))));
}

// Reads the value at the moment of the click, so a change made elsewhere since the last paint is
// respected.
void WeCheckBox::flip() { isOn_.set(!isOn_.get()); }

bool WeCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void WeCheckBox::paintEvent(QPaintEvent*) {
  const auto shell = kitPalette();
  const bool on = isOn();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Right to left, a 77-wide control puts the box at x = 59, leaving 0…51 for the label after the
  // gap.
  const QRectF box(rtl ? width() - kBox : 0, (height() - kBox) / 2, kBox, kBox);
  const QPainterPath shape = continuousRoundedRect(box, 5);
  painter.fillPath(shape, resolved(on ? shell.accent : shell.chipBG, *this));
  if (on) {
    // The check mark at about a 10-point bold symbol's size.
    QPainterPath tick;
    tick.moveTo(box.left() + 5, box.center().y() + 0.2);
    tick.lineTo(box.left() + 8, box.center().y() + 3.2);
    tick.lineTo(box.left() + 13.2, box.center().y() - 3.4);
    painter.setPen(QPen(resolved(shell.accentFg, *this), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
  } else {
    painter.setPen(QPen(resolved(shell.buttonBorder, *this), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
  }
  if (showsLabel_) {
    painter.setPen(resolved(shell.textPrimary, *this));
    const QRectF text = rtl ? QRectF(0, 0, width() - kBox - kSpacing, height())
                            : QRectF(kBox + kSpacing, 0, width() - kBox - kSpacing, height());
    painter.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), label_);
  }
}

}  // namespace tolv::app
