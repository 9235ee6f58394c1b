#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>

#include "TolvType/Hotkeys/desktop_key_combo.h"
#include "TolvType/Hotkeys/desktop_shortcut.h"

class QWidget;

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

class GlobalHotkeys;
class HotkeyRegistry;

// Takes a new key combination for one desktop shortcut from the keys pressed
// in a window. A combination is refused, and recording goes on, when it
// holds none of Control, Option and Command or a key without a label
// ("hotkey.invalid"), when another action has it ("hotkey.conflict"), or
// when the desktop keeps it or will not let it be registered
// ("hotkey.reserved"); a taken one is saved for the action and ends the
// recording. Escape ends it without saving, as do the window losing the
// keyboard and `stop()`. While recording, the process's installed global hot
// keys are taken off the system, so that they neither fire nor make the
// probe fail, and put back afterwards. At most one action at a time. Main
// thread only; `changed` follows every change of `target` or `issue`.
class ShortcutRecorder final : public QObject {
  Q_OBJECT

 public:
  // The id of the probe registration, "TvPR" in four bytes.
  static constexpr std::uint32_t kProbeId = 0x54765052;

  // `registry` answers the desktop's own shortcuts and the probe; without one
  // (no display) nothing is checked against the desktop. `installed` is the
  // process's global hot keys, none in the settings application run alone.
  // Both must outlive the recorder.
  ShortcutRecorder(HotkeyRegistry* registry, GlobalHotkeys* installed, QObject* parent = nullptr);
  ~ShortcutRecorder() override;

  // Ends any recording, then records for `shortcut` the keys pressed in
  // `window` while it has the keyboard; nothing happens without a window.
  // `settings` must outlive the recording.
  void start(DesktopShortcut shortcut, core::ImeSettings& settings, QWidget* window);
  // Harmless while idle.
  void stop();

  const std::optional<DesktopShortcut>& target() const { return target_; }
  // The localisation key of why the last combination was refused.
  const std::optional<std::string>& issue() const { return issue_; }

  // One key-down of the recording window, `keyCode` being a virtual key code;
  // true when the recorder used it up (every key-down while recording).
  bool handleKeyDown(const DesktopKeyCombo::Event& event, bool isRepeat);

 Q_SIGNALS:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refuse(std::string reason);
  bool systemAllows(DesktopKeyCombo combo) const;
  bool probe(DesktopKeyCombo combo) const;

  HotkeyRegistry* registry_;
  GlobalHotkeys* installed_;
  std::optional<DesktopShortcut> target_;
  std::optional<std::string> issue_;
  core::ImeSettings* settings_ = nullptr;
  QPointer<QWidget> window_;
  bool restoreRegistrations_ = false;
};

}  // namespace tolv::app
