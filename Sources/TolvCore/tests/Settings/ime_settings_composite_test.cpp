/*
 * Exercises the accessors that add a rule of their own to plain stored values: restricting to the
 * running edition, clamping, trimming, joining or falling back. Tests place raw values with store
 * to see the read rule, and call the setters to see what is written. installEdition decides which
 * languages and which feed apply, so tests that depend on it switch it before reading. Window
 * positions and the per-application Latin mode bypass both the touched list and the notifications.
 */
#include "TolvCore/Settings/ime_settings.h"

#include <gtest/gtest.h>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using testing::SettingsTest;
using Key = ImeSettings::Key;

TEST_F(SettingsTest, InputLanguageStaysWithinTheEdition) {
  testing::installEdition("mongolian");
  store("input.language", "bo");
  // bo lies outside this edition, so it reads as mvf, but the stored value is not rewritten.
  EXPECT_EQ(settings->inputLanguage(), Language::mvf);
  settings->setInputLanguage(Language::bo);
  settings->setInputLanguage(Language::latin);
  EXPECT_EQ(defaults->storedObject("input.language"), "bo");
  settings->setInputLanguage(Language::mvf);  // what it reads already
  // Requests for bo and latin are refused and mvf equals the current reading, so nothing is
  // written or posted.
  EXPECT_TRUE(posted.empty());
  settings->setInputLanguage(Language::zh);
  EXPECT_EQ(settings->inputLanguage(), Language::zh);
  EXPECT_EQ(postedKeys(), std::vector<std::string>{"input.language"});
  store("input.language", "latin");
  EXPECT_EQ(settings->inputLanguage(), Language::mvf);
}

TEST_F(SettingsTest, UiLanguageStaysWithinTheEditionsChoices) {
  testing::installEdition("mongolian");
  store("ui.language", "ug");
  EXPECT_EQ(settings->uiLanguage(), UiLanguage::system);
  settings->setUiLanguage(UiLanguage::ug);
  // Unlike with the input language, a refused choice does cause a write here, of system.
  EXPECT_EQ(defaults->storedObject("ui.language"), "system");
  settings->setUiLanguage(UiLanguage::en);
  EXPECT_EQ(settings->uiLanguage(), UiLanguage::en);
  L10n::syncFromSettings(*settings);
  EXPECT_EQ(L10n::current(), UiLanguage::en);
  // L10n is used without an object, so the language it holds outlasts this test; zh is applied for
  // whatever runs next.
  L10n::apply(UiLanguage::zh);
}

TEST_F(SettingsTest, FontSizeFollowsTheTextScaleUntilSetAndIsClamped) {
  struct Case {
    const char* scale;
    std::int64_t size;
  };
  // huge is no known scale and reads as medium, which gives 18.
  for (const auto& c : {Case{"small", 15}, Case{"large", 21}, Case{"xlarge", 23}, Case{"huge", 18}}) {
    SCOPED_TRACE(c.scale);
    store("candidate.textScale", c.scale);
    EXPECT_EQ(settings->candidateFontSize(), c.size);
  }
  settings->setCandidateFontSize(40);
  EXPECT_EQ(settings->candidateFontSize(), 32);
  settings->setCandidateFontSize(9);
  EXPECT_EQ(settings->candidateFontSize(), 12);
  store("candidate.fontSize", "20");
  // Text is not taken as a number, so the size follows the scale again, still huge from the loop:
  // 18. The real number 20.9 does count and is cut to 20.
  EXPECT_EQ(settings->candidateFontSize(), 18);
  store("candidate.fontSize", 20.9);
  EXPECT_EQ(settings->candidateFontSize(), 20);
  posted.clear();
  settings->setCandidateTextScale(CandidateTextScale::large);
  // Choosing a scale removes the explicit size so that the scale takes effect, and posts under the
  // scale's key alone.
  EXPECT_EQ(defaults->storedObject("candidate.fontSize"), std::nullopt);
  EXPECT_EQ(settings->candidateFontSize(), 21);
  EXPECT_EQ(postedKeys(), std::vector<std::string>{"candidate.textScale"});
}

TEST_F(SettingsTest, RecallFlagsCombineTheSixSwitches) {
  EXPECT_EQ(settings->recallFlags().rawValue, 0x3FFu);
  for (auto key : {Key::typoCorrection, Key::morphRecall, Key::abbrevInput, Key::translitFuzzy, Key::numAssoc,
                   Key::phraseAssoc}) {
    settings->set(key, false);
  }
  // 0x80 belongs to none of the six switches and stays set. Typo correction adds two bits, 0x80 +
  // 0x03 = 0x83, and the other five share the remaining 0x37C. phraseInComplete has no bit here.
  EXPECT_EQ(settings->recallFlags().rawValue, 0x80u);
  settings->set(Key::typoCorrection, true);
  EXPECT_EQ(settings->recallFlags().rawValue, 0x83u);
  settings->set(Key::phraseInComplete, true);
  EXPECT_EQ(settings->recallFlags().rawValue, 0x83u);
}

TEST_F(SettingsTest, ServiceOriginAcceptsOnlyAbsoluteHttpsURLs) {
  const auto builtIn = ImeSettings::defaultAPIBaseURL();
  EXPECT_TRUE(builtIn.starts_with("https://"));
  // The feed path is appended to this address with its own leading slash.
  EXPECT_NE(builtIn.back(), '/');
  struct Case {
    const char* stored;
    std::string read;
  };
  const Case cases[] = {
      {"  \n ", builtIn},
      {" https://api.example.test/v2 \n", "https://api.example.test/v2"},
      {"http://api.example.test", builtIn},
      {"ftp://api.example.test", builtIn},
      {"api.example.test", builtIn},
      {"https://", builtIn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    store("api.baseURL", c.stored);
    EXPECT_EQ(settings->apiBaseURL(), c.read);
  }
  settings->setApiBaseURL("  https://api.example.test  ");
  EXPECT_EQ(defaults->storedObject("api.baseURL"), "https://api.example.test");
  settings->setApiBaseURL("http://insecure.example.test");
  EXPECT_EQ(defaults->storedObject("api.baseURL"), "");
  EXPECT_EQ(settings->apiBaseURL(), builtIn);
}

TEST_F(SettingsTest, BuiltInFeedsFollowTheRunningEdition) {
  EXPECT_EQ(ImeSettings::fullFeedURL(), ImeSettings::defaultAPIBaseURL() + "/ime/macos/appcast.xml");
  testing::installEdition("mongolian");
  recreate();
  EXPECT_EQ(settings->updateFeedURL(), ImeSettings::mongolianFeedURL());
  // A stored copy of the full edition's feed does not count as the user's choice, so the running
  // edition's own feed still applies.
  store("update.feedURL", ImeSettings::fullFeedURL());
  EXPECT_EQ(settings->updateFeedURL(), ImeSettings::mongolianFeedURL());
  store("update.feedURL", " https://feeds.example.test/mine.xml ");
  EXPECT_EQ(settings->updateFeedURL(), "https://feeds.example.test/mine.xml");
  testing::installEdition("full");
  EXPECT_EQ(settings->updateFeedURL(), "https://feeds.example.test/mine.xml");
  store("update.feedURL", "http://feeds.example.test/mine.xml");
  // The object was not recreated after the switch to full, so the edition is looked up later than
  // at construction.
  EXPECT_EQ(settings->updateFeedURL(), ImeSettings::fullFeedURL());
}

TEST_F(SettingsTest, LatinApplicationsAreTrimmedUniqueAndSorted) {
  settings->setLatinAutoApps({"com.b.app", " com.a.app", "com.b.app", "   ", "\tcom.c.app\n"});
  // Line breaks are not trimmed.
  EXPECT_EQ(settings->latinAutoApps(), (std::vector<std::string>{"com.a.app", "com.b.app", "com.c.app\n"}));
}

TEST_F(SettingsTest, RememberedLatinModeIsStoredQuietlyPerApplication) {
  EXPECT_EQ(settings->rememberedLatinMode(" \n"), std::nullopt);
  settings->rememberLatinMode(true, "com.example.editor");
  settings->rememberLatinMode(true, "com.example.editor");
  settings->rememberLatinMode(false, "com.example.term");
  settings->rememberLatinMode(true, "  ");
  EXPECT_EQ(settings->rememberedLatinMode("com.example.editor"), true);
  EXPECT_EQ(settings->rememberedLatinMode("com.example.term"), false);
  EXPECT_EQ(settings->rememberedLatinMode(" com.example.term"), std::nullopt);
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(settings->touchedKeys().empty());
  store("perApp.latin", {{"com.example.number", 1}});
  // The number 1 is not taken for true; a value that is not Boolean counts as nothing remembered.
  EXPECT_EQ(settings->rememberedLatinMode("com.example.number"), std::nullopt);
}

TEST_F(SettingsTest, OfflineLanguagesAreReducedToTheEditionInItsOrder) {
  testing::installEdition("mongolian");
  settings->setOfflineAiLanguages({"zh", "mvf", "zh", "bo", "klingon"});
  // bo is outside the edition and klingon is unknown; the rest follows the edition's order, where
  // mvf precedes zh, and zh appears once. Reading applies the same filter to raw lists.
  EXPECT_EQ(defaults->storedObject("offline_ai_languages"), nlohmann::json::array({"mvf", "zh"}));
  store("offline_ai_languages", nlohmann::json::array({"ug", "zh", "mn_cyrl"}));
  EXPECT_EQ(settings->offlineAiLanguages(), (std::vector<std::string>{"mn_cyrl", "zh"}));
}

TEST_F(SettingsTest, BackedUpLanguagesSkipUnknownCodesKeepingOrderAndRepeats) {
  store("backed_up_languages", nlohmann::json::array({"zh", "xx", "bo", "zh"}));
  EXPECT_EQ(settings->backedUpLanguages(), (std::vector<Language>{Language::zh, Language::bo, Language::zh}));
}

TEST_F(SettingsTest, SeededPresetsAreACommaSeparatedSet) {
  store("phrase_presets_seeded", ",,b,a,,");
  EXPECT_EQ(settings->phrasePresetsSeeded(), (std::set<std::string>{"a", "b"}));
  settings->setPhrasePresetsSeeded({"zeta", "alpha"});
  EXPECT_EQ(defaults->storedObject("phrase_presets_seeded"), "alpha,zeta");
  settings->setPhrasePresetsSeeded({});
  EXPECT_EQ(defaults->storedObject("phrase_presets_seeded"), "");
}

TEST_F(SettingsTest, WindowPositionsNeedEveryFieldAndAreStoredQuietly) {
  store("status_bar_origin", {{"x", 10}});
  EXPECT_EQ(settings->statusBarOrigin(), std::nullopt);
  // A frame with a width of 0 counts as none, even with all four fields present.
  store("translate_window_frame", {{"x", 1}, {"y", 2}, {"w", 0}, {"h", 5}});
  EXPECT_EQ(settings->translateWindowFrame(), std::nullopt);
  settings->setStatusBarOrigin(ImeSettings::Point{10.5, -4});
  EXPECT_EQ(settings->statusBarOrigin(), (ImeSettings::Point{10.5, -4}));
  settings->setTranslateWindowFrame(ImeSettings::Rect{1, 2, 300, 200});
  EXPECT_EQ(settings->translateWindowFrame(), (ImeSettings::Rect{1, 2, 300, 200}));
  settings->setStatusBarOrigin(std::nullopt);
  EXPECT_EQ(defaults->storedObject("status_bar_origin"), std::nullopt);
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(settings->touchedKeys().empty());
}

TEST_F(SettingsTest, VoiceLanguageIsTrimmedOfSpacesAndTabsOnly) {
  settings->setVoiceLanguage(" \tmn\n ");
  // Trimming from the end takes the space and stops at the line break, so the break stays in the
  // value.
  EXPECT_EQ(settings->voiceLanguage(), "mn\n");
  settings->set(Key::voiceMicUID, "  mic  ");
  EXPECT_EQ(settings->get(Key::voiceMicUID), "  mic  ");
}

}  // namespace
}  // namespace tolv::core
