#include "TolvType/Kit/we_hover_tip.h"

#include <chrono>

#include <QPointer>
#include <QWidget>

#include "TolvType/Kit/kit_queue.h"
#include "TolvType/Kit/we_tip_presenter.h"

namespace tolv::app {
namespace {

// The last request; main thread only.
struct Waiting {
  QPointer<QWidget> anchor;
  std::optional<QRectF> rect;
  QString text;
  std::optional<platform::Scheduler::TaskId> work;
};

Waiting& waiting() {
  static Waiting state;
  return state;
}

}  // namespace

void WeHoverTip::show(const QString& text, QWidget* anchor, const std::optional<QRectF>& rect) {
  auto& w = waiting();
  auto& presenter = WeTipPresenter::shared();
  if (anchor != nullptr && w.anchor == anchor && w.rect == rect && w.text == text) {
    if (w.work) return;
    if (presenter.isShowing(anchor)) return;
  }
  presenter.hide();
  w.rect = rect;
  w.text = text;
  if (w.work) kitQueue().cancel(*w.work);
  w.anchor = anchor;
  // The id is known only after posting; the task finds it in `waiting()`.
  w.work = kitQueue().postAfter(std::chrono::milliseconds(kDelayMilliseconds),
                                [weakAnchor = QPointer(anchor), text, rect] {
                                  // A request whose window is gone or hidden keeps waiting for a
                                  // new request instead of showing.
                                  if (tipWindowOf(weakAnchor) == nullptr) return;
                                  waiting().work.reset();
                                  WeTipPresenter::shared().show(text, weakAnchor, rect);
                                });
}

void WeHoverTip::hide(const QWidget* anchor) {
  if (anchor == nullptr) return;
  auto& w = waiting();
  if (w.anchor == anchor) {
    if (w.work) kitQueue().cancel(*w.work);
    w.work.reset();
    w.anchor = nullptr;
  }
  WeTipPresenter::shared().hide(anchor);
}

bool WeHoverTip::isWaiting() { return waiting().work.has_value(); }

}  // namespace tolv::app
