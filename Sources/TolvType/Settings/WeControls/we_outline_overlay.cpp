/*
 * Draws a thin rounded outline over its parent widget without taking mouse or focus. An event
 * filter on the parent keeps the outline at the parent's size and on top of later children, and
 * the ink is resolved anew at each paint.
 */
#include "TolvType/Settings/WeControls/we_outline_overlay.h"

#include <QEvent>
#include <QPainter>

#include "TolvType/Settings/WeControls/kit_colors.h"
#include "TolvType/Settings/WeControls/kit_painting.h"

namespace tolv::app {

WeOutlineOverlay::WeOutlineOverlay(QWidget* over, qreal radius, Ink ink)
    : QWidget(over), radius_(radius), ink_(ink) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(over->rect());
  over->installEventFilter(this);
}

void WeOutlineOverlay::setFrame(const QRect& frame) {
  // From here on a resize of the parent no longer changes the geometry; the given frame stays.
  followsParent_ = false;
  setGeometry(frame);
  raise();
}

bool WeOutlineOverlay::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Resize && followsParent_) setGeometry(parentWidget()->rect());
  // Stays above the content added after it.
  if (event->type() == QEvent::ChildAdded) raise();
  // False lets the parent still handle the event itself.
  return false;
}

void WeOutlineOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  strokeInside(painter, continuousRoundedRect(QRectF(rect()), radius_), resolved(kitPalette().*ink_, *this),
               1);
}

}  // namespace tolv::app
