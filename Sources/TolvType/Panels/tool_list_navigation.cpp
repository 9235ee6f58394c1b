/*
 * Holds the rows' texts and an optional highlighted index, and tells its listeners of changes
 * through two signals. Assignments from keys, from a view or from new rows all pass through
 * setSelectedIndex, which does no range check. Arrow keys go on through moveTo, which also raises
 * the revision.
 */
#include "TolvType/Panels/tool_list_navigation.h"

#include <algorithm>
#include <utility>

#include "Platform/InputMethod/input_method_event.h"
#include "TolvCore/Session/physical_key.h"

namespace tolv::app {

namespace PhysicalKey = core::PhysicalKey;
using platform::InputMethodEvent;

ToolListNavigation::ToolListNavigation(QObject* parent) : QObject(parent) {}

void ToolListNavigation::setSelectedIndex(std::optional<int> index) {
  selectedIndex_ = index;
  Q_EMIT selectedIndexChanged();
}

void ToolListNavigation::updateItems(std::vector<std::string> items, bool resetSelection) {
  items_ = std::move(items);
  const int count = static_cast<int>(items_.size());
  if (count == 0) return setSelectedIndex(std::nullopt);
  if (resetSelection || !selectedIndex_ || *selectedIndex_ >= count) return setSelectedIndex(0);
  // Assigned again though unchanged, so that the signal goes out for the new rows too.
  setSelectedIndex(selectedIndex_);
}

bool ToolListNavigation::handleKeyDown(std::uint16_t keyCode, std::uint32_t modifiers,
                                       const Confirm& onConfirm) {
  constexpr std::uint32_t kShortcutModifiers =
      InputMethodEvent::kControl | InputMethodEvent::kOption | InputMethodEvent::kCommand;
  if ((modifiers & kShortcutModifiers) != 0 || items_.empty()) return false;
  const int count = static_cast<int>(items_.size());
  switch (keyCode) {
    case PhysicalKey::returnKey:
    case PhysicalKey::keypadEnter: {
      // Without a highlight, Return confirms row 0.
      const int index = selectedIndex_.value_or(0);
      // A view may have assigned a row the list no longer has.
      if (index < 0 || index >= count) return false;
      setSelectedIndex(index);
      if (onConfirm) onConfirm(index, items_[static_cast<std::size_t>(index)]);
      return true;
    }
    case PhysicalKey::downArrow:
      // No highlight counts as -1, so Down lands on row 0; on the last of three rows, min(3, 2)
      // stays at 2.
      moveTo(std::min(selectedIndex_.value_or(-1) + 1, count - 1));
      return true;
    case PhysicalKey::upArrow:
      moveTo(std::max(selectedIndex_.value_or(0) - 1, 0));
      return true;
    default:
      return false;
  }
}

void ToolListNavigation::moveTo(int index) {
  // The index is set before the revision signal, so a listener that scrolls finds the new row.
  setSelectedIndex(index);
  // Counts moves, not places: a move at either end still asks the view to
  // bring the row into sight.
  ++keyboardRevision_;
  Q_EMIT keyboardRevisionChanged();
}

}  // namespace tolv::app
