#include "TolvType/Panels/emoji_grid_keyboard.h"

#include <algorithm>
#include <utility>

#include "Platform/InputMethod/input_method_event.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/ui_language.h"
#include "TolvCore/Session/physical_key.h"

namespace tolv::app {

namespace PhysicalKey = core::PhysicalKey;
using platform::InputMethodEvent;

EmojiGridKeyboard::EmojiGridKeyboard(QObject* parent) : QObject(parent) {}

void EmojiGridKeyboard::setSelection(int selection) {
  selection_ = selection;
  Q_EMIT selectionChanged();
}

void EmojiGridKeyboard::display(std::vector<std::string> items, int columns, bool remember) {
  items_ = std::move(items);
  columns_ = std::max(columns, 1);
  remember_ = remember;
  setSelection(0);
}

bool EmojiGridKeyboard::handleKeyDown(std::uint16_t keyCode, std::uint32_t modifiers, SearchField field,
                                      const Pick& onPick) {
  if (field == SearchField::composing) return false;
  constexpr std::uint32_t kUnusedModifiers =
      InputMethodEvent::kShift | InputMethodEvent::kOption | InputMethodEvent::kCommand;
  if (items_.empty() || (modifiers & kUnusedModifiers) != 0) return false;
  const bool control = (modifiers & InputMethodEvent::kControl) != 0;
  const int towardsRight = core::L10n::current().isRTL() ? -1 : 1;
  if (keyCode == PhysicalKey::leftArrow || keyCode == PhysicalKey::rightArrow) {
    if (!control && field == SearchField::focused) return false;
    return move(keyCode == PhysicalKey::rightArrow ? towardsRight : -towardsRight);
  }
  if (control) return false;
  switch (keyCode) {
    case PhysicalKey::downArrow:
      return move(columns_);
    case PhysicalKey::upArrow:
      return move(-columns_);
    case PhysicalKey::returnKey:
    case PhysicalKey::keypadEnter:
      // A view may have assigned a place the grid does not have.
      if (selection_ < 0 || selection_ >= static_cast<int>(items_.size())) return false;
      if (onPick) onPick(items_[static_cast<std::size_t>(selection_)], remember_);
      return true;
    default:
      return false;
  }
}

bool EmojiGridKeyboard::move(int step) {
  setSelection(std::clamp(selection_ + step, 0, static_cast<int>(items_.size()) - 1));
  return true;
}

}  // namespace tolv::app
