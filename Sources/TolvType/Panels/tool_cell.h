#pragma once

#include <functional>

#include <QAbstractButton>
#include <QFont>
#include <QSizeF>

#include "TolvCore/Layout/shaped_line.h"

namespace tolv::app {

// A small text button for the cells of a tool panel's grid: the text
// centred in its font, at least 30 by 30, on a chip-coloured rounded
// rectangle while the pointer is over it. The text is laid out as the glyph
// filter lays it out, so an emoji sequence it let through shows as the one
// glyph it found. The text is also what assistive technologies read.
class ToolCell final : public QAbstractButton {
 public:
  ToolCell(const QString& text, const QFont& font, std::function<void()> action, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  bool isHovering() const { return hovering_; }
  // The width of the laid-out text and the height of its font's line.
  QSizeF textSize() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  core::ShapedLine line_;
  bool hovering_ = false;
};

}  // namespace tolv::app
