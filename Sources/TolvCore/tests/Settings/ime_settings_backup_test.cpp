/*
 * Checks how settings travel through a backup payload, a JSON object of keys and values. The
 * touched list links both directions: set and write add a key to it, backupPayload reads it to
 * choose what to carry, and restoreBackupPayload adds the keys it accepts. The fixture's store
 * writes to the defaults directly, so a value placed that way is neither touched nor announced. A
 * restore ends in a single "*" notification instead of one per key.
 */
#include "TolvCore/Settings/ime_settings.h"

#include <gtest/gtest.h>

#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using testing::SettingsTest;
using Key = ImeSettings::Key;
using Json = nlohmann::json;

TEST_F(SettingsTest, PayloadCarriesOnlyTouchedBackupKeys) {
  settings->resetToDefaults();
  EXPECT_EQ(settings->backupPayload(), Json::object());
  settings->set(Key::zhTraditional, true);
  settings->set(Key::appTheme, AppTheme::pine);
  settings->set(Key::shortcutCombos, {"x"});
  store("key_sound", true);  // stored without the store: not touched
  // appTheme was set and is touched, yet app_theme is not a backup key, so the payload leaves it
  // out.
  EXPECT_EQ(settings->backupPayload(), (Json{{"zh.traditional", true}, {"hotkey_combinations", {"x"}}}));
}

TEST_F(SettingsTest, PayloadCarriesTheFactoryDefaultOfARemovedTouchedKey) {
  settings->set(Key::learningEnabled, false);
  settings->write(Key::learningEnabled.key, std::nullopt);
  // The key is still touched although its value is gone, so the payload falls back to the factory
  // value true instead of dropping the entry.
  EXPECT_EQ(settings->backupPayload(), (Json{{"learning.enabled", true}}));
}

TEST_F(SettingsTest, RestoringATextScaleDropsTheLocalFontSize) {
  store("candidate.fontSize", 20);
  settings->restoreBackupPayload({{"candidate.textScale", "large"}});
  // A stored font size overrides the scale, so it has to go; otherwise 20 would still win over the
  // restored large.
  EXPECT_EQ(defaults->storedObject("candidate.fontSize"), std::nullopt);
  EXPECT_EQ(settings->candidateTextScale(), CandidateTextScale::large);
  EXPECT_EQ(settings->touchedKeys(), std::vector<std::string>{"candidate.textScale"});
  EXPECT_EQ(postedKeys(), std::vector<std::string>{"*"});
}

TEST_F(SettingsTest, RestoringAnUnknownTextScaleKeepsTheFontSize) {
  store("candidate.fontSize", 20);
  settings->restoreBackupPayload({{"candidate.textScale", "huge"}});
  EXPECT_EQ(defaults->storedObject("candidate.fontSize"), 20);
  EXPECT_EQ(defaults->storedObject("candidate.textScale"), "huge");
  EXPECT_EQ(settings->candidateTextScale(), CandidateTextScale::medium);
}

TEST_F(SettingsTest, RestoringBothSizesStoresBoth) {
  store("candidate.fontSize", 20);
  settings->restoreBackupPayload({{"candidate.fontSize", 16}, {"candidate.textScale", "small"}});
  // The scale small alone would give 15, so 16 shows that the font size from the same payload
  // outlives the removal of the local one.
  EXPECT_EQ(settings->candidateFontSize(), 16);
  EXPECT_EQ(settings->candidateTextScale(), CandidateTextScale::small);
}

TEST_F(SettingsTest, RestoreKeepsValueKindsAndSkipsOtherKeysAndKinds) {
  settings->restoreBackupPayload({{"zh.layoutMode", 1},
                                  {"key_sound", true},
                                  {"input.language", "zh"},
                                  {"last_auto_backup_at", 5.5},
                                  {"voice.language", {{"nested", 1}}},
                                  {"hotkey_combinations", {"a", 1}}});
  EXPECT_EQ(defaults->storedObject("zh.layoutMode"), 1);
  // nlohmann treats 1 and 1.0 as equal, so the integer kind needs its own check.
  EXPECT_TRUE(defaults->storedObject("zh.layoutMode")->is_number_integer());
  EXPECT_EQ(defaults->storedObject("key_sound"), true);
  EXPECT_EQ(defaults->storedObject("input.language"), std::nullopt);
  EXPECT_EQ(defaults->storedObject("last_auto_backup_at"), std::nullopt);
  // voice.language and hotkey_combinations are backup keys, but an object and a list with a number
  // in it are not accepted kinds.
  EXPECT_EQ(defaults->storedObject("voice.language"), std::nullopt);
  EXPECT_EQ(defaults->storedObject("hotkey_combinations"), std::nullopt);
  EXPECT_EQ(settings->touchedKeys(), (std::vector<std::string>{"key_sound", "zh.layoutMode"}));
  posted.clear();
  settings->restoreBackupPayload(Json::object());
  EXPECT_EQ(postedKeys(), std::vector<std::string>{"*"});
}

TEST_F(SettingsTest, PayloadSurvivesAJsonRoundTrip) {
  settings->set(Key::keySoundVolume, 80);
  settings->set(Key::tibetanDialect, TibetanDialect::kham);
  settings->set(Key::zhPunctChinese, false);
  const auto payload = Json::parse(settings->backupPayload().dump());
  // The stray 10 and the reset take the set values away, so the 80 read afterwards has to come
  // from the payload.
  store("key_sound_volume", 10);
  settings->resetToDefaults();
  settings->restoreBackupPayload(payload);
  EXPECT_EQ(settings->get(Key::keySoundVolume), 80);
  EXPECT_EQ(settings->get(Key::tibetanDialect), TibetanDialect::kham);
  EXPECT_FALSE(settings->get(Key::zhPunctChinese));
}

TEST_F(SettingsTest, MarkingBackedUpLanguagesAppendsOnceAndUnmarkingAlwaysWrites) {
  settings->markBackedUp(Language::zh);
  settings->markBackedUp(Language::bo);
  settings->markBackedUp(Language::zh);
  EXPECT_EQ(settings->backedUpLanguages(), (std::vector<Language>{Language::zh, Language::bo}));
  // The second mark of zh finds it present and neither writes nor posts, which leaves two
  // notifications for three calls.
  EXPECT_EQ(postedKeys(), (std::vector<std::string>{"backed_up_languages", "backed_up_languages"}));
  settings->unmarkBackedUp(Language::ug);
  EXPECT_EQ(postedKeys().size(), 3u);
  store("backed_up_languages", Json::array({"zh", "bo", "zh"}));
  settings->unmarkBackedUp(Language::zh);
  EXPECT_EQ(settings->backedUpLanguages(), std::vector<Language>{Language::bo});
}

}  // namespace
}  // namespace tolv::core
