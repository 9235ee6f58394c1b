/*
 * Checks the rules shared by the write paths: what is stored, which keys become touched and which
 * notifications go out. A single write names its key in the notification, while resetToDefaults
 * and restoreBackupPayload post one "*" for the whole change. Creating a settings object also
 * moves a value from a former key, which is why those tests store first and then call recreate.
 * The last tests pin the settings table with the owned and backup keys, so adding or reordering a
 * row can mean updating the counts and lists there.
 */
#include "TolvCore/Settings/ime_settings.h"

#include <gtest/gtest.h>

#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using testing::SettingsTest;
using Key = ImeSettings::Key;

TEST_F(SettingsTest, WritingNoValueRemovesItButStillTouchesAndNotifies) {
  settings->set(Key::learningEnabled, false);
  posted.clear();
  // Writing no value removes the entry, so the factory default shows through, yet the key stays
  // touched and a later backup still carries it.
  settings->write(Key::learningEnabled.key, std::nullopt);
  EXPECT_EQ(defaults->storedObject("learning.enabled"), std::nullopt);
  EXPECT_TRUE(settings->get(Key::learningEnabled));
  EXPECT_EQ(settings->touchedKeys(), std::vector<std::string>{"learning.enabled"});
  EXPECT_EQ(postedKeys(), std::vector<std::string>{"learning.enabled"});
  // The notification carries the address of the sending object, which lets an observer listen to
  // one object alone.
  EXPECT_EQ(posted[0].object, settings.get());
}

TEST_F(SettingsTest, TouchedKeysStaySortedWithoutDuplicates) {
  settings->set(Key::zhTraditional, true);
  settings->set(Key::boAutoTsheg, false);
  settings->set(Key::keySound, true);
  settings->set(Key::keySound, true);
  // The touched list is sorted and unique, while notifications keep the order of the calls and
  // repeat for the second key_sound.
  EXPECT_EQ(settings->touchedKeys(), (std::vector<std::string>{"bo.autoTsheg", "key_sound", "zh.traditional"}));
  EXPECT_EQ(postedKeys(), (std::vector<std::string>{"zh.traditional", "bo.autoTsheg", "key_sound", "key_sound"}));
}

TEST_F(SettingsTest, ATouchedKeysListOfAnotherTypeReadsEmptyAndIsReplaced) {
  store(ImeSettings::touchedKeysKey, "not a list");
  EXPECT_TRUE(settings->touchedKeys().empty());
  // markTouched starts from the empty reading, so the text that was there is overwritten by a
  // proper list.
  settings->markTouched("ui.skin");
  EXPECT_EQ(settings->touchedKeys(), std::vector<std::string>{"ui.skin"});
}

TEST_F(SettingsTest, ASilentObjectBehavesAlikeButPostsNothing) {
  recreate(false);
  settings->set(Key::gameMode, true);
  settings->resetToDefaults();
  settings->restoreBackupPayload({{"key_sound", true}});
  EXPECT_TRUE(posted.empty());
  // The reset emptied the touched list, so game_mode is gone and the restored key is the one
  // entry.
  EXPECT_EQ(settings->touchedKeys(), std::vector<std::string>{"key_sound"});
  EXPECT_FALSE(settings->get(Key::gameMode));
}

TEST_F(SettingsTest, FormerKeyMovesToAnUntouchedCurrentKey) {
  store("zh_slash_caesura", false);
  // The former name must be renamed in the touched list too, or a backup would lose the user's
  // choice, since the former name is not a backup key.
  store(ImeSettings::touchedKeysKey, nlohmann::json::array({"zh_slash_caesura"}));
  recreate();
  EXPECT_EQ(defaults->storedObject("zh_slash_comma"), false);
  EXPECT_EQ(defaults->storedObject("zh_slash_caesura"), std::nullopt);
  EXPECT_EQ(settings->touchedKeys(), std::vector<std::string>{"zh_slash_comma"});
  EXPECT_FALSE(settings->get(Key::zhSlashCaesura));
}

TEST_F(SettingsTest, FormerKeyNeverOverridesATouchedCurrentKey) {
  store("zh_slash_caesura", false);
  settings->set(Key::zhSlashCaesura, true);
  recreate();
  EXPECT_TRUE(settings->get(Key::zhSlashCaesura));
  // The former key is removed even when its value is not used, so a later start does not consider
  // it again.
  EXPECT_EQ(defaults->storedObject("zh_slash_caesura"), std::nullopt);
  EXPECT_EQ(settings->touchedKeys(), std::vector<std::string>{"zh_slash_comma"});
}

TEST_F(SettingsTest, ResetClearsOwnedKeysOnlyAndNotifiesOnce) {
  settings->set(Key::appTheme, AppTheme::pine);
  settings->set(Key::backdrop, Backdrop::dusk);
  settings->set(Key::clipboardPromptShown, true);
  settings->set(Key::fontInstallPrompted, true);
  settings->set(Key::skin, CandidateSkin::starry);
  settings->setCandidateFontSize(20);
  posted.clear();
  settings->resetToDefaults();
  EXPECT_EQ(settings->get(Key::appTheme), AppTheme::pine);
  EXPECT_EQ(settings->get(Key::backdrop), Backdrop::dusk);
  EXPECT_TRUE(settings->get(Key::clipboardPromptShown));
  EXPECT_TRUE(settings->get(Key::fontInstallPrompted));
  EXPECT_EQ(settings->get(Key::skin), CandidateSkin::paper);
  EXPECT_EQ(defaults->storedObject("candidate.fontSize"), std::nullopt);
  // With the touched list gone, a backup made now carries nothing until a key is touched again.
  EXPECT_EQ(defaults->storedObject(ImeSettings::touchedKeysKey), std::nullopt);
  EXPECT_EQ(postedKeys(), std::vector<std::string>{"*"});
  settings->resetToDefaults();
  EXPECT_EQ(postedKeys(), (std::vector<std::string>{"*", "*"}));
}

TEST_F(SettingsTest, ObserversOfAnotherSettingsObjectHearNothing) {
  std::vector<std::string> heard;
  const auto id = center.addObserver(std::string(ImeSettings::didChangeNotification), settings.get(),
                                     [&](const platform::Notification& n) { heard.push_back(n.userInfo.at("key")); });
  // It shares the notification center with the fixture's object, so the object filter is what
  // keeps its post out of heard.
  ImeSettings other(platform::UserDefaults::suite("other"), true, &center);
  other.set(Key::keySound, true);
  settings->set(Key::gameMode, true);
  EXPECT_EQ(heard, std::vector<std::string>{"game_mode"});
  // The callback holds a reference to the local heard, so it must not stay registered after the
  // body ends.
  center.removeObserver(id);
}

TEST_F(SettingsTest, OwnedAndBackupKeysAreKeysOfTheTable) {
  std::set<std::string_view> tableKeys;
  for (const auto& row : settingsTable()) tableKeys.insert(row.key);
  EXPECT_EQ(tableKeys.size(), 97u);
  // 97 rows less 82 owned keys leaves 15, the number of names in the kept list below.
  EXPECT_EQ(ImeSettings::ownedKeys().size(), 82u);
  EXPECT_EQ(ImeSettings::backupKeys().size(), 69u);
  for (auto key : ImeSettings::ownedKeys()) EXPECT_TRUE(tableKeys.contains(key)) << key;
  for (auto key : ImeSettings::backupKeys()) EXPECT_TRUE(tableKeys.contains(key)) << key;
}

// The rows hold each key once; these lists pin what a reset keeps and the
// order of the backup list against the rows' flags and places.
TEST_F(SettingsTest, ResetKeepsTheRememberedStatesAndBackupKeysKeepTheirOrder) {
  // phrase_recent_first is kept by a reset and is also a backup key, so the one does not follow
  // from the other.
  const std::set<std::string_view> kept{
      "app_theme", "backdrop", "perApp.latin", "panel.clipboardPromptShown", "phrase_recent_first",
      "hotwords_enabled", "phrase_presets_seeded", "fonts.installPrompted", "onboarding_done",
      "latin_auto_apps", "last_auto_backup_at", "backed_up_languages", "sync_clipboard_prompt_shown",
      "status_bar_origin", "translate_window_frame"};
  std::set<std::string_view> notOwned;
  for (const auto& row : settingsTable()) notOwned.insert(row.key);
  for (auto key : ImeSettings::ownedKeys()) notOwned.erase(key);
  EXPECT_EQ(notOwned, kept);

  const std::vector<std::string_view> backupOrder{
      "learning.enabled", "commit.autoSpaceMixed", "recall.typoCorrection", "recall.morph", "recall.abbrev",
      "recall.translitFuzzy", "recall.numAssoc", "recall.phraseAssoc", "recall.phraseInComplete",
      "mvf.encoding", "bo.autoTsheg", "bo.spaceTsheg", "bo.keyboardVariant", "ug.autoHamza", "zh.layoutMode",
      "zh.fuzzyMask", "zh.traditional", "zh.punctChinese", "candidate.fontSize", "candidate.textScale",
      "ui.appearance", "ui.skin", "ui.panelCornerRadius", "ui.panelPadding", "latin.switchKey",
      "latin.switchCommitsComposing", "panel.clipboardEnabled", "clipboard_limit",
      "panel.phraseInCandidates", "phrase_recent_first", "voice.language", "voice.trimTrailingPunct",
      "voice_punct_style", "voice_arabic_digits", "voice_ai_polish", "auto_numbering", "pair_complete",
      "symbol_autoconvert", "zh_space_latin", "zh_space_digit", "zh_slash_comma", "zh_fullwidth_ascii",
      "emoji_suggest", "zh_mixed_english", "emoji_panel", "key_sound", "key_sound_volume",
      "hotkey_combinations", "hotkey_ai_enabled", "hotkey_ai_key", "hotkey_zhtrad_enabled",
      "hotkey_zhtrad_key", "hotkey_fullwidth_enabled", "hotkey_fullwidth_key", "hotkey_zhpunct_enabled",
      "hotkey_zhpunct_key", "switch_hud", "zh_comma_period_paging", "status_bar", "candidate_layout",
      "zh_punct_ctrl_period", "offline_ai_languages", "tibetan_dialect", "hotkey_translate_enabled",
      "hotkey_translate_key", "space_select", "game_mode", "double_space_period", "correction_mark"};
  // Comparing as vectors makes a changed order fail, not just a missing key.
  const auto backup = ImeSettings::backupKeys();
  EXPECT_EQ(std::vector<std::string_view>(backup.begin(), backup.end()), backupOrder);
}

}  // namespace
}  // namespace tolv::core
