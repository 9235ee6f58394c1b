#include "TolvType/Settings/Window/window_button.h"

#include <QPainter>
#include <QStyle>

namespace tolv::app {
namespace {

QStyle::StandardPixmap pixmapOf(WindowButtonType type) {
  switch (type) {
    case WindowButtonType::close:
      return QStyle::SP_TitleBarCloseButton;
    case WindowButtonType::miniaturize:
      return QStyle::SP_TitleBarMinButton;
    case WindowButtonType::zoom:
      return QStyle::SP_TitleBarMaxButton;
  }
  return QStyle::SP_TitleBarCloseButton;
}

}  // namespace

WindowButton::WindowButton(WindowButtonType type, QWidget* parent) : QAbstractButton(parent), type_(type) {
  setFocusPolicy(Qt::NoFocus);
  resize(sizeHint());
  connect(this, &QAbstractButton::clicked, this, [this] {
    QWidget* target = window();
    switch (type_) {
      case WindowButtonType::close:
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

void WindowButton::setTransparent(bool transparent) {
  transparent_ = transparent;
  update();
}

void WindowButton::paintEvent(QPaintEvent*) {
  if (transparent_) return;
  QPainter painter(this);
  const QIcon icon = style()->standardIcon(pixmapOf(type_), nullptr, this);
  icon.paint(&painter, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

}  // namespace tolv::app
