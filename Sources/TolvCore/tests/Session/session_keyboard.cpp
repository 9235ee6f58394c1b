/*
 * Turns key names and typed text into raw key events, and raw events into key strokes, for tests
 * that drive an input session as a keyboard would. Names are looked up in one fixed table that is
 * the same for all layouts, while typed text is searched for in the layout of the language, so the
 * same character can come from different keys. Both ways end in a RawKey, which is then translated
 * with that layout into what the session handles.
 */
#include "TolvCore/tests/Session/session_keyboard.h"

#include <map>

#include "TolvCore/Session/key_translator.h"
#include "TolvCore/Session/physical_key.h"
#include "TolvCore/Session/unicode_scalars.h"
#include "TolvCore/Settings/settings_keys.h"

namespace tolv::core::testing {

namespace {

const std::map<std::string, std::uint16_t, std::less<>>& keyCodesByName() {
  // Built on the first call and kept. std::less<> lets find take a string_view, so a lookup needs
  // no temporary string.
  static const std::map<std::string, std::uint16_t, std::less<>> codes = [] {
    std::map<std::string, std::uint16_t, std::less<>> table{
        {"Return", PhysicalKey::returnKey},
        {"Enter", PhysicalKey::keypadEnter},
        {"Tab", PhysicalKey::tab},
        {"space", PhysicalKey::space},
        {"BackSpace", PhysicalKey::deleteKey},
        {"Delete", PhysicalKey::forwardDelete},
        {"Escape", PhysicalKey::escape},
        {"Left", PhysicalKey::leftArrow},
        {"Right", PhysicalKey::rightArrow},
        {"Up", PhysicalKey::upArrow},
        {"Down", PhysicalKey::downArrow},
        {"PageUp", PhysicalKey::pageUp},
        {"PageDown", PhysicalKey::pageDown},
        {"Home", PhysicalKey::home},
        {"End", PhysicalKey::end},
    };
    for (const auto& [code, digit] : PhysicalKey::keypadDigits()) table["KP_" + std::to_string(digit)] = code;
    // Added last with operator[], so a printing key would replace an earlier row of the same name
    // instead of being dropped.
    for (const auto& [code, name] : PhysicalKey::byKeyCode()) table[name] = code;
    return table;
  }();
  return codes;
}

RawKey rawKey(std::uint16_t code, bool shift) {
  RawKey raw;
  raw.keyCode = code;
  raw.shift = shift;
  // What a US keyboard reports, which only layouts that pass ASCII through read.
  if (const auto printing = PhysicalKey::byKeyCode().find(code); printing != PhysicalKey::byKeyCode().end())
    raw.characters = printing->second;
  return raw;
}

// The key that types `character` unshifted, else shifted; the lowest key code
// when several do.
std::optional<RawKey> keyTyping(const KeyLayout& layout, const std::string& character) {
  // byKeyCode() is copied into an ordered map so that the search goes up by key code. With shift
  // as the outer loop, an unshifted key with a high code still wins over a shifted one with a low
  // code.
  const std::map<std::uint16_t, std::string> keys(PhysicalKey::byKeyCode().begin(),
                                                  PhysicalKey::byKeyCode().end());
  for (const bool shift : {false, true}) {
    for (const auto& [code, name] : keys) {
      if (layout.output(name, shift) == character) return rawKey(code, shift);
    }
  }
  return std::nullopt;
}

}  // namespace

SessionKeyboard::SessionKeyboard() {
  layouts_.layoutsDirectory = std::filesystem::path(TOLV_TEST_BUILD_BUNDLE) / "Contents/Resources/layouts";
}

std::optional<SessionKeyboard::Press> SessionKeyboard::named(std::string_view name) {
  constexpr std::string_view shiftPrefix = "Shift+";
  const bool shift = name.starts_with(shiftPrefix);
  // For "Shift+Tab" the table is asked for "Tab"; the Press keeps the full name.
  const auto code = keyCodesByName().find(shift ? name.substr(shiftPrefix.size()) : name);
  if (code == keyCodesByName().end()) return std::nullopt;
  return Press{std::string(name), rawKey(code->second, shift)};
}

std::optional<std::vector<SessionKeyboard::Press>> SessionKeyboard::typing(Language language,
                                                                           std::string_view text) {
  const auto layout = layouts_.layout(language);
  std::vector<Press> presses;
  for (const char32_t scalar : toScalars(text)) {
    const std::string character = toUtf8(std::u32string(1, scalar));
    const auto raw = character == " " ? rawKey(PhysicalKey::space, false)
                     : layout         ? keyTyping(*layout, character)
                                      : std::nullopt;
    // One character without a key drops the whole text, so a caller never gets part of it.
    if (!raw) return std::nullopt;
    presses.push_back({character == " " ? "space" : character, *raw});
  }
  return presses;
}

std::optional<KeyStroke> SessionKeyboard::stroke(Language language, const RawKey& raw) {
  return KeyTranslator::stroke(raw, layouts_.layout(language),
                               SettingsKey::zhCommaPeriodPaging.factory.value());
}

}  // namespace tolv::core::testing
