#include <gtest/gtest.h>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;

using testing::abbrev_values;

TEST(PhraseCode, ScoresLexiconPhrasesAndSkipsBadCodes) {
  LanguageFolder folder;
  Engine engine =
      folder.shell("latin", {{"a", 1}, {"b", 1}}, {{"a b", 3}, {"a b", 8}, {"b a", 2}, {"solo", 9}});
  const auto load = engine.load_phrase_code(folder.write(
      "codes.tsv", "ab\ta b\nab\ta b\nBa\tb a\nx1\ta b\näb\ta b\nso\tsolo\nzz\tnot a phrase\n\tb a\n"));
  ASSERT_TRUE(load.ok());
  EXPECT_EQ(load->taken, 3u);
  EXPECT_EQ(load->skipped, 5u);
  const FlatAbbrev& map = engine.assets().indexes.abbrev_map;
  EXPECT_EQ(map.size(), 2u);
  using V = std::vector<std::pair<std::string, std::uint32_t>>;
  EXPECT_EQ(abbrev_values(map, "ab"), (V{{"a b", 8}, {"a b", 8}})) << "a new code keeps repeats";
  EXPECT_EQ(abbrev_values(map, "Ba"), (V{{"b a", 2}}));
}

TEST(PhraseCode, MergingIntoAnExistingCodeDropsRepeatsAndKeeps20) {
  LanguageFolder folder;
  std::vector<tolv::tools::WordValue> phrases;
  std::string rows;
  for (int i = 0; i < 25; ++i) {
    phrases.push_back({"p" + std::to_string(10 + i) + " x", static_cast<std::uint32_t>(i)});
    rows += "k\tp" + std::to_string(10 + i) + " x\n";
  }
  Engine engine = folder.shell("latin", {{"x", 1}}, phrases);
  ASSERT_TRUE(engine.load_phrase_code(folder.write("first.tsv", "k\tp10 x\nk\tp10 x\n")).ok());
  ASSERT_EQ(abbrev_values(engine.assets().indexes.abbrev_map, "k").size(), 2u);
  ASSERT_TRUE(engine.load_phrase_code(folder.write("second.tsv", rows)).ok());
  const auto values = abbrev_values(engine.assets().indexes.abbrev_map, "k");
  ASSERT_EQ(values.size(), 20u);
  EXPECT_EQ(values.front(), (std::pair<std::string, std::uint32_t>{"p34 x", 24}));
  EXPECT_EQ(values.back(), (std::pair<std::string, std::uint32_t>{"p15 x", 5}));
}

TEST(PhraseWhitelist, KeepsEmptyTokensAndHashLines) {
  LanguageFolder folder;
  Engine engine = folder.shell("latin", {{"a", 1}});
  const auto load = engine.load_phrase_wl(folder.write("wl.tsv", "a  b\tignored\n b\n#c d\n\nz\r\n"));
  ASSERT_TRUE(load.ok());
  EXPECT_EQ(load->taken, 4u);
  EXPECT_EQ(load->skipped, 1u);
  const EngineAssets& a = engine.assets();
  EXPECT_TRUE(
      a.phrases.phrase_wl_keys.contains("a\x1f\x1f"
                                        "b"));
  EXPECT_TRUE(
      a.phrases.phrase_wl_keys.contains("\x1f"
                                        "b"));
  EXPECT_TRUE(a.phrases.phrase_wl_forms.contains("a  b"));
  EXPECT_TRUE(a.phrases.phrase_wl_forms.contains(" b"));
  EXPECT_EQ(a.phrases.phrase_wl_heads, (std::vector<std::string>{"#c", "a", "z"}));
  EXPECT_EQ(a.indexes.abbrev_map.size(), 0u) << "only Tibetan whitelists add abbreviations";
}

TEST(PhraseWhitelist, TibetanPhrasesJoinTheAbbreviationIndex) {
  LanguageFolder folder;
  const std::string ka = "\u0F40", kha = "\u0F41", tsheg = "\u0F0B";
  Engine engine = Engine::with_flags(folder.lexicon("bo", {{ka + tsheg + kha, 4}}), true);
  ASSERT_EQ(abbrev_values(engine.assets().indexes.abbrev_map, ka + kha).size(), 1u);
  const auto load = engine.load_phrase_wl(
      folder.write("wl.tsv", ka + " " + kha + "\n" + kha + " " + ka + "\n" + ka + "\n"));
  ASSERT_TRUE(load.ok());
  using V = std::vector<std::pair<std::string, std::uint32_t>>;
  EXPECT_EQ(abbrev_values(engine.assets().indexes.abbrev_map, ka + kha), (V{{ka + tsheg + kha, 4}}))
      << "already listed";
  EXPECT_EQ(abbrev_values(engine.assets().indexes.abbrev_map, kha + ka), (V{{kha + tsheg + ka, 1}}));
  EXPECT_TRUE(engine.assets().phrases.phrase_wl_forms.contains(kha + tsheg + ka));
}

}  // namespace
}  // namespace ime::engine
