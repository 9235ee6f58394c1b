/*
 * Checks the built-in preset phrases of each input language, and how a phrase store takes them in
 * without disturbing what it already holds.
 */
#include "TolvCore/Phrases/phrase_presets.h"

#include <gtest/gtest.h>

#include "TolvCore/Base/language.h"
#include "TolvCore/tests/Phrases/phrase_fixture.h"

namespace tolv::core {
namespace {

using testing::PhraseStoreTest;

TEST(PhrasePresets, EveryInputLanguageHasEightValidPresets) {
  // Goes through every language row, so a newly added language fails here until it has presets.
  for (const auto& [language, code] : RawValues<Language>::rows) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(PhrasePresets::has(code));
    const auto presets = PhrasePresets::forLanguage(code);
    ASSERT_EQ(presets.size(), 8u);
    for (std::size_t i = 0; i < presets.size(); ++i) {
      EXPECT_EQ(presets[i].first, "preset:" + std::string(code) + ":" + std::to_string(i + 1));
      // Seeding passes over presets that normalize refuses, so one that failed this check would
      // silently go missing.
      EXPECT_TRUE(PhraseStore::normalize(presets[i].first, presets[i].second, "", 0));
    }
  }
  EXPECT_EQ(PhrasePresets::forLanguage("zh")[0].second, "好的");
  EXPECT_EQ(PhrasePresets::forLanguage("latin")[7].second, "Good night");
  // The traditional Mongolian texts keep their vowel separators.
  EXPECT_EQ(PhrasePresets::forLanguage("mvf")[1].second, "ᠪᠠᠶᠠᠷᠯᠠᠯ\u180Eᠠ");
  EXPECT_FALSE(PhrasePresets::has(""));
  EXPECT_TRUE(PhrasePresets::forLanguage("").empty());
  EXPECT_TRUE(PhrasePresets::forLanguage("en").empty());
}

TEST_F(PhraseStoreTest, SeedingAddsMissingPresetsAfterTheStoredPhrases) {
  ASSERT_TRUE(store->upsert("mine", "mine", "", 4, false));
  posted.clear();
  EXPECT_EQ(store->seedPresets(PhrasePresets::forLanguage("zh")), 8u);
  const auto all = store->all();
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(all[1].id, "preset:zh:1");
  // Numbering goes on from the highest stored order: after 4 the eight presets get 5 to 12.
  EXPECT_EQ(all[1].sortOrder, 5);
  EXPECT_EQ(all[8].id, "preset:zh:8");
  EXPECT_EQ(all[8].sortOrder, 12);
  // Eight new phrases make one announcement, and it is not marked as local.
  EXPECT_EQ(postedLocal(), (std::vector<std::string>{"false"}));

  EXPECT_EQ(store->seedPresets(PhrasePresets::forLanguage("zh")), 0u);
  EXPECT_EQ(posted.size(), 1u);
  // Only the record of seeded languages keeps a deleted preset from coming back.
  ASSERT_TRUE(store->remove("preset:zh:3"));
  EXPECT_EQ(store->seedPresets(PhrasePresets::forLanguage("zh")), 1u);
  // The preset comes back at the end, at 12 + 1, not in its old place.
  EXPECT_EQ(store->get("preset:zh:3")->sortOrder, 13);
}

TEST_F(PhraseStoreTest, SeedingAnEmptyStoreNumbersFromZeroAndPassesOverInvalidPresets) {
  EXPECT_EQ(store->seedPresets(
                {{"preset:x:1", "one"}, {"bad id", "skipped"}, {"preset:x:2", " "}, {"preset:x:3", "three"}}),
            2u);
  EXPECT_EQ(store->get("preset:x:1")->sortOrder, 0);
  // Refused presets use up no number, so the fourth entry gets 1.
  EXPECT_EQ(store->get("preset:x:3")->sortOrder, 1);
}

}  // namespace
}  // namespace tolv::core
