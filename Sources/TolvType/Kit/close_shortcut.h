#pragma once

class QKeyEvent;

namespace tolv::app {

// What closes a tool window or a question from the keyboard besides Escape:
// the primary shortcut modifier alone with the key that types "w", or, while
// a layout of another script is active, with the key at the W position.
bool isCloseShortcut(const QKeyEvent& event);

}  // namespace tolv::app
