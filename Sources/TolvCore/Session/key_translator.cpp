/*
 * Turns a raw key event into the KeyStroke the input session handles. stroke tries the fixed keys,
 * cursor keys and keypad digits first, which need no layout, and then finds a key name, works out
 * the effective shift and asks the layout for the output. Stack and paging keys are recognised
 * before an empty output can reject the key. No state is kept between calls.
 */
#include "TolvCore/Session/key_translator.h"

#include <QString>

#include "TolvCore/Session/physical_key.h"

namespace tolv::core::KeyTranslator {

namespace {

using Kind = KeyStroke::Kind;

std::optional<Kind> fixedKind(std::uint16_t keyCode) {
  switch (keyCode) {
    case PhysicalKey::returnKey:
    case PhysicalKey::keypadEnter:
      return Kind::enter;
    case PhysicalKey::tab:
      return Kind::tab;
    case PhysicalKey::space:
      return Kind::space;
    case PhysicalKey::deleteKey:
      return Kind::backspace;
    case PhysicalKey::escape:
      return Kind::escape;
    case PhysicalKey::pageUp:
      return Kind::pagePrev;
    case PhysicalKey::pageDown:
      return Kind::pageNext;
    case PhysicalKey::leftArrow:
      return Kind::arrowLeft;
    case PhysicalKey::rightArrow:
      return Kind::arrowRight;
    case PhysicalKey::downArrow:
      return Kind::arrowDown;
    case PhysicalKey::upArrow:
      return Kind::arrowUp;
    default:
      return std::nullopt;
  }
}

std::string lowercased(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
}

std::string uppercased(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUpper().toStdString();
}

KeyStroke withShift(Kind kind, bool shift, std::string text = {}) {
  KeyStroke result = KeyStroke::ofKind(kind);
  result.shift = shift;
  result.text = std::move(text);
  return result;
}

}  // namespace

std::optional<KeyStroke> stroke(const RawKey& raw, const std::optional<KeyLayout>& layout,
                                bool commaPeriodPaging) {
  if (const auto kind = fixedKind(raw.keyCode)) return withShift(*kind, raw.shift);
  if (PhysicalKey::cursorMovementKeys().contains(raw.keyCode)) return withShift(Kind::cursorMove, raw.shift);
  // Keypad digits keep their value whatever the layout or Shift, and are marked as keypad input.
  if (const auto keypad = PhysicalKey::keypadDigits().find(raw.keyCode);
      keypad != PhysicalKey::keypadDigits().end()) {
    return KeyStroke::character(std::to_string(keypad->second), keypad->second, raw.shift, true,
                                std::nullopt);
  }
  if (!layout) return std::nullopt;

  std::string name;
  if (layout->asciiPassthrough) {
    if (!raw.characters) return std::nullopt;
    // Lowercased so that "A" and "a" find the same entry; which output applies is decided by the
    // shift state below.
    name = lowercased(*raw.characters);
  } else {
    const auto found = PhysicalKey::byKeyCode().find(raw.keyCode);
    if (found == PhysicalKey::byKeyCode().end()) return std::nullopt;
    name = found->second;
  }
  if (name.empty()) return std::nullopt;

  // Caps Lock inverts Shift on keys it affects: Caps alone gives false != true, shifted; Caps with
  // Shift gives true != true, unshifted. On other keys the right side is false, so Shift alone
  // decides.
  const bool shifted = raw.capsLock ? raw.shift != capsSelectsShift(name, *layout) : raw.shift;
  const std::optional<std::string> output = layout->output(name, shifted);
  if (!shifted) {
    if (layout->isStackKey(name)) {
      KeyStroke stack = KeyStroke::stack;
      stack.shift = raw.shift;
      return stack;
    }
    std::optional<Kind> paging;
    // An unset page key is an empty optional and never equals a name, so it matches nothing.
    if (layout->pagePrevKey == name) {
      paging = Kind::pagePrev;
    } else if (layout->pageNextKey == name) {
      paging = Kind::pageNext;
    } else if (commaPeriodPaging && layout->pagePrevPunctKey == name) {
      paging = Kind::pagePrev;
    } else if (commaPeriodPaging && layout->pageNextPunctKey == name) {
      paging = Kind::pageNext;
    }
    if (paging) return withShift(*paging, raw.shift, output.value_or(""));
  }
  if (!output) return std::nullopt;
  std::optional<KeyStroke::WordCharacter> wordCharacter;
  // Both tests are needed: with Caps Lock and Shift together, shifted can be false while Shift is
  // held.
  if (layout->language == Language::zh && !shifted && !raw.shift) {
    if (name == "[") wordCharacter = KeyStroke::WordCharacter::first;
    if (name == "]") wordCharacter = KeyStroke::WordCharacter::last;
  }
  // The digit comes from the key name, so a "1" key whose output is another character still
  // carries 1.
  KeyStroke typed = KeyStroke::character(*output, digit(name, shifted), raw.shift, false, wordCharacter);
  if (!layout->stackKeys.empty()) typed.stackedText = layout->stackedOutput(name, shifted);
  return typed;
}

bool capsSelectsShift(std::string_view keyName, const KeyLayout& layout) {
  switch (layout.language) {
    case Language::mvf:
    case Language::mnCyrl:
    case Language::zh:
    case Language::latin:
      break;
    default:
      return false;
  }
  // Names are typed characters here, already lowercased by stroke, so a to z covers the letters.
  if (layout.asciiPassthrough) return keyName.size() == 1 && keyName[0] >= 'a' && keyName[0] <= 'z';
  const auto found = layout.keys.find(std::string(keyName));
  if (found == layout.keys.end() || !found->second.shift) return false;
  const std::string& base = found->second.base;
  const std::string& shift = *found->second.shift;
  // Both foldings must agree. "a" and "A" pass; "1" and "!" fail; "ſ" and "S" meet only in upper
  // case and fail too.
  return !base.empty() && base != shift && lowercased(base) == lowercased(shift) &&
         uppercased(base) == uppercased(shift);
}

std::optional<int> digit(std::string_view keyName, bool shifted) {
  if (shifted || keyName.size() != 1 || keyName[0] < '0' || keyName[0] > '9') return std::nullopt;
  return keyName[0] - '0';
}

}  // namespace tolv::core::KeyTranslator
