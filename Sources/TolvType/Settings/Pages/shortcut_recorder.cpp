/*
 * Records a key combination by filtering the application's events between start() and stop().
 * eventFilter() picks out the key presses of the recorded window, and handleKeyDown() checks each
 * one and either refuses it or saves it and stops. A set target_ is what marks a recording as
 * running. stop() undoes what start() did, so each way out of a recording goes through it.
 */
#include "TolvType/Settings/Pages/shortcut_recorder.h"

#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "TolvCore/Session/physical_key.h"
#include "TolvType/Hotkeys/desktop_key_event.h"
#include "TolvType/Hotkeys/global_hotkeys.h"
#include "TolvType/Hotkeys/hotkey_registry.h"

namespace tolv::app {

ShortcutRecorder::ShortcutRecorder(HotkeyRegistry* registry, GlobalHotkeys* installed, QObject* parent)
    : QObject(parent), registry_(registry), installed_(installed) {}

ShortcutRecorder::~ShortcutRecorder() { stop(); }

void ShortcutRecorder::start(DesktopShortcut shortcut, core::ImeSettings& settings, QWidget* window) {
  // Ending the earlier recording first also puts its hot keys back, so the test below sees them
  // installed again.
  stop();
  if (!window) return;
  if (installed_ && installed_->hasHandler()) {
    installed_->uninstall();
    restoreRegistrations_ = true;
  }
  target_ = shortcut;
  settings_ = &settings;
  window_ = window;
  // Every key of the application passes here first, as a local monitor sees
  // it; the window's deactivation ends the recording.
  qApp->installEventFilter(this);
  Q_EMIT changed();
}

void ShortcutRecorder::stop() {
  // The application object may already be gone when a recorder is destroyed late.
  if (qApp) qApp->removeEventFilter(this);
  window_ = nullptr;
  settings_ = nullptr;
  // Hot keys are put back only if start() took them off, and the flag is cleared first so that
  // this happens once.
  if (restoreRegistrations_) {
    restoreRegistrations_ = false;
    if (installed_) installed_->install();
  }
  // An idle recorder stops without a signal.
  if (!target_ && !issue_) return;
  target_.reset();
  issue_.reset();
  Q_EMIT changed();
}

bool ShortcutRecorder::handleKeyDown(const DesktopKeyCombo::Event& event, bool isRepeat) {
  if (!target_) return false;
  if (event.keyCode == core::PhysicalKey::escape) {
    stop();
    return true;
  }
  // A held key is used up without being judged again.
  if (isRepeat) return true;
  const auto combo = DesktopKeyCombo::fromEvent(event);
  if (!combo) {
    refuse("hotkey.invalid");
  } else if (conflict(*target_, *combo, *settings_)) {
    refuse("hotkey.conflict");
  } else if (!systemAllows(*combo) || !probe(*combo)) {
    refuse("hotkey.reserved");
  } else {
    // Saving comes first, because stop() clears both the target and the settings pointer.
    save(*target_, *combo, *settings_);
    stop();
  }
  return true;
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
  if (!target_ || !window_) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  const bool inWindow = widget && widget->window() == window_;
  if (event->type() == QEvent::WindowDeactivate && watched == window_) {
    stop();
    return false;
  }
  // Qt offers a press to the native window object before the widget; that object is not a QWidget,
  // so the press is counted once.
  if (!inWindow || !window_->isActiveWindow()) return false;
  if (event->type() == QEvent::ShortcutOverride) {
    // The press must reach the recorder, not a shortcut of the window.
    event->accept();
    return true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  const auto& press = static_cast<const QKeyEvent&>(*event);
  // A key without a virtual key code still counts as a refused press; a
  // modifier pressed alone is the start of a combination, not one.
  if (const auto key = desktopKeyEvent(press)) return handleKeyDown(*key, press.isAutoRepeat());
  switch (press.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
      return true;
    default:
      if (!press.isAutoRepeat()) refuse("hotkey.invalid");
      return true;
  }
}

void ShortcutRecorder::refuse(std::string reason) {
  issue_ = std::move(reason);
  Q_EMIT changed();
}

bool ShortcutRecorder::systemAllows(DesktopKeyCombo combo) const {
  return !registry_ || GlobalHotkeys::systemAllows(combo, registry_->systemHotkeys());
}

bool ShortcutRecorder::probe(DesktopKeyCombo combo) const {
  if (!registry_) return true;
  // A result of 0 means the desktop accepted the combination. It is released at once, since the
  // probe just asks.
  if (registry_->registerHotkey(kProbeId, combo) != 0) return false;
  registry_->unregisterHotkey(kProbeId);
  return true;
}

}  // namespace tolv::app
