/*
 * Checks how typed keys turn stored JSON values into settings and back. get takes the stored value
 * or, if there is none, the registered factory default, and then clamps or decodes it; set applies
 * the key's limits before storing, marks the key touched and posts a notification. Raw values go
 * in through store, which lets a test place out-of-range numbers and unknown names that the
 * setters would not write.
 */
#include "TolvCore/Settings/ime_settings.h"

#include <gtest/gtest.h>

#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using testing::SettingsTest;
using Key = ImeSettings::Key;

TEST_F(SettingsTest, NothingStoredReadsEveryFactoryDefault) {
  const auto factory = ImeSettings::factoryDefaults();
  EXPECT_EQ(factory.size(), 90u);
  for (const auto& row : settingsTable()) {
    SCOPED_TRACE(row.key);
    const auto registered = factory.find(row.key);
    const auto read = defaults->object(row.key);
    if (registered == factory.end()) {
      // Rows without a factory default must read as no value; the table has 97 rows against 90
      // defaults.
      EXPECT_EQ(read, std::nullopt);
    } else {
      EXPECT_EQ(read, registered->second);
    }
  }
  EXPECT_EQ(factory.at("update.feedURL"), ImeSettings::fullFeedURL());
  EXPECT_EQ(factory.at("api.baseURL"), ImeSettings::defaultAPIBaseURL());
  // nlohmann compares 0 and 0.0 as equal, so the kind is checked apart from the value.
  EXPECT_TRUE(factory.at("last_auto_backup_at").is_number_float());
  EXPECT_FALSE(settings->get(Key::onboardingDone));
  EXPECT_EQ(settings->candidateFontSize(), 18);
  EXPECT_TRUE(settings->phrasePresetsSeeded().empty());
  EXPECT_TRUE(settings->get(Key::shortcutCombos).empty());
  EXPECT_TRUE(settings->latinAutoApps().empty());
  EXPECT_EQ(settings->statusBarOrigin(), std::nullopt);
  EXPECT_EQ(settings->translateWindowFrame(), std::nullopt);
  EXPECT_EQ(settings->get(Key::keySoundVolume), 60);
  EXPECT_EQ(settings->get(Key::spaceSelect), SpaceSelectMode::smart);
  EXPECT_EQ(settings->get(Key::voicePunctStyle), VoicePunctStyle::asIs);
  EXPECT_EQ(settings->get(Key::tibetanDialect), TibetanDialect::weizang);
  EXPECT_EQ(settings->get(Key::latinSwitchKey), LatinSwitchKey::shift);
  EXPECT_EQ(settings->get(Key::candidateWindow), CandidateWindow::automatic);
  EXPECT_EQ(settings->get(Key::lastAutoBackupAt), 0.0);
}

TEST_F(SettingsTest, ClampedIntegersClampOnReadAndOnWrite) {
  struct Case {
    const char* name;
    IntKey key;
    nlohmann::json stored;
    std::int64_t read;
    std::int64_t set;
    std::int64_t storedAfterSet;
  };
  // The limits are 0 to 16 for the radius, 4 to 20 for the padding and 10 to 100 for the volume. A
  // fraction is cut, 55.9 to 55. The layout mode has no such limits, so 7 and -1 pass through.
  const Case cases[] = {
      {"corner radius", Key::panelCornerRadius, 40, 16, -3, 0},
      {"padding", Key::panelPadding, 2, 4, 99, 20},
      {"volume", Key::keySoundVolume, 5, 10, 250, 100},
      {"volume fraction", Key::keySoundVolume, 55.9, 55, 70, 70},
      {"layout mode unclamped", Key::zhLayoutMode, 7, 7, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store(c.key.key, c.stored);
    EXPECT_EQ(settings->get(c.key), c.read);
    settings->set(c.key, c.set);
    EXPECT_EQ(defaults->storedObject(c.key.key), c.storedAfterSet);
  }
}

TEST_F(SettingsTest, UnrecognisedEnumerationValuesReadTheirFallback) {
  store("ui.skin", "velvet");
  store("backdrop", "");
  // A value of the wrong kind is treated like an unknown name.
  store("space_select", 3);
  store("mvf.encoding", "Unicode");
  store("latin.switchKey", "CapsLock");
  store("bo.keyboardVariant", "microsoft");
  EXPECT_EQ(settings->get(Key::skin), CandidateSkin::paper);
  EXPECT_EQ(settings->get(Key::backdrop), Backdrop::grassland);
  EXPECT_EQ(settings->get(Key::spaceSelect), SpaceSelectMode::smart);
  EXPECT_EQ(settings->get(Key::mvfEncoding), MongolianEncoding::unicode);
  EXPECT_EQ(settings->get(Key::latinSwitchKey), LatinSwitchKey::shift);
  EXPECT_EQ(settings->get(Key::boVariant), BoKeyboardVariant::microsoft);
  settings->set(Key::spaceSelect, SpaceSelectMode::smart);
  // The stored name of smart is auto, so the enumerator's name must not be used as the raw value.
  EXPECT_EQ(defaults->storedObject("space_select"), "auto");
}

TEST_F(SettingsTest, SettingTheSameValueStillStoresTouchesAndNotifies) {
  // set does not compare with the current value, whereas setInputLanguage skips a repeat.
  settings->set(Key::emojiPanel, true);
  EXPECT_EQ(defaults->storedObject("emoji_panel"), true);
  EXPECT_EQ(settings->touchedKeys(), std::vector<std::string>{"emoji_panel"});
  EXPECT_EQ(postedKeys(), std::vector<std::string>{"emoji_panel"});
}

TEST_F(SettingsTest, ClipboardLimitAcceptsOnlyItsChoices) {
  store("clipboard_limit", 30);
  EXPECT_EQ(settings->clipboardLimit(), 20);
  settings->setClipboardLimit(50);
  EXPECT_EQ(settings->clipboardLimit(), 50);
  settings->setClipboardLimit(30);
  // The setter replaces a refused number by 20 before storing, so 30 does not reach the defaults.
  EXPECT_EQ(defaults->storedObject("clipboard_limit"), 20);
}

TEST_F(SettingsTest, FuzzyMaskKeepsTheLow32Bits) {
  // 2^32 + 3 loses its high bit and reads as 3.
  store("zh.fuzzyMask", (std::int64_t{1} << 32) + 3);
  EXPECT_EQ(settings->zhFuzzyMask(), 3u);
  settings->setZhFuzzyMask(0xFFFFFFFFu);
  // The full mask is stored as the positive number 2^32 - 1, not as -1.
  EXPECT_EQ(defaults->storedObject("zh.fuzzyMask"), 4294967295);
  EXPECT_EQ(settings->zhFuzzyMask(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace tolv::core
