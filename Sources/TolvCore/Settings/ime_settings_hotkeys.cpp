/*
 * Reads and writes the hotkey settings as one-character keys, with the same clean-up in both
 * directions. The named getters and setters at the end pass their own HotkeyKey to get or set,
 * which choose the letter-only or the letter-or-punctuation rule from the key's `choice`. Text
 * that fails its rule is replaced by the key's fallback, so a bad stored value is not handed to
 * callers and a bad new one is not written.
 */
#include <QString>

#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

// An absent value becomes empty text, which neither rule accepts, so it ends as the fallback.
std::string trimmedLowerCased(std::optional<std::string_view> raw) {
  const auto trimmed = trimmingWhitespace(raw.value_or(std::string_view()));
  return QString::fromStdString(trimmed).toLower().toStdString();
}

// Counts bytes, so "é", two bytes in UTF-8, is no letter here. Upper case fails too, which is why
// callers lower-case first.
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
  // With the fallback "k", ";" is kept and "1" becomes "k"; sanitizeHotkeyLetter would turn both
  // into "k". The fallback itself is returned unchecked.
  if (isLetter(key) || hotkeyPunctuationKeys().contains(key)) return key;
  return std::string(fallback);
}

namespace {

std::string sanitized(HotkeyKey key, std::optional<std::string_view> raw) {
  return key.choice == HotkeyChoice::kLetter ? ImeSettings::sanitizeHotkeyLetter(raw, key.fallback)
                                            : ImeSettings::sanitizeHotkeyKey(raw, key.fallback);
}

}  // namespace

std::string ImeSettings::get(HotkeyKey key) const {
  const auto stored = defaults_->string(key.key);
  return sanitized(key, stored ? std::optional<std::string_view>(*stored) : std::nullopt);
}

void ImeSettings::set(HotkeyKey key, std::optional<std::string_view> value) {
  // An absent or refused value writes the fallback; it does not remove the key.
  write(key.key, Value(sanitized(key, value)));
}

std::string ImeSettings::hotkeyAiKey() const { return get(Key::hotkeyAiKey); }

void ImeSettings::setHotkeyAiKey(std::optional<std::string_view> key) { set(Key::hotkeyAiKey, key); }

std::string ImeSettings::hotkeyZhTradKey() const { return get(Key::hotkeyZhTradKey); }

void ImeSettings::setHotkeyZhTradKey(std::optional<std::string_view> key) {
  set(Key::hotkeyZhTradKey, key);
}

std::string ImeSettings::hotkeyFullwidthKey() const { return get(Key::hotkeyFullwidthKey); }

void ImeSettings::setHotkeyFullwidthKey(std::optional<std::string_view> key) {
  set(Key::hotkeyFullwidthKey, key);
}

std::string ImeSettings::hotkeyZhPunctKey() const { return get(Key::hotkeyZhPunctKey); }

void ImeSettings::setHotkeyZhPunctKey(std::optional<std::string_view> key) {
  set(Key::hotkeyZhPunctKey, key);
}

std::string ImeSettings::hotkeyTranslateKey() const { return get(Key::hotkeyTranslateKey); }

void ImeSettings::setHotkeyTranslateKey(std::optional<std::string_view> key) {
  set(Key::hotkeyTranslateKey, key);
}

}  // namespace tolv::core
