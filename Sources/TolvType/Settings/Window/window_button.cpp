/*
 * Turns clicks into actions on the window that holds the button, and draws its symbol in palette
 * colours. Hover events set a flag and ask for a repaint, which combines it with the enabled
 * state.
 */
#include "TolvType/Settings/Window/window_button.h"

#include <QEvent>
#include <QPainter>

#include "TolvType/Kit/kit_colors.h"

namespace tolv::app {

WindowButton::WindowButton(WindowButtonType type, QWidget* parent) : QAbstractButton(parent), type_(type) {
  setFocusPolicy(Qt::NoFocus);
  // Makes Qt send the HoverEnter and HoverLeave events that event() relies on.
  setAttribute(Qt::WA_Hover);
  resize(sizeHint());
  connect(this, &QAbstractButton::clicked, this, [this] {
    // Looked up at each click, so the button acts on the window it is in at that time.
    QWidget* target = window();
    switch (type_) {
      case WindowButtonType::close:
        // Runs the window's closeEvent(), as other ways of closing do.
        target->close();
        break;
      case WindowButtonType::miniaturize:
        target->showMinimized();
        break;
      case WindowButtonType::zoom:
        if (target->isMaximized()) {
          target->showNormal();
        } else {
          target->showMaximized();
        }
        break;
    }
  });
}

KitSymbol WindowButton::symbol() const {
  switch (type_) {
    case WindowButtonType::close:
      return "xmark";
    case WindowButtonType::miniaturize:
      return "minus";
    case WindowButtonType::zoom:
      return "square";
  }
  return "xmark";
}

bool WindowButton::event(QEvent* event) {
  if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
    hovered_ = event->type() == QEvent::HoverEnter;
    update();
  }
  return QAbstractButton::event(event);
}

void WindowButton::paintEvent(QPaintEvent*) {
  const auto palette = kitPalette();
  const bool lit = hovered_ && isEnabled();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Fades only the symbol, since a disabled button is never lit and gets no chip.
  if (!isEnabled()) painter.setOpacity(0.4);
  if (lit) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolved(palette.chipBG, *this));
    painter.drawEllipse(QRectF(rect()));
  }
  QRectF box(0, 0, kSymbolSide, kSymbolSide);
  // In a 24 by 24 button the symbol's box runs from 7 to 17 both ways.
  box.moveCenter(QRectF(rect()).center());
  paintKitSymbol(painter, symbol(), box, resolved(lit ? palette.textPrimary : palette.textSecondary, *this));
}

}  // namespace tolv::app
