#pragma once

#include <functional>

#include <QScrollArea>

#include "TolvType/CandidatePanel/collapsed_wheel_pager.h"

namespace tolv::app {

// The candidate panel's scroll view: it scrolls the expanded grid, with the
// kit's thin scroller laid over the content, and while the list is collapsed
// it never scrolls but turns wheel and trackpad gestures into page steps.
class CandidateScrollView final : public QScrollArea {
 public:
  explicit CandidateScrollView(QWidget* parent = nullptr);

  bool collapsed = true;
  // Right-to-left lists page forward with a rightward swipe.
  bool rtl = false;
  CollapsedWheelPager pager;
  // Called with true for the next page, false for the previous one.
  std::function<void(bool)> onPage;

  // Puts the kit's thin scroller in place unless it is there already.
  void installThinScroller();

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  class OverlayScrollerStyle;
  OverlayScrollerStyle* overlayStyle_ = nullptr;  // a child of this view
};

}  // namespace tolv::app
