/*
 * Paints one symbol in the middle of the widget, looking its colour up through a pointer to a
 * palette member, so a new ink needs only a repaint.
 */
#include "TolvType/Kit/we_symbol.h"

#include <cmath>

#include <QPainter>

#include "TolvType/Kit/kit_colors.h"

namespace tolv::app {

WeSymbol::WeSymbol(KitSymbol symbol, qreal size, Ink ink, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size), ink_(ink) {
  installKitAccessibility();
  // The width stays at the hint while a layout may stretch the height; painting centres the symbol
  // in whatever it gets.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void WeSymbol::setInk(Ink ink) {
  ink_ = ink;
  update();
}

QColor WeSymbol::inkColor() const { return resolved(kitPalette().*ink_, *this); }

QSize WeSymbol::sizeHint() const {
  const int side = static_cast<int>(std::ceil(size_));
  return {side, side};
}

void WeSymbol::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPointF centre = QRectF(rect()).center();
  paintKitSymbol(painter, symbol_, QRectF(centre.x() - size_ / 2, centre.y() - size_ / 2, size_, size_),
                 inkColor());
}

}  // namespace tolv::app
