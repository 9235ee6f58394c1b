/*
 * Checks how desktop actions get their key combinations from the settings. One stored list holds
 * both custom combinations, written "id:modifiers:code" in decimal, and markers written
 * "disabled:id"; an action without a valid entry falls back to its default. Reading, saving,
 * enabling and conflict checks all work on that list, so the tests write it directly and read it
 * back after each change.
 */
#include "TolvType/Hotkeys/desktop_shortcut.h"

#include <gtest/gtest.h>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::app {
namespace {

using core::SettingsKey;
using Combo = DesktopKeyCombo;
using Entries = std::vector<std::string>;

class DesktopShortcutTest : public core::testing::SettingsTest {
 protected:
  // Writes the list without going through save(), which lets a test store entries that are
  // malformed or out of order.
  void storeEntries(const Entries& entries) { settings->set(SettingsKey::shortcutCombos, entries); }
  Entries entries() const { return settings->get(SettingsKey::shortcutCombos); }
};

TEST_F(DesktopShortcutTest, ActionsIdsAndTitles) {
  // Rows follow the order of kAllDesktopShortcuts. The ids are part of the stored entries, so
  // changing one would hand a user's saved combination to another action. Id 6 belongs to no
  // action.
  const std::tuple<DesktopShortcut, std::uint32_t, const char*, const char*> cases[] = {
      {DesktopShortcut::clipboard, 1, "hotkey.clipboard", "剪贴板历史"},
      {DesktopShortcut::voice, 2, "menu.voice", "语音输入"},
      {DesktopShortcut::emoji, 3, "hotkey.emoji", "表情 / 颜文字"},
      {DesktopShortcut::ocr, 4, "menu.ocr", "截图识字"},
      {DesktopShortcut::ai, 5, "hotkey.ai", "AI 工具箱"},
      {DesktopShortcut::traditional, 7, "hotkey.zhTrad", "简繁切换"},
      {DesktopShortcut::fullwidth, 8, "hotkey.fullwidth", "全半角切换"},
      {DesktopShortcut::punctuation, 9, "hotkey.zhPunct", "中英标点切换"},
      {DesktopShortcut::translate, 10, "translate.title", "翻译"},
      {DesktopShortcut::phrases, 11, "hotkey.phrases", "常用语面板"},
      {DesktopShortcut::inputMode, 12, "hotkey.inputMode", "中/英文切换"},
  };
  // A fatal check, because the loop below uses the same index for both lists.
  ASSERT_EQ(std::size(cases), kAllDesktopShortcuts.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& [shortcut, id, key, zh] = cases[i];
    EXPECT_EQ(kAllDesktopShortcuts[i], shortcut);
    EXPECT_EQ(rawValue(shortcut), id);
    EXPECT_EQ(desktopShortcut(id), shortcut);
    EXPECT_EQ(titleKey(shortcut), key);
    EXPECT_EQ(core::L10n::t(titleKey(shortcut), core::UiLanguage::zh), zh);
  }
  for (const std::uint32_t id : {0u, 6u, 13u, 4294967295u})
    EXPECT_EQ(desktopShortcut(id), std::nullopt) << id;
}

TEST_F(DesktopShortcutTest, DefaultsFollowTheKeySettings) {
  EXPECT_EQ(combo(DesktopShortcut::ai, *settings).label(), "Super+Shift+A");
  // The settings supply only the key, and the modifiers stay those of the action: "k" is code 40
  // and keeps 0x300. The upper-case "Y" is accepted too.
  settings->setHotkeyAiKey("k");
  settings->setHotkeyZhPunctKey(";");
  settings->setHotkeyTranslateKey("Y");
  EXPECT_EQ(combo(DesktopShortcut::ai, *settings), (Combo{40, 0x300}));
  EXPECT_EQ(combo(DesktopShortcut::punctuation, *settings).label(), "Alt+Shift+;");
  EXPECT_EQ(combo(DesktopShortcut::translate, *settings).label(), "Ctrl+Alt+Y");
}

TEST_F(DesktopShortcutTest, OnlyTheFirstStoredEntryOfAnActionCountsAndOnlyWhenValid) {
  struct Case {
    Entries entries;
    Combo clipboard;
  };
  const Combo commandShiftV{9, 0x300};
  // In decimal, 768 is 0x300 (Super+Shift), 6144 is 0x1800 (Ctrl+Alt) and 512 is 0x200 (Shift). An
  // entry that fails any check yields the default, code 9 with 0x300. An invalid first entry also
  // hides a valid one after it, and the id is compared whole, so 11 does not match action 1.
  const Case cases[] = {
      {{"1:768:9"}, commandShiftV},
      {{"1:768:11"}, Combo{11, 0x300}},
      {{"1:9:768"}, commandShiftV},    // modifier bits outside the mask
      {{"1::768::9"}, commandShiftV},  // empty pieces are dropped
      {{"1::6144::11"}, Combo{11, 0x1800}},
      {{"1:512:11"}, commandShiftV},  // Shift alone
      {{"1:768:53"}, commandShiftV},  // a key without a label
      {{"1:768"}, commandShiftV},
      {{"1:768:9:5"}, commandShiftV},
      {{"1:+768:11"}, commandShiftV},
      {{"1:768:4294967296"}, commandShiftV},  // past 32 bits
      {{"1:768:53", "1:768:11"}, commandShiftV},
      {{"11:768:11", "disabled:1"}, commandShiftV},  // the phrases action, not the clipboard
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.entries));
    storeEntries(c.entries);
    EXPECT_EQ(combo(DesktopShortcut::clipboard, *settings), c.clipboard);
  }
  // 4096 is 0x1000 (Ctrl) and 49 is Space. The second entry carries the unassigned id 6, so its
  // combination, 2048 or 0x800 with code 7, must turn up for no action.
  storeEntries({"12:4096:49", "6:2048:7"});
  EXPECT_EQ(combo(DesktopShortcut::inputMode, *settings).label(), "Ctrl+Space");
  for (const auto shortcut : kAllDesktopShortcuts) EXPECT_NE(combo(shortcut, *settings), (Combo{7, 0x800}));
}

TEST_F(DesktopShortcutTest, SavingPutsTheNewEntryFirstAndKeepsMarkers) {
  storeEntries({"disabled:1", "3:768:14"});
  save(DesktopShortcut::emoji, Combo{8, 0x300}, *settings);
  // The old entry of the emoji action, 3:768:14, is replaced and not kept behind the new one; the
  // marker of the other action survives.
  EXPECT_EQ(entries(), (Entries{"3:768:8", "disabled:1"}));
  EXPECT_EQ(combo(DesktopShortcut::emoji, *settings).label(), "Super+Shift+C");
  // Forgets the notices of the first save, so the check below proves that one save posts exactly
  // one change.
  posted.clear();
  save(DesktopShortcut::clipboard, Combo{11, 0x1800}, *settings);
  EXPECT_EQ(entries(), (Entries{"1:6144:11", "3:768:8", "disabled:1"}));
  // Saving a combination does not switch a disabled action back on, but the new combination can
  // already be read.
  EXPECT_FALSE(isEnabled(DesktopShortcut::clipboard, *settings));
  EXPECT_EQ(combo(DesktopShortcut::clipboard, *settings).label(), "Ctrl+Alt+B");
  EXPECT_EQ(postedKeys(), Entries{"hotkey_combinations"});
}

TEST_F(DesktopShortcutTest, EnablingWritesOrRemovesTheMarker) {
  setEnabled(DesktopShortcut::voice, false, *settings);
  // The second call must not add a second marker.
  setEnabled(DesktopShortcut::voice, false, *settings);
  EXPECT_EQ(entries(), Entries{"disabled:2"});
  EXPECT_FALSE(isEnabled(DesktopShortcut::voice, *settings));
  EXPECT_EQ(combo(DesktopShortcut::voice, *settings).label(), "Super+Shift+R");
  // Markers on both sides of the entry: enabling has to remove both and leave the combination
  // between them.
  storeEntries({"disabled:2", "2:768:11", "disabled:2"});
  setEnabled(DesktopShortcut::voice, true, *settings);
  EXPECT_EQ(entries(), Entries{"2:768:11"});
  EXPECT_TRUE(isEnabled(DesktopShortcut::voice, *settings));

  // The five actions with their own switch ignore markers.
  storeEntries({"disabled:5"});
  EXPECT_TRUE(isEnabled(DesktopShortcut::ai, *settings));
  settings->set(SettingsKey::hotkeyAiEnabled, false);
  EXPECT_FALSE(isEnabled(DesktopShortcut::ai, *settings));
}

// A combination conflicts when another action currently uses it, or when it is Ctrl+period while
// the zhPunctCtrlPeriod setting is on. Modifiers must match exactly, so Ctrl+Shift+period (0x1200)
// is free.
TEST_F(DesktopShortcutTest, ConflictsWithOtherActionsAndControlPeriod) {
  const Combo commandShiftV{9, 0x300};
  const Combo controlPeriod{47, 0x1000};
  EXPECT_TRUE(conflict(DesktopShortcut::emoji, commandShiftV, *settings));
  EXPECT_FALSE(conflict(DesktopShortcut::clipboard, commandShiftV, *settings));  // its own
  EXPECT_FALSE(conflict(DesktopShortcut::emoji, Combo{7, 0x300}, *settings));
  EXPECT_TRUE(conflict(DesktopShortcut::ai, Combo{17, 0x1800}, *settings));  // translate's default
  for (const auto shortcut : kAllDesktopShortcuts) EXPECT_TRUE(conflict(shortcut, controlPeriod, *settings));
  EXPECT_FALSE(conflict(DesktopShortcut::emoji, Combo{47, 0x1200}, *settings));
  settings->set(SettingsKey::zhPunctCtrlPeriod, false);
  EXPECT_FALSE(conflict(DesktopShortcut::emoji, controlPeriod, *settings));
  // A disabled action still holds its combination.
  setEnabled(DesktopShortcut::clipboard, false, *settings);
  EXPECT_TRUE(conflict(DesktopShortcut::emoji, commandShiftV, *settings));
}

}  // namespace
}  // namespace tolv::app
