// The mouse on the candidate view: hover marks and tips, a click that picks
// the candidate it was pressed and released on or toggles the expanded grid,
// and a right click that offers to stop suggesting a learned candidate. Every
// test is against the boxes of the last paint, so a click acts on what the
// user last saw.
#include <algorithm>
#include <utility>

#include <QMouseEvent>
#include <QPointer>

#include "TolvCore/Base/l10n.h"
#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/CandidatePanel/candidate_menu_presenter.h"
#include "TolvType/Kit/we_hover_tip.h"

namespace tolv::app {

QPointF CandidateContentView::viewPoint(QPointF widgetPoint) const {
  return {widgetPoint.x(), height() - widgetPoint.y()};
}

bool CandidateContentView::interactionAllowed() const {
  const bool visible =
      state_.interactionVisibilityOverride.value_or(window() != nullptr && window()->isVisible());
  return visible && (!state_.canInteract || state_.canInteract());
}

std::optional<int> CandidateContentView::hitIndex(QPointF point) const {
  const auto& boxes = state_.hitBoxes;
  const auto hit =
      std::ranges::find_if(boxes, [&](const QRectF& box) { return CandidateCanvas::contains(box, point); });
  if (hit == boxes.end()) return std::nullopt;
  return static_cast<int>(hit - boxes.begin());
}

void CandidateContentView::setHover(std::optional<QPointF> point) {
  std::optional<int> index;
  bool overButton = false;
  if (!point || (state_.canInteract && !state_.canInteract())) {
    WeHoverTip::hide(this);
  } else {
    index = hitIndex(*point);
    overButton = state_.expandHitBox && CandidateCanvas::contains(*state_.expandHitBox, *point);
    if (const auto tip = toolTipText(*point)) {
      std::optional<QRectF> rect;
      if (overButton) {
        rect = state_.expandHitBox;
      } else if (index) {
        rect = state_.hitBoxes[static_cast<std::size_t>(*index)];
      }
      // Tips are placed in the widget's own coordinates, y down.
      if (rect) rect = CandidateCanvas::flipped(*rect, height());
      WeHoverTip::show(*tip, this, rect);
    } else {
      WeHoverTip::hide(this);
    }
  }
  if (index == state_.hoverIndex && overButton == state_.hoverExpand) return;
  state_.hoverIndex = index;
  state_.hoverExpand = overButton;
  update();
}

void CandidateContentView::enterEvent(QEnterEvent* event) { setHover(viewPoint(event->position())); }

void CandidateContentView::leaveEvent(QEvent*) { setHover(std::nullopt); }

void CandidateContentView::mouseMoveEvent(QMouseEvent* event) {
  setHover(viewPoint(event->position()));
  // A drag never moves or cancels a press; the release decides.
  if (event->buttons() & Qt::LeftButton) update();
}

void CandidateContentView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    press(viewPoint(event->position()));
  } else if (event->button() == Qt::RightButton) {
    openMenu(event->position());
  }
  event->accept();
}

void CandidateContentView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) release(viewPoint(event->position()));
  event->accept();
}

void CandidateContentView::press(QPointF point) {
  WeHoverTip::hide(this);
  state_.pressedExpand = false;
  state_.pressedCandidate.reset();
  if (!interactionAllowed()) return;
  if (state_.expandHitBox && CandidateCanvas::contains(*state_.expandHitBox, point)) {
    state_.pressedExpand = true;
    update();
    return;
  }
  const auto index = hitIndex(point);
  if (!index || !state_.onSelect) return;
  state_.pressedCandidate = PressedCandidate{*index, state_.onSelect};
  update();
}

void CandidateContentView::release(QPointF point) {
  if (state_.pressedExpand) {
    state_.pressedExpand = false;
    update();
    if (interactionAllowed() && state_.expandHitBox &&
        CandidateCanvas::contains(*state_.expandHitBox, point) && state_.onExpand) {
      state_.onExpand();
    }
    return;
  }
  if (!state_.pressedCandidate) return;
  // The press ends before the pick runs: picking loads a new list.
  const PressedCandidate pressed = *std::exchange(state_.pressedCandidate, std::nullopt);
  update();
  if (interactionAllowed() && hitIndex(point) == pressed.index) pressed.select(pressed.index);
}

void CandidateContentView::openMenu(QPointF widgetPoint) {
  if (!interactionAllowed()) return;
  const auto index = hitIndex(viewPoint(widgetPoint));
  const core::Candidate* candidate = index ? this->candidate(*index) : nullptr;
  if (candidate == nullptr) return;
  // Only what the user model learned can be unlearned.
  const auto kind = candidate->origin.kind();
  if (kind != core::CandidateOrigin::Kind::engine && kind != core::CandidateOrigin::Kind::emoji) return;
  CandidateMenuPresenter* presenter = CandidateMenuPresenter::current();
  if (presenter == nullptr) return;
  const QString title = QString::fromStdString(core::L10n::t("candidate.unlearn.item", candidate->word));
  presenter->present(title, WeAnchorHandle{this, QRectF(widgetPoint, QSizeF(0, 0))},
                     [view = QPointer(this), unlearn = state_.onUnlearn, at = *index] {
                       if (view && view->interactionAllowed() && unlearn) unlearn(at);
                     });
}

}  // namespace tolv::app
