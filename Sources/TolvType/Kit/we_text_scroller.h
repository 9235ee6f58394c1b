#pragma once

#include <optional>

#include <QScrollBar>

#include "TolvType/Kit/scroller_geometry.h"

namespace tolv::app {

// The kit's thin overlay scroller: a rounded knob in the secondary text
// colour over a faint rounded slot, drawn only while there is something to
// scroll; no arrows. Dragging the knob scrolls; a click in the slot pages
// toward the click.
class WeTextScroller final : public QScrollBar {
 public:
  explicit WeTextScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  ScrollerState scrollerState() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  qreal along(const QPointF& point) const;

  // Where along the knob the pointer grabbed it, while dragging.
  std::optional<qreal> grab_;
};

}  // namespace tolv::app
