/*
 * Keeps the key combination and on/off state of each desktop shortcut in the settings. One string
 * list, shortcutCombos, holds two kinds of entry: "<id>:<modifiers>:<code>" for a chosen
 * combination and "disabled:<id>" for a shortcut turned off. combo() reads the first kind and
 * falls back to a default, and save() replaces it; isEnabled() and setEnabled() work with the
 * second. Each writer reads the list, changes its own entries and writes the whole list back, so
 * the others survive.
 */
#include "TolvType/Hotkeys/desktop_shortcut.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Hotkeys/global_hotkeys.h"

namespace tolv::app {
namespace {

using core::ImeSettings;
using core::SettingsKey;
using Combo = DesktopKeyCombo;

// As numbers these masks are 0x300, 0xA00 and 0x1800; the stored entries hold them in decimal, 768
// for the first.
constexpr std::uint32_t kCommandShift = Combo::kCommand | Combo::kShift;
constexpr std::uint32_t kOptionShift = Combo::kOption | Combo::kShift;
constexpr std::uint32_t kControlOption = Combo::kControl | Combo::kOption;

// "<id>:"; the colon keeps 11 from matching the prefix of 1.
std::string prefix(DesktopShortcut shortcut) { return std::to_string(rawValue(shortcut)) + ":"; }
// Begins with a word instead of the id, so the prefix searches in combo() and save() do not match
// it: changing a combination leaves the marker in place.
std::string disabledMarker(DesktopShortcut shortcut) {
  return "disabled:" + std::to_string(rawValue(shortcut));
}

// The whole text must be digits and fit in 32 bits: "4294967295" is accepted, while "4294967296"
// is out of range and gives nothing.
std::optional<std::uint32_t> unsignedDecimal(std::string_view text) {
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A stored entry "<id>:<modifiers>:<code>" (empty pieces dropped), if valid.
std::optional<Combo> parsedEntry(std::string_view entry) {
  std::vector<std::string_view> pieces;
  // For "1:768:9" the pieces end at 1, 5 and 7; the last find returns npos, which min() clamps to
  // the size, and start then becomes 8, which ends the loop.
  for (std::size_t start = 0; start <= entry.size();) {
    const auto end = std::min(entry.find(':', start), entry.size());
    if (end > start) pieces.push_back(entry.substr(start, end - start));
    start = end + 1;
  }
  // The id in pieces[0] is not checked again, because combo() picked the entry by its prefix.
  if (pieces.size() != 3) return std::nullopt;
  const auto modifiers = unsignedDecimal(pieces[1]);
  const auto code = unsignedDecimal(pieces[2]);
  if (!modifiers || !code) return std::nullopt;
  // Applies the same rule as a fresh key press: 768 (Command and Shift) passes, 512 (Shift alone)
  // does not, and neither does a value with a bit outside the four modifiers.
  if ((*modifiers & ~Combo::kModifierMask) != 0 || (*modifiers & Combo::kChordMask) == 0) return std::nullopt;
  if (!Combo::hasLabel(*code)) return std::nullopt;
  return Combo{*code, *modifiers};
}

// The key of a key setting, which only ever holds a key of the key table.
std::uint32_t keyCodeOf(const std::string& key) { return GlobalHotkeys::keyCode(key).value_or(0); }

// Six shortcuts have a fixed default key. The other five take theirs from a key setting, so until
// a combination is stored, changing that setting moves the shortcut.
Combo defaultCombo(DesktopShortcut shortcut, const ImeSettings& settings) {
  switch (shortcut) {
    case DesktopShortcut::clipboard:
      return {9, kCommandShift};
    case DesktopShortcut::voice:
      return {15, kCommandShift};
    case DesktopShortcut::emoji:
      return {14, kCommandShift};
    case DesktopShortcut::ocr:
      return {31, kCommandShift};
    case DesktopShortcut::phrases:
      return {35, kCommandShift};
    case DesktopShortcut::ai:
      return {keyCodeOf(settings.hotkeyAiKey()), kCommandShift};
    case DesktopShortcut::traditional:
      return {keyCodeOf(settings.hotkeyZhTradKey()), kOptionShift};
    case DesktopShortcut::fullwidth:
      return {keyCodeOf(settings.hotkeyFullwidthKey()), kOptionShift};
    case DesktopShortcut::punctuation:
      return {keyCodeOf(settings.hotkeyZhPunctKey()), kOptionShift};
    case DesktopShortcut::translate:
      return {keyCodeOf(settings.hotkeyTranslateKey()), kControlOption};
    case DesktopShortcut::inputMode:
      return {49, Combo::kControl};
  }
  return {};
}

// The Bool setting of the actions that have one.
std::optional<core::BoolKey> enabledSetting(DesktopShortcut shortcut) {
  switch (shortcut) {
    case DesktopShortcut::ai:
      return SettingsKey::hotkeyAiEnabled;
    case DesktopShortcut::traditional:
      return SettingsKey::hotkeyZhTradEnabled;
    case DesktopShortcut::fullwidth:
      return SettingsKey::hotkeyFullwidthEnabled;
    case DesktopShortcut::punctuation:
      return SettingsKey::hotkeyZhPunctEnabled;
    case DesktopShortcut::translate:
      return SettingsKey::hotkeyTranslateEnabled;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Compares with the known shortcuts instead of casting, so an unknown id gives none and not an
// enum value outside the list.
std::optional<DesktopShortcut> desktopShortcut(std::uint32_t id) {
  for (const auto shortcut : kAllDesktopShortcuts) {
    if (rawValue(shortcut) == id) return shortcut;
  }
  return std::nullopt;
}

std::string_view titleKey(DesktopShortcut shortcut) {
  switch (shortcut) {
    case DesktopShortcut::clipboard:
      return "hotkey.clipboard";
    case DesktopShortcut::voice:
      return "menu.voice";
    case DesktopShortcut::emoji:
      return "hotkey.emoji";
    case DesktopShortcut::ocr:
      return "menu.ocr";
    case DesktopShortcut::ai:
      return "hotkey.ai";
    case DesktopShortcut::traditional:
      return "hotkey.zhTrad";
    case DesktopShortcut::fullwidth:
      return "hotkey.fullwidth";
    case DesktopShortcut::punctuation:
      return "hotkey.zhPunct";
    case DesktopShortcut::translate:
      return "translate.title";
    case DesktopShortcut::phrases:
      return "hotkey.phrases";
    case DesktopShortcut::inputMode:
      return "hotkey.inputMode";
  }
  return {};
}

DesktopKeyCombo combo(DesktopShortcut shortcut, const ImeSettings& settings) {
  const auto entries = settings.get(SettingsKey::shortcutCombos);
  // Only the first entry for the shortcut counts. If it does not parse, the default applies and
  // later entries are not tried.
  const auto first = std::ranges::find_if(
      entries, [p = prefix(shortcut)](const std::string& e) { return e.starts_with(p); });
  if (first != entries.end()) {
    if (const auto stored = parsedEntry(*first)) return *stored;
  }
  return defaultCombo(shortcut, settings);
}

void save(DesktopShortcut shortcut, DesktopKeyCombo combination, ImeSettings& settings) {
  const auto p = prefix(shortcut);
  // The new entry goes to the front and older ones with the same prefix are dropped, leaving one
  // per shortcut. Markers and other shortcuts' entries keep their order. The combination is not
  // checked here; an invalid one is stored, but combo() then answers with the default.
  std::vector<std::string> entries{p + std::to_string(combination.modifiers) + ":" +
                                   std::to_string(combination.code)};
  for (auto& entry : settings.get(SettingsKey::shortcutCombos)) {
    if (!entry.starts_with(p)) entries.push_back(std::move(entry));
  }
  settings.set(SettingsKey::shortcutCombos, entries);
}

bool isEnabled(DesktopShortcut shortcut, const ImeSettings& settings) {
  // For an action with its own Bool setting, that setting decides and the list is not consulted.
  // The others are on unless their marker is present.
  if (const auto key = enabledSetting(shortcut)) return settings.get(*key);
  const auto entries = settings.get(SettingsKey::shortcutCombos);
  return std::ranges::find(entries, disabledMarker(shortcut)) == entries.end();
}

void setEnabled(DesktopShortcut shortcut, bool enabled, ImeSettings& settings) {
  const auto marker = disabledMarker(shortcut);
  auto entries = settings.get(SettingsKey::shortcutCombos);
  // Removing the marker first means that disabling twice still leaves a single one.
  std::erase(entries, marker);
  if (!enabled) entries.push_back(marker);
  settings.set(SettingsKey::shortcutCombos, entries);
}

// Compares against the combination each other shortcut has in effect, stored or default, and
// whether or not it is enabled: a disabled shortcut still occupies its keys. The shortcut itself
// is left out, so saving its present combination again is no conflict. kControlPeriod is taken
// only while the zhPunctCtrlPeriod setting is on.
bool conflict(DesktopShortcut shortcut, DesktopKeyCombo combination, const ImeSettings& settings) {
  if (settings.get(SettingsKey::zhPunctCtrlPeriod) && combination == kControlPeriod) return true;
  return std::ranges::any_of(kAllDesktopShortcuts, [&](DesktopShortcut other) {
    return other != shortcut && combo(other, settings) == combination;
  });
}

}  // namespace tolv::app
