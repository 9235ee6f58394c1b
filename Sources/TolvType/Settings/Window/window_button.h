#pragma once

#include <QAbstractButton>

namespace tolv::app {

// The buttons at the top left of a titled window, numbered as the window
// system numbers them.
enum class WindowButtonType { close = 0, miniaturize = 1, zoom = 2 };

// One standard button of a `TitledWindow`. Clicking it closes, minimises or
// zooms its window; a transparent button keeps working but draws nothing, so
// that something laid over it can paint it.
class WindowButton final : public QAbstractButton {
 public:
  WindowButton(WindowButtonType type, QWidget* parent);

  WindowButtonType type() const { return type_; }
  bool isTransparent() const { return transparent_; }
  void setTransparent(bool transparent);

  QSize sizeHint() const override { return {kWidth, kHeight}; }

  static constexpr int kWidth = 14;
  static constexpr int kHeight = 16;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WindowButtonType type_;
  bool transparent_ = false;
};

}  // namespace tolv::app
