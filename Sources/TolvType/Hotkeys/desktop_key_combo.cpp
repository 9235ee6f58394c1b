/*
 * Turns key-downs into shortcut combinations and combinations into display text. Both directions
 * rest on the one label table: fromEvent accepts only keys found in it, and label() takes the
 * key's name from it. The table is built on first use and does not change afterwards.
 */
#include "TolvType/Hotkeys/desktop_key_combo.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Hotkeys/global_hotkeys.h"

namespace tolv::app {
namespace {

// The length test tells "F1" to "F12" from the letter key "F".
bool isFunctionKeyOrArrow(std::string_view label) {
  if (label.size() > 1 && label.front() == 'F') return true;
  return label == "←" || label == "→" || label == "↑" || label == "↓";
}

}  // namespace

const std::map<std::uint32_t, std::string>& DesktopKeyCombo::labels() {
  static const std::map<std::uint32_t, std::string> table = [] {
    std::map<std::uint32_t, std::string> built;
    // The keys a key setting may hold, each shown as its upper-case self.
    std::set<std::string> punctuation(core::ImeSettings::hotkeyPunctuationKeys().begin(),
                                      core::ImeSettings::hotkeyPunctuationKeys().end());
    std::vector<std::string> keys;
    for (char letter = 'a'; letter <= 'z'; ++letter) keys.emplace_back(1, letter);
    keys.insert(keys.end(), punctuation.begin(), punctuation.end());
    for (const auto& key : keys) {
      // A key without a code is left out, and so cannot be part of a shortcut.
      if (const auto code = GlobalHotkeys::keyCode(key)) {
        built.emplace(*code, QString::fromStdString(key).toUpper().toStdString());
      }
    }
    const std::pair<std::uint32_t, std::string_view> further[] = {
        {49, "Space"}, {48, "Tab"}, {36, "Enter"}, {51, "Backspace"}, {123, "←"},   {124, "→"},
        {126, "↑"},    {125, "↓"},  {29, "0"},     {18, "1"},         {19, "2"},    {20, "3"},
        {21, "4"},     {23, "5"},   {22, "6"},     {26, "7"},         {28, "8"},    {25, "9"},
        {27, "-"},     {24, "="},   {33, "["},     {30, "]"},         {42, "\\"},   {50, "`"},
        {122, "F1"},   {120, "F2"}, {99, "F3"},    {118, "F4"},       {96, "F5"},   {97, "F6"},
        {98, "F7"},    {100, "F8"}, {101, "F9"},   {109, "F10"},      {103, "F11"}, {111, "F12"},
    };
    // emplace keeps an existing entry, so a code already labelled by a letter or punctuation key
    // keeps that label.
    for (const auto& [code, label] : further) built.emplace(code, label);
    return built;
  }();
  return table;
}

std::optional<DesktopKeyCombo> DesktopKeyCombo::fromEvent(const Event& event) {
  std::uint32_t modifiers = 0;
  if (event.command) modifiers |= kCommand;
  if (event.option) modifiers |= kOption;
  if (event.control) modifiers |= kControl;
  if (event.shift) modifiers |= kShift;
  // Shift alone gives 0x200, which shares no bit with the chord mask 0x1900, so it is refused;
  // Ctrl+Shift gives 0x1200 and passes.
  if ((modifiers & kChordMask) == 0) return std::nullopt;
  const auto label = labels().find(event.keyCode);
  if (label == labels().end()) return std::nullopt;
  if (event.function && !isFunctionKeyOrArrow(label->second)) return std::nullopt;
  return DesktopKeyCombo{event.keyCode, modifiers};
}

// The array fixes the order of the names, whatever the bit values: code 49 with modifiers 0x1800
// reads "Ctrl+Alt+Space". The views point at literals and the static table, which outlive them.
std::string DesktopKeyCombo::label() const {
  std::vector<std::string_view> names;
  const std::pair<std::uint32_t, std::string_view> modifierNames[] = {
      {kControl, "Ctrl"}, {kOption, "Alt"}, {kCommand, "Super"}, {kShift, "Shift"}};
  for (const auto& [bit, name] : modifierNames) {
    if ((modifiers & bit) != 0) names.push_back(name);
  }
  if (const auto key = labels().find(code); key != labels().end()) names.push_back(key->second);
  std::string text;
  for (const std::string_view name : names) {
    if (!text.empty()) text += '+';
    text += name;
  }
  return text;
}

}  // namespace tolv::app
