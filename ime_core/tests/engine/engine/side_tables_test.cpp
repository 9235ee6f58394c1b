#include <gtest/gtest.h>

#include <limits>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "mongolian/gb2010/gb2010.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;

const std::string kNnbsp = "\u202F";

TEST(BlockList, BlocksEntriesAndAdjacentPairsByKind) {
  LanguageFolder folder;
  Engine engine = folder.shell("latin", {{"a", 1}});
  const auto load = engine.load_blocklist(
      folder.write("block.tsv",
                   "a b c\tblock_assoc\nx\u3000 y\tblock_word\tmore\nsolo\tblock_word\n#p q\tblock_word\n"
                   "m n\tBlock_word\nm n\tblock_words\n\tblock_word\nonly\n"));
  ASSERT_TRUE(load.ok());
  EXPECT_EQ(load->taken, 3u);
  EXPECT_EQ(load->skipped, 4u);
  const EngineAssets& a = engine.assets();
  EXPECT_EQ(a.side.block_entries, (std::unordered_set<std::string>{"a b c", "x\u3000 y", "solo"}));
  EXPECT_EQ(a.side.block_words, (std::unordered_set<std::string>{"x\u3000 y", "solo"}));
  EXPECT_TRUE(engine.pair_blocked("a", "b"));
  EXPECT_TRUE(engine.pair_blocked("b", "c"));
  EXPECT_FALSE(engine.pair_blocked("a", "c"));
  EXPECT_TRUE(engine.pair_blocked("x", "y")) << "ideographic space is white space";
  EXPECT_EQ(a.side.block_word_pairs.size(), 1u);
  EXPECT_TRUE(a.side.block_word_pairs.at("x").contains("y"));
}

TEST(KeyMap, TakesFirstCharactersAndExactlyThreeFields) {
  LanguageFolder folder;
  Engine engine = folder.shell("latin", {{"a", 1}});
  const auto load = engine.load_keymap(
      folder.write("keymap.tsv", "ab\tö\t0.5\na\te\t1e0\na\te\t2\t9\n#a\tz\t1\nb\t\t1\nb\tc\t 1\nb\tc\tx\n"));
  ASSERT_TRUE(load.ok());
  EXPECT_EQ(load->taken, 2u);
  EXPECT_EQ(load->skipped, 4u);
  using Subs = std::vector<std::pair<char32_t, double>>;
  EXPECT_EQ(engine.assets().side.keymap.at(U'a'), (Subs{{U'ö', 0.5}, {U'e', 1.0}}));
  EXPECT_EQ(engine.assets().side.keymap.size(), 1u);
}

TEST(Merge, AcceptsOneUnitFormsAndFeedsMongolianTokens) {
  LanguageFolder folder;
  Engine engine = folder.shell("mvf", {{"a", 1}});
  const std::string letter = "\u1820";
  const auto load =
      engine.load_merge(folder.write("merge.tsv", "t1\t" + kNnbsp + kNnbsp + letter + "\nt2\t" + letter +
                                                      kNnbsp + letter + "\n#t3\tx\nt4\t\n\tx\nt5\n"));
  ASSERT_TRUE(load.ok());
  EXPECT_EQ(load->taken, 1u);
  EXPECT_EQ(load->skipped, 4u);
  EXPECT_EQ(engine.assets().side.merge_map.at("t1"), kNnbsp + kNnbsp + letter);
  EXPECT_EQ(engine.norm_token("t1"), kNnbsp + kNnbsp + letter);
  EXPECT_EQ(engine.norm_token("t9"), "t9");
  // A suffix token is folded and never looked up.
  EXPECT_EQ(engine.norm_token(kNnbsp + "\u1823\u180B\u1836"), kNnbsp + "\u1824\u1822");

  Engine latin = folder.shell("latin", {{"a", 1}});
  ASSERT_TRUE(latin.load_merge(folder.write("m2.tsv", "t1\tx\n")).ok());
  EXPECT_EQ(latin.norm_token("t1"), "t1") << "only Mongolian tokens merge";
}

TEST(StemBigram, OrdersStemsByBytesAndKeepsLineOrderWithin) {
  LanguageFolder folder;
  Engine engine = folder.shell("latin", {{"a", 1}});
  ASSERT_TRUE(engine.load_stem_bigram(folder.write("old.tsv", "old\tx\t1\n")).ok());
  const auto load = engine.load_stem_bigram(
      folder.write("s.tsv", "b\tz\t2\na\ty\t+5\nb\tw\t1\nb\tw\t1\tx\nc\tq\n#a\tq\t1\n"));
  ASSERT_TRUE(load.ok());
  EXPECT_EQ(load->taken, 4u);
  EXPECT_EQ(load->skipped, 2u);
  const FlatStrPairsMap& map = engine.assets().side.stem_bigram;
  ASSERT_EQ(map.size(), 3u) << "a load replaces the table";
  EXPECT_EQ(map.key_at(0), "#a");
  EXPECT_EQ(map.key_at(1), "a");
  EXPECT_EQ(map.key_at(2), "b");
  const auto [begin, end] = map.val_range(2);
  ASSERT_EQ(end - begin, 2u);
  EXPECT_EQ(map.val_at(begin), (std::pair<std::string_view, std::uint64_t>{"z", 2}));
  EXPECT_EQ(map.val_at(begin + 1), (std::pair<std::string_view, std::uint64_t>{"w", 1}));
}

TEST(NumBigram, TakesLexiconWordsAndSumsCounts) {
  LanguageFolder folder;
  Engine engine = folder.shell("latin", {{"a", 1}, {"b", 1}});
  ASSERT_TRUE(engine.load_num_bigram(folder.path("missing.tsv")).ok());
  EXPECT_EQ(engine.assets().side.num_bigram_total, 0u);
  ASSERT_TRUE(engine.load_num_bigram(folder.write("zero.tsv", "a\t0\n")).ok());
  EXPECT_EQ(engine.assets().side.num_bigram_total, 1u);
  const auto load = engine.load_num_bigram(folder.write("n.tsv", "a\t3\nzz\t4\nb\t5\t1\nb\t6\n"));
  ASSERT_TRUE(load.ok());
  EXPECT_EQ(load->skipped, 2u);
  EXPECT_EQ(engine.assets().side.num_bigram.size(), 3u);
  EXPECT_EQ(engine.assets().side.num_bigram_total, 9u);
}

TEST(NumBigram, TotalSaturatesInsteadOfWrappingBelowACount) {
  LanguageFolder folder;
  Engine engine = folder.shell("latin", {{"a", 1}, {"b", 1}});
  ASSERT_TRUE(engine.load_num_bigram(folder.write("n.tsv", "a\t5\nb\t18446744073709551615\n")).ok());
  EXPECT_EQ(engine.assets().side.num_bigram.size(), 2u);
  EXPECT_EQ(engine.assets().side.num_bigram_total, std::numeric_limits<std::uint64_t>::max());
}

TEST(TableFiles, CrLfAndLfGiveTheSameTablesAndAFinalCrStays) {
  LanguageFolder folder;
  Engine lf = folder.shell("latin", {{"a", 1}});
  Engine crlf = folder.shell("latin", {{"a", 1}});
  ASSERT_TRUE(lf.load_merge(folder.write("lf.tsv", "a\tb\nc\td\n")).ok());
  ASSERT_TRUE(crlf.load_merge(folder.write("crlf.tsv", "a\tb\r\nc\td\r\n")).ok());
  EXPECT_EQ(lf.assets().side.merge_map, crlf.assets().side.merge_map);
  ASSERT_TRUE(lf.load_merge(folder.write("cr.tsv", "e\tf\r")).ok());
  EXPECT_EQ(lf.assets().side.merge_map.at("e"), "f\r");
}

TEST(Gb2010, OnlyMongolianEnginesHandOverTheTable) {
  LanguageFolder folder;
  const auto file = folder.write("gb.tsv", "not a table\n");
  Engine bo = folder.shell("bo", {{"a", 1}});
  const std::string probe = "\u1820";
  const std::string before = gb2010::to_gb2010(probe);
  bo.load_gb2010(file);
  EXPECT_EQ(gb2010::to_gb2010(probe), before);
}

}  // namespace
}  // namespace ime::engine
