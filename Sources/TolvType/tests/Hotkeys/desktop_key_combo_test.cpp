/*
 * Checks the tables that turn typed letters, key codes and key events into desktop shortcuts and
 * their labels. A combination is a key code plus modifier bits, and the expected labels show the
 * bits: 0x100 is Super, 0x200 Shift, 0x800 Alt and 0x1000 Ctrl. The tests keep no state and can
 * run in any order.
 */
#include "TolvType/Hotkeys/desktop_key_combo.h"

#include <set>

#include <gtest/gtest.h>

#include "TolvType/Hotkeys/global_hotkeys.h"

namespace tolv::app {
namespace {

using Combo = DesktopKeyCombo;
using Event = DesktopKeyCombo::Event;

TEST(GlobalHotkeys, MapsLettersAndHotkeyPunctuationToTheirKeyCodes) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"a", 0},  {"s", 1},  {"z", 6},  {"q", 12}, {"i", 34}, {"m", 46}, {"A", 0},
      {"T", 17}, {".", 47}, {",", 43}, {"/", 44}, {";", 41}, {"'", 39},
  };
  for (const auto& [letter, code] : cases) EXPECT_EQ(GlobalHotkeys::keyCode(letter), code) << letter;
  // Rejects empty and longer text as well as keys outside the small set. The minus and the
  // backslash have labels in the table below, yet no key code by letter.
  for (const char* other : {"", "aa", "1", " ", "-", "[", "é", "\\"}) {
    EXPECT_EQ(GlobalHotkeys::keyCode(other), std::nullopt) << other;
  }
}

TEST(DesktopKeyCombo, LabelsSixtySevenKeys) {
  const auto& labels = Combo::labels();
  EXPECT_EQ(labels.size(), 67U);
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "A"},      {6, "Z"},          {47, "."},  {39, "'"},   {49, "Space"}, {48, "Tab"},
      {36, "Enter"}, {51, "Backspace"}, {123, "←"}, {126, "↑"},  {29, "0"},     {25, "9"},
      {27, "-"},     {42, "\\"},        {50, "`"},  {122, "F1"}, {96, "F5"},    {111, "F12"},
  };
  for (const auto& [code, label] : cases) EXPECT_EQ(labels.at(code), label) << code;
  for (const std::uint32_t unlabelled : {53u, 76u, 82u, 105u, 117u})
    EXPECT_FALSE(Combo::hasLabel(unlabelled));
  // The set drops duplicates, so equal sizes prove that no two keys share a label and could be
  // confused on screen.
  std::set<std::string> distinct;
  for (const auto& [code, label] : labels) distinct.insert(label);
  EXPECT_EQ(distinct.size(), labels.size());
}

// The order is Ctrl, Alt, Super, Shift, whatever the size of the bits: 0x1B00 is 0x1000 + 0x800 +
// 0x100 + 0x200 and names all four.
TEST(DesktopKeyCombo, LabelsModifiersInFixedOrder) {
  EXPECT_EQ((Combo{9, 0x300}).label(), "Super+Shift+V");
  EXPECT_EQ((Combo{3, 0xA00}).label(), "Alt+Shift+F");
  EXPECT_EQ((Combo{17, 0x1800}).label(), "Ctrl+Alt+T");
  EXPECT_EQ((Combo{49, 0x1000}).label(), "Ctrl+Space");
  EXPECT_EQ((Combo{47, 0xA00}).label(), "Alt+Shift+.");
  EXPECT_EQ((Combo{0, 0x1B00}).label(), "Ctrl+Alt+Super+Shift+A");
  EXPECT_EQ((Combo{53, 0x300}).label(), "Super+Shift");  // no label for Escape
}

TEST(DesktopKeyCombo, CapturesOnlyKeyDownsThatCanBeShortcuts) {
  struct Case {
    const char* name;
    Event event;
    std::optional<Combo> combo;
  };
  // Event fields are the key code, then Command, Option, Control, Shift and the function flag;
  // those left out are false. A capture needs a labelled key and a modifier besides Shift. The
  // function flag is accepted with F5 and the arrow but rejects a letter or Space, and it never
  // enters the combination: F5 gives plain 0x1800.
  const Case cases[] = {
      {"Shift+A", {0, false, false, false, true, false}, std::nullopt},
      {"A alone", {0}, std::nullopt},
      {"Command+Escape", {53, true}, std::nullopt},
      {"Command+Shift+V", {9, true, false, false, true}, Combo{9, 0x300}},
      {"Control+Option+F5", {96, false, true, true, false, true}, Combo{96, 0x1800}},
      {"Command+Left with the function flag", {123, true, false, false, false, true}, Combo{123, 0x100}},
      {"a function-flagged letter", {0, true, false, false, false, true}, std::nullopt},
      {"a function-flagged Space", {49, false, false, true, false, true}, std::nullopt},
      {"Control+Space", {49, false, false, true}, Combo{49, 0x1000}},
      {"Option+Shift+period", {47, false, true, false, true}, Combo{47, 0xA00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Combo::fromEvent(c.event), c.combo);
  }
}

}  // namespace
}  // namespace tolv::app
