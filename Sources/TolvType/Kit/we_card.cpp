/*
 * Stacks added widgets in a vertical layout over a rounded background.
 */
#include "TolvType/Kit/we_card.h"

#include <QPainter>
#include <QVBoxLayout>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"

namespace tolv::app {

// The layout must exist before add(), which fetches it through layout(); rows appear from top to
// bottom in the order added, and become the card's children.
WeCard::WeCard(QWidget* parent) : QWidget(parent) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
}

void WeCard::add(QWidget* content) { layout()->addWidget(content); }

void WeCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(QRectF(rect()), 10), resolved(kitPalette().cardBG, *this));
}

}  // namespace tolv::app
