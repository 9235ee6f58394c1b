#pragma once

#include <QAbstractButton>

#include "TolvType/Kit/kit_symbols.h"

namespace tolv::app {

// The buttons in the top corner of a titled window, numbered as the window
// system numbers them.
enum class WindowButtonType { close = 0, miniaturize = 1, zoom = 2 };

// One standard button of a `TitledWindow`, drawn as this desktop draws
// window buttons: a kit symbol (a cross, a line, a square) in the secondary
// text colour on a round button that fills with the chip colour and darkens
// its symbol while the pointer is over it, faded while disabled. Clicking it
// closes, minimises or zooms its window.
class WindowButton final : public QAbstractButton {
 public:
  WindowButton(WindowButtonType type, QWidget* parent);

  WindowButtonType type() const { return type_; }
  KitSymbol symbol() const;
  bool isHovered() const { return hovered_; }

  QSize sizeHint() const override { return {kSide, kSide}; }

  static constexpr int kSide = 24;
  static constexpr qreal kSymbolSide = 10;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  WindowButtonType type_;
  bool hovered_ = false;
};

}  // namespace tolv::app
