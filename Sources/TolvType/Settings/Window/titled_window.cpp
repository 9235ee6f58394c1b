/*
 * Lays out a frameless window whose content fills it, with three buttons floating above. A resize,
 * new content and a change of reading direction all end in placeButtons(), which computes every
 * position from scratch. Presses that reach the window are handed to the window system as a move
 * or a resize, so no drag is tracked here.
 */
#include "TolvType/Settings/Window/titled_window.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QWindow>

namespace tolv::app {

TitledWindow::TitledWindow(WindowStyle style, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), resizable_(style.resizable) {
  // In the order of the enum's values, which also index buttons_. Zoom has no ability of its own
  // and follows `resizable`.
  const std::array<bool, 3> enabled = {style.closable, style.miniaturizable, style.resizable};
  for (int index = 0; index < 3; ++index) {
    auto* button = new WindowButton(static_cast<WindowButtonType>(index), this);
    button->setEnabled(enabled[index]);
    buttons_[index] = button;
  }
  placeButtons();
}

void TitledWindow::placeButtons() {
  // Outward from close: close, zoom, minimise.
  constexpr WindowButtonType kOutward[] = {WindowButtonType::close, WindowButtonType::zoom,
                                           WindowButtonType::miniaturize};
  // The content's reading direction: a right-to-left interface puts its
  // sidebar on the right and the buttons on the left.
  const Qt::LayoutDirection direction = content_ != nullptr ? content_->layoutDirection() : layoutDirection();
  int offset = kButtonMargin;
  for (const WindowButtonType type : kOutward) {
    WindowButton* button = buttons_[static_cast<int>(type)];
    // A deleted button reads as null through its QPointer and is skipped without using up space,
    // so the next one takes its place.
    if (button == nullptr) continue;
    // At width 800 with buttons 24 wide, close lands at 800 - 8 - 24 = 768, zoom at 738 and
    // minimise at 708; right to left they land at 8, 38 and 68.
    const int x = direction == Qt::RightToLeft ? offset : width() - offset - button->width();
    button->move(x, kButtonMargin);
    offset += button->width() + kButtonSpacing;
  }
}

void TitledWindow::setContent(QWidget* content) {
  delete content_;
  content_ = content;
  content_->setParent(this);
  content_->setGeometry(rect());
  // The content's direction can change while the window's own stays the same, so changeEvent()
  // alone would miss it.
  content_->installEventFilter(this);
  content_->show();
  placeButtons();
  // The buttons float above the content.
  for (const auto& button : buttons_) {
    if (button) button->raise();
  }
}

WindowButton* TitledWindow::standardWindowButton(WindowButtonType type) const {
  return buttons_[static_cast<int>(type)];
}

void TitledWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (content_ != nullptr) content_->setGeometry(rect());
  placeButtons();
}

void TitledWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) placeButtons();
}

bool TitledWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::LayoutDirectionChange) placeButtons();
  return QWidget::eventFilter(watched, event);
}

void TitledWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted() && willClose) willClose();
}

Qt::Edges TitledWindow::resizeEdgesAt(QPoint position) const {
  Qt::Edges edges;
  if (!resizable_ || isMaximized() || isFullScreen()) return edges;
  if (position.x() < kResizeMargin) edges |= Qt::LeftEdge;
  // At width 800 this covers x from 795 up. A press in a corner sets two edges and resizes both
  // ways.
  if (position.x() >= width() - kResizeMargin) edges |= Qt::RightEdge;
  if (position.y() < kResizeMargin) edges |= Qt::TopEdge;
  if (position.y() >= height() - kResizeMargin) edges |= Qt::BottomEdge;
  return edges;
}

void TitledWindow::mousePressEvent(QMouseEvent* event) {
  QWindow* handle = windowHandle();
  if (event->button() != Qt::LeftButton || handle == nullptr) {
    QWidget::mousePressEvent(event);
    return;
  }
  const QPoint position = event->position().toPoint();
  // Edges are tested before the strip: away from the sides, y 0 to 4 resizes and 5 to 27 moves.
  // Without resizing, the whole strip moves the window.
  if (const Qt::Edges edges = resizeEdgesAt(position); edges != Qt::Edges()) {
    handle->startSystemResize(edges);
  } else if (position.y() < kTitleBarHeight) {
    handle->startSystemMove();
  } else {
    QWidget::mousePressEvent(event);
  }
}

}  // namespace tolv::app
