#include "TolvType/Kit/close_shortcut.h"

#include <QKeyEvent>

namespace tolv::app {
namespace {

// The X keyboard code of the key at the W position.
constexpr quint32 kWPositionScanCode = 25;

}  // namespace

bool isCloseShortcut(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress) return false;
  const auto held =
      event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (held != Qt::ControlModifier) return false;
  if (event.key() == Qt::Key_W) return true;
  // Another script's layout types no Latin letter there: the key's position
  // decides.
  const bool latinKey = event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z;
  return !latinKey && event.nativeScanCode() == kWPositionScanCode;
}

}  // namespace tolv::app
