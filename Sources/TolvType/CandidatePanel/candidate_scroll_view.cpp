/*
 * Routes wheel input by mode: an expanded list gets the normal scroll area behaviour, while a
 * collapsed one has each event converted to a plain sample for the pager, whose answer goes to
 * onPage. The constructor also strips the frame, focus and background, and fits a scroller that
 * overlays the content.
 */
#include "TolvType/CandidatePanel/candidate_scroll_view.h"

#include <QProxyStyle>
#include <QScrollBar>
#include <QWheelEvent>

#include "TolvType/Kit/we_text_scroller.h"

namespace tolv::app {
namespace {

// A wheel notch, in eighths of a degree.
constexpr double kNotch = 120;

}  // namespace

// Scrollers that lie over the content instead of taking room beside it.
class CandidateScrollView::OverlayScrollerStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    // A nonzero answer makes the scroll area lay its bars over the viewport; other hints go to the
    // base style.
    if (hint == SH_ScrollBar_Transient) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

namespace {

CollapsedWheelPager::Event pagerEvent(const QWheelEvent& event) {
  CollapsedWheelPager::Event sample;
  const bool precise = !event.pixelDelta().isNull();
  // Precise deltas stay in pixels, others become notches: an angle delta of -240 gives -2. The
  // precise flag tells the pager which unit it has.
  const QPointF delta = precise ? QPointF(event.pixelDelta()) : QPointF(event.angleDelta()) / kNotch;
  sample.dx = delta.x();
  sample.dy = delta.y();
  sample.precise = precise;
  sample.begins = event.phase() == Qt::ScrollBegin;
  sample.hasPhase = event.phase() != Qt::NoScrollPhase;
  sample.momentum = event.phase() == Qt::ScrollMomentum;
  // Qt's timestamp is in milliseconds, the sample's in seconds.
  sample.timestamp = static_cast<double>(event.timestamp()) / 1000;
  return sample;
}

}  // namespace

CandidateScrollView::CandidateScrollView(QWidget* parent) : QScrollArea(parent) {
  overlayStyle_ = new OverlayScrollerStyle;
  // setStyle() does not take ownership of a style, so the view has to own it.
  overlayStyle_->setParent(this);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAttribute(Qt::WA_TranslucentBackground);
  viewport()->setAutoFillBackground(false);
  installThinScroller();
}

void CandidateScrollView::installThinScroller() {
  if (dynamic_cast<WeTextScroller*>(verticalScrollBar()) == nullptr) {
    // The scroll area takes ownership of the new bar and deletes the one it replaces.
    setVerticalScrollBar(new WeTextScroller(Qt::Vertical));
  }
  // The scroll area asks the scroller's style whether it overlays.
  verticalScrollBar()->setStyle(overlayStyle_);
}

void CandidateScrollView::wheelEvent(QWheelEvent* event) {
  if (!collapsed) {
    QScrollArea::wheelEvent(event);
    return;
  }
  event->accept();
  const auto step = pager.handle(pagerEvent(*event), rtl);
  // This tests whether there is a step, not its direction: a step holding false still calls
  // onPage, for the previous page.
  if (step && onPage) onPage(*step);
}

}  // namespace tolv::app
