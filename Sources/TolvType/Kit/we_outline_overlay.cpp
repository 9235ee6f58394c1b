/*
 * Lays a child widget over a panel and strokes a rounded line just inside its edge. It filters the
 * panel's events to follow its size and to rise above children added later.
 */
#include "TolvType/Kit/we_outline_overlay.h"

#include <QEvent>
#include <QPainter>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"

namespace tolv::app {

WeOutlineOverlay::WeOutlineOverlay(QWidget* over, qreal radius, Ink ink, QMargins inset)
    : QWidget(over), radius_(radius), ink_(ink), inset_(inset) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(over->rect().marginsRemoved(inset_));
  // A parent's resize sends no event to its children, so the overlay has to watch the parent's own
  // events.
  over->installEventFilter(this);
}

bool WeOutlineOverlay::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect().marginsRemoved(inset_));
  // Stays above the content added after it.
  if (event->type() == QEvent::ChildAdded) raise();
  // The panel still handles every event itself.
  return false;
}

void WeOutlineOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  strokeInside(painter, continuousRoundedRect(QRectF(rect()), radius_), resolved(kitPalette().*ink_, *this),
               1);
}

}  // namespace tolv::app
