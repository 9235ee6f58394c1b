#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "TolvType/Hotkeys/desktop_key_combo.h"

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

// The desktop shortcut actions: ten system-wide hot keys and the input-mode
// toggle. The raw value is the action's id, also its hot-key id and the key
// of its entries in the settings list "hotkey_combinations"; there is no 6.
//
// That list holds entries "<id>:<modifiers>:<key code>" (unsigned decimals;
// the first entry of an id alone counts) and markers "disabled:<id>". Every
// write replaces the whole list through the settings store, which notifies.
enum class DesktopShortcut : std::uint32_t {
  clipboard = 1,
  voice = 2,
  emoji = 3,
  ocr = 4,
  ai = 5,
  traditional = 7,
  fullwidth = 8,
  punctuation = 9,
  translate = 10,
  phrases = 11,
  inputMode = 12,
};

inline constexpr std::array<DesktopShortcut, 11> kAllDesktopShortcuts{
    DesktopShortcut::clipboard, DesktopShortcut::voice,       DesktopShortcut::emoji,
    DesktopShortcut::ocr,       DesktopShortcut::ai,          DesktopShortcut::traditional,
    DesktopShortcut::fullwidth, DesktopShortcut::punctuation, DesktopShortcut::translate,
    DesktopShortcut::phrases,   DesktopShortcut::inputMode,
};

// Control+period, which toggles Chinese punctuation while its setting is on.
inline constexpr DesktopKeyCombo kControlPeriod{47, DesktopKeyCombo::kControl};

constexpr std::uint32_t rawValue(DesktopShortcut shortcut) { return static_cast<std::uint32_t>(shortcut); }
// The action of an id: 1 to 5 and 7 to 12.
std::optional<DesktopShortcut> desktopShortcut(std::uint32_t id);

// The localisation key of the action's title.
std::string_view titleKey(DesktopShortcut shortcut);

// The action's combination: its first stored entry when that is valid (three
// pieces, modifiers within the mask holding Super, Alt or Ctrl, a labelled key), else
// its default. Never absent; the enabled state does not change it.
DesktopKeyCombo combo(DesktopShortcut shortcut, const core::ImeSettings& settings);
// Stores the combination first in the list, dropping the action's older
// entries and keeping its disabled marker and everything of other actions.
void save(DesktopShortcut shortcut, DesktopKeyCombo combination, core::ImeSettings& settings);

// For ai, traditional, fullwidth, punctuation and translate: their own Bool
// setting; for the others: no disabled marker in the list.
bool isEnabled(DesktopShortcut shortcut, const core::ImeSettings& settings);
// Removes every disabled marker of the action and, when disabling, appends
// one.
void setEnabled(DesktopShortcut shortcut, bool enabled, core::ImeSettings& settings);

// Whether another action resolves to `combination` (enabled or not, stored
// or default), or it is Control+period while that toggles Chinese
// punctuation.
bool conflict(DesktopShortcut shortcut, DesktopKeyCombo combination, const core::ImeSettings& settings);

}  // namespace tolv::app
