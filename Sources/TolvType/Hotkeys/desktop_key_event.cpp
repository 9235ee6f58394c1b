/*
 * Translates a Qt key press into the event form that DesktopKeyCombo::fromEvent takes. The key is
 * looked up in a table built once from the physical key table, the shifted US symbols and a list
 * of named keys; a key missing from it yields no event. Whether the result may serve as a shortcut
 * is not decided here.
 */
#include "TolvType/Hotkeys/desktop_key_event.h"

#include <cstdint>
#include <unordered_map>

#include <QKeyEvent>

#include "TolvCore/Session/physical_key.h"

namespace tolv::app {
namespace {

namespace PhysicalKey = core::PhysicalKey;

// Qt key → virtual key code. Qt names a printing key by its upper-case
// character, and a shifted key by the character Shift gives on a US keyboard.
const std::unordered_map<int, std::uint16_t>& codesByQtKey() {
  static const std::unordered_map<int, std::uint16_t> table = [] {
    std::unordered_map<int, std::uint16_t> built;
    for (const auto& [code, character] : PhysicalKey::byKeyCode())
      built.emplace(QChar(character.front()).toUpper().unicode(), code);
    // These pairs must come after the loop above, since each symbol borrows the code its unshifted
    // key already has: '!' takes the code of '1'. at() throws if the base character is missing, so
    // the physical key table has to contain every right-hand character.
    constexpr std::pair<char, char> shifted[] = {
        {'~', '`'}, {'!', '1'},  {'@', '2'}, {'#', '3'},  {'$', '4'}, {'%', '5'}, {'^', '6'},
        {'&', '7'}, {'*', '8'},  {'(', '9'}, {')', '0'},  {'_', '-'}, {'+', '='}, {'{', '['},
        {'}', ']'}, {'|', '\\'}, {':', ';'}, {'"', '\''}, {'<', ','}, {'>', '.'}, {'?', '/'},
    };
    for (const auto& [symbol, key] : shifted) built.emplace(symbol, built.at(key));
    // Qt reports Shift+Tab as Key_Backtab, so both names lead to the tab code.
    const std::pair<int, std::uint16_t> named[] = {
        {Qt::Key_Space, PhysicalKey::space},
        {Qt::Key_Tab, PhysicalKey::tab},
        {Qt::Key_Backtab, PhysicalKey::tab},
        {Qt::Key_Return, PhysicalKey::returnKey},
        {Qt::Key_Enter, PhysicalKey::keypadEnter},
        {Qt::Key_Backspace, PhysicalKey::deleteKey},
        {Qt::Key_Escape, PhysicalKey::escape},
        {Qt::Key_Left, PhysicalKey::leftArrow},
        {Qt::Key_Right, PhysicalKey::rightArrow},
        {Qt::Key_Up, PhysicalKey::upArrow},
        {Qt::Key_Down, PhysicalKey::downArrow},
        {Qt::Key_F1, 122},
        {Qt::Key_F2, 120},
        {Qt::Key_F3, 99},
        {Qt::Key_F4, 118},
        {Qt::Key_F5, 96},
        {Qt::Key_F6, 97},
        {Qt::Key_F7, 98},
        {Qt::Key_F8, 100},
        {Qt::Key_F9, 101},
        {Qt::Key_F10, 109},
        {Qt::Key_F11, 103},
        {Qt::Key_F12, 111},
    };
    for (const auto& [key, code] : named) built.emplace(key, code);
    return built;
  }();
  return table;
}

// Relies on Qt numbering F1 to F12 in sequence, and Left, Up, Right, Down likewise, so the second
// range covers exactly the four arrows.
bool isFunctionOrArrow(int key) {
  return (key >= Qt::Key_F1 && key <= Qt::Key_F12) || (key >= Qt::Key_Left && key <= Qt::Key_Down);
}

}  // namespace

std::optional<DesktopKeyCombo::Event> desktopKeyEvent(const QKeyEvent& event) {
  const auto found = codesByQtKey().find(event.key());
  if (found == codesByQtKey().end()) return std::nullopt;
  const Qt::KeyboardModifiers held = event.modifiers();
  return DesktopKeyCombo::Event{
      .keyCode = found->second,
      .command = held.testFlag(Qt::MetaModifier),
      .option = held.testFlag(Qt::AltModifier),
      .control = held.testFlag(Qt::ControlModifier),
      .shift = held.testFlag(Qt::ShiftModifier),
      .function = isFunctionOrArrow(event.key()),
  };
}

}  // namespace tolv::app
