/*
 * Decides what a key or the pointer does to the list and leaves acting on it to the caller, who
 * reads the returned outcome. Hovering and arrow keys write the same highlight, while the revision
 * counter rises for arrow keys alone, so an observer can tell the two apart. `closed_` only ever
 * goes from false to true, and from then on `hover` and `keyDown` change nothing.
 */
#include "TolvType/Kit/Dropdown/we_dropdown_session.h"

#include <algorithm>

namespace tolv::app {

WeDropdownSession::WeDropdownSession(int itemCount, std::optional<int> selectedIndex)
    : itemCount_(std::max(0, itemCount)) {
  if (selectedIndex && *selectedIndex >= 0 && *selectedIndex < itemCount_) selectedIndex_ = selectedIndex;
  if (selectedIndex_)
    highlighted_.set(selectedIndex_);
  else if (itemCount_ > 0)
    highlighted_.set(0);
}

void WeDropdownSession::hover(int index) {
  if (closed_ || index < 0 || index >= itemCount_) return;
  highlighted_.set(index);
}

void WeDropdownSession::move(int step) {
  const auto current = highlighted_.value();
  // There is no highlight only when the list is empty; returning here also keeps `clamp` from
  // getting an upper bound of -1, below its lower one.
  if (!current) return;
  // With three entries and the last highlighted, Down gives clamp(3, 0, 2) = 2: no wrapping round.
  highlighted_.set(std::clamp(*current + step, 0, itemCount_ - 1));
  // Counted also when the clamp kept the highlight where it was.
  revision_.set(revision_.value() + 1);
}

WeDropdownSession::Outcome WeDropdownSession::keyDown(int key, Qt::KeyboardModifiers modifiers) {
  // Shift and the keypad modifier are left out of the mask, or Shift+Tab and keypad Enter would be
  // ignored.
  if (closed_ || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return Outcome::ignored();
  switch (key) {
    case Qt::Key_Up:
      move(-1);
      return Outcome::handled();
    case Qt::Key_Down:
      move(1);
      return Outcome::handled();
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
      const auto highlighted = highlighted_.value();
      // With nothing to pick the key is still consumed, and the list stays open.
      if (!highlighted || *highlighted >= itemCount_) return Outcome::handled();
      closed_ = true;
      return Outcome::close(highlighted, false);
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      closed_ = true;
      return Outcome::close(std::nullopt, true);
    case Qt::Key_Escape:
      closed_ = true;
      return Outcome::close(std::nullopt, false);
    default:
      return Outcome::ignored();
  }
}

void WeDropdownSession::observeHighlight(QObject* context, std::function<void()> onChange) {
  highlighted_.observe(context, std::move(onChange));
}

void WeDropdownSession::observeNavigation(QObject* context, std::function<void()> onNavigate) {
  revision_.observe(context, std::move(onNavigate));
}

}  // namespace tolv::app
