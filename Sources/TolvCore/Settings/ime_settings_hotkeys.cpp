#include <QString>

#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

std::string trimmedLowerCased(std::optional<std::string_view> raw) {
  const auto trimmed = trimmingWhitespace(raw.value_or(std::string_view()));
  return QString::fromStdString(trimmed).toLower().toStdString();
}

bool isLetter(std::string_view text) { return text.size() == 1 && text[0] >= 'a' && text[0] <= 'z'; }

}  // namespace

const std::set<std::string, std::less<>>& ImeSettings::hotkeyPunctuationKeys() {
  static const std::set<std::string, std::less<>> keys{".", ",", "/", ";", "'"};
  return keys;
}

std::string ImeSettings::sanitizeHotkeyLetter(std::optional<std::string_view> raw, std::string_view fallback) {
  auto key = trimmedLowerCased(raw);
  return isLetter(key) ? key : std::string(fallback);
}

std::string ImeSettings::sanitizeHotkeyKey(std::optional<std::string_view> raw, std::string_view fallback) {
  auto key = trimmedLowerCased(raw);
  if (isLetter(key) || hotkeyPunctuationKeys().contains(key)) return key;
  return std::string(fallback);
}

std::string ImeSettings::hotkey(CompositeKey key, std::string_view fallback, bool lettersOnly) const {
  const auto stored = defaults_->string(key.key);
  const auto raw = stored ? std::optional<std::string_view>(*stored) : std::nullopt;
  return lettersOnly ? sanitizeHotkeyLetter(raw, fallback) : sanitizeHotkeyKey(raw, fallback);
}

void ImeSettings::setHotkey(CompositeKey key, std::optional<std::string_view> value, std::string_view fallback,
                            bool lettersOnly) {
  write(key.key, Value(lettersOnly ? sanitizeHotkeyLetter(value, fallback) : sanitizeHotkeyKey(value, fallback)));
}

std::string ImeSettings::hotkeyAiKey() const { return hotkey(Key::hotkeyAiKey, "a", true); }

void ImeSettings::setHotkeyAiKey(std::optional<std::string_view> key) { setHotkey(Key::hotkeyAiKey, key, "a", true); }

std::string ImeSettings::hotkeyZhTradKey() const { return hotkey(Key::hotkeyZhTradKey, "f", false); }

void ImeSettings::setHotkeyZhTradKey(std::optional<std::string_view> key) {
  setHotkey(Key::hotkeyZhTradKey, key, "f", false);
}

std::string ImeSettings::hotkeyFullwidthKey() const { return hotkey(Key::hotkeyFullwidthKey, "h", false); }

void ImeSettings::setHotkeyFullwidthKey(std::optional<std::string_view> key) {
  setHotkey(Key::hotkeyFullwidthKey, key, "h", false);
}

std::string ImeSettings::hotkeyZhPunctKey() const { return hotkey(Key::hotkeyZhPunctKey, ".", false); }

void ImeSettings::setHotkeyZhPunctKey(std::optional<std::string_view> key) {
  setHotkey(Key::hotkeyZhPunctKey, key, ".", false);
}

std::string ImeSettings::hotkeyTranslateKey() const { return hotkey(Key::hotkeyTranslateKey, "t", true); }

void ImeSettings::setHotkeyTranslateKey(std::optional<std::string_view> key) {
  setHotkey(Key::hotkeyTranslateKey, key, "t", true);
}

}  // namespace tolv::core
