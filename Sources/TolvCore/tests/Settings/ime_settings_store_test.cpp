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
  settings->write(Key::learningEnabled.key, std::nullopt);
  EXPECT_EQ(defaults->storedObject("learning.enabled"), std::nullopt);
  EXPECT_TRUE(settings->get(Key::learningEnabled));
  EXPECT_EQ(settings->touchedKeys(), std::vector<std::string>{"learning.enabled"});
  EXPECT_EQ(postedKeys(), std::vector<std::string>{"learning.enabled"});
  EXPECT_EQ(posted[0].object, settings.get());
}

TEST_F(SettingsTest, TouchedKeysStaySortedWithoutDuplicates) {
  settings->set(Key::zhTraditional, true);
  settings->set(Key::boAutoTsheg, false);
  settings->set(Key::keySound, true);
  settings->set(Key::keySound, true);
  EXPECT_EQ(settings->touchedKeys(), (std::vector<std::string>{"bo.autoTsheg", "key_sound", "zh.traditional"}));
  EXPECT_EQ(postedKeys(), (std::vector<std::string>{"zh.traditional", "bo.autoTsheg", "key_sound", "key_sound"}));
}

TEST_F(SettingsTest, ATouchedKeysListOfAnotherTypeReadsEmptyAndIsReplaced) {
  store(ImeSettings::touchedKeysKey, "not a list");
  EXPECT_TRUE(settings->touchedKeys().empty());
  settings->markTouched("ui.skin");
  EXPECT_EQ(settings->touchedKeys(), std::vector<std::string>{"ui.skin"});
}

TEST_F(SettingsTest, ASilentObjectBehavesAlikeButPostsNothing) {
  recreate(false);
  settings->set(Key::gameMode, true);
  settings->resetToDefaults();
  settings->restoreBackupPayload({{"key_sound", true}});
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(settings->touchedKeys(), std::vector<std::string>{"key_sound"});
  EXPECT_FALSE(settings->get(Key::gameMode));
}

TEST_F(SettingsTest, FormerKeyMovesToAnUntouchedCurrentKey) {
  store("zh_slash_caesura", false);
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
  EXPECT_EQ(defaults->storedObject(ImeSettings::touchedKeysKey), std::nullopt);
  EXPECT_EQ(postedKeys(), std::vector<std::string>{"*"});
  settings->resetToDefaults();
  EXPECT_EQ(postedKeys(), (std::vector<std::string>{"*", "*"}));
}

TEST_F(SettingsTest, ObserversOfAnotherSettingsObjectHearNothing) {
  std::vector<std::string> heard;
  const auto id = center.addObserver(std::string(ImeSettings::didChangeNotification), settings.get(),
                                     [&](const platform::Notification& n) { heard.push_back(n.userInfo.at("key")); });
  ImeSettings other(platform::UserDefaults::suite("other"), true, &center);
  other.set(Key::keySound, true);
  settings->set(Key::gameMode, true);
  EXPECT_EQ(heard, std::vector<std::string>{"game_mode"});
  center.removeObserver(id);
}

TEST_F(SettingsTest, OwnedAndBackupKeysAreKeysOfTheTable) {
  std::set<std::string_view> tableKeys;
  for (const auto& row : settingsTable()) tableKeys.insert(row.key);
  EXPECT_EQ(tableKeys.size(), 96u);
  EXPECT_EQ(ImeSettings::ownedKeys().size(), 81u);
  EXPECT_EQ(ImeSettings::backupKeys().size(), 69u);
  for (auto key : ImeSettings::ownedKeys()) EXPECT_TRUE(tableKeys.contains(key)) << key;
  for (auto key : ImeSettings::backupKeys()) EXPECT_TRUE(tableKeys.contains(key)) << key;
}

}  // namespace
}  // namespace tolv::core
