#pragma once

#include <optional>

#include "TolvType/Hotkeys/desktop_key_combo.h"

class QKeyEvent;

namespace tolv::app {

// A key press of a window as the shortcut rules see it: the macOS virtual
// key code of the US key that carries the pressed character (a shifted
// symbol counts as its key: "!" is the 1 key), with Meta as Command and Alt
// as Option. None for a key that has no such code (a modifier alone, a
// keypad key, a media key).
std::optional<DesktopKeyCombo::Event> desktopKeyEvent(const QKeyEvent& event);

}  // namespace tolv::app
