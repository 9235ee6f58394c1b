/*
 * Checks the two combined records that the settings object builds for a language, snapshot and
 * candidatePolicy. Both are assembled from the current values at the time of the call, with the
 * same read rules as the single getters, so a change shows in the next record. With nothing
 * stored, a snapshot must equal SessionSettings::factory.
 */
#include "TolvCore/Settings/ime_settings.h"

#include <gtest/gtest.h>

#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using testing::SettingsTest;
using Key = ImeSettings::Key;

TEST_F(SettingsTest, SnapshotOfNothingStoredEqualsTheFactoryRecord) {
  for (auto language : allCases<Language>()) {
    SCOPED_TRACE(rawValue(language));
    EXPECT_EQ(settings->snapshot(language), SessionSettings::factory(language));
  }
  EXPECT_EQ(SessionSettings::factory(Language::zh).commitMode, CommitMode::intercept);
  EXPECT_EQ(SessionSettings::factory(Language::latin).commitMode, CommitMode::direct);
}

TEST_F(SettingsTest, IncognitoTurnsLearningOffInSnapshotAndPolicy) {
  settings->set(Key::incognito, true);
  const auto policy = settings->candidatePolicy(Language::zh);
  // Incognito overrides learning in the records; learningEnabled itself was not changed here and
  // defaults to on.
  EXPECT_FALSE(policy.learningEnabled);
  EXPECT_TRUE(policy.incognito);
  const auto snapshot = settings->snapshot(Language::zh);
  EXPECT_FALSE(snapshot.learningEnabled);
  EXPECT_TRUE(snapshot.incognito);
}

TEST_F(SettingsTest, SnapshotReadsEverySourceWithItsRule) {
  settings->set(Key::typoCorrection, false);
  store("mvf.encoding", "android");
  store("zh.fuzzyMask", (std::int64_t{1} << 33) + 5);
  store("zh.layoutMode", 7);
  store("space_select", "off");
  store("zh_slash_comma", false);
  store("candidate.textScale", "large");
  for (auto language : {Language::zh, Language::bo}) {
    const auto snapshot = settings->snapshot(language);
    EXPECT_FALSE(snapshot.zhInputEditEnabled);
    EXPECT_EQ(snapshot.mvfEncoding, MongolianEncoding::androidLegacy);
    EXPECT_EQ(snapshot.zhFuzzyMask, 5u);
    EXPECT_EQ(snapshot.zhLayoutMode, 7);
    EXPECT_EQ(snapshot.spaceSelectMode, SpaceSelectMode::off);
    EXPECT_FALSE(snapshot.zhSlashCaesura);
  }
  auto latin = settings->snapshot(Language::latin);
  EXPECT_EQ(latin.commitMode, CommitMode::direct);
  // With the commit mode evened out, the Latin record equals the mvf one, so the mode is their
  // sole difference.
  latin.commitMode = CommitMode::intercept;
  EXPECT_EQ(latin, settings->snapshot(Language::mvf));
  // smart is not the raw name, which is auto, so this value is unknown and reads as the fallback,
  // also smart.
  store("space_select", "smart");
  EXPECT_EQ(settings->snapshot(Language::zh).spaceSelectMode, SpaceSelectMode::smart);
}

TEST_F(SettingsTest, PolicyUsesAFixedCacheGamma) {
  store("cacheGamma", 0.9);
  settings->set(Key::phraseInComplete, true);
  const auto policy = settings->candidatePolicy(Language::mvf);
  // The stored 0.9 is ignored; the policy carries the constant 0.15.
  EXPECT_DOUBLE_EQ(policy.cacheGamma, 0.15);
  EXPECT_TRUE(policy.phraseInComplete);
  // phraseInComplete travels as its own field and does not alter the flags.
  EXPECT_EQ(policy.recallFlags, RecallFlags(RecallFlags::all));
  EXPECT_EQ(policy, settings->candidatePolicy(Language::zh));
}

}  // namespace
}  // namespace tolv::core
