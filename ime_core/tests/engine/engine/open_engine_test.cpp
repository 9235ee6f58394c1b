#include "engine/engine/open_engine.h"

#include <gtest/gtest.h>

#include "engine/engine/engine_fixture.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;

TEST(OpenEngine, LoadsEveryTableBesideTheLexiconAndCountsBadLines) {
  LanguageFolder folder;
  folder.lexicon("mn_cyrl", {{"сар", 5}, {"сайн", 3}}, {{"сайн сар", 2}});
  folder.write("mn_cyrl_block.tsv", "сар сайн\tblock_word\nbroken line\n");
  folder.write("mn_cyrl_suffix_table.tsv", "ын\t\tback\t\t4\n");
  folder.write("mn_cyrl_suffix_chain.tsv", "ын\tын\n");
  folder.write("mn_cyrl_phrase_code.tsv", "ss\tсайн сар\n");
  folder.write("mn_cyrl_num_bigram.tsv", "сар\t2\nnot a word\t1\n");
  auto opened = open_engine(folder.lexicon_path("mn_cyrl"), 0);
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  const EngineAssets& a = opened->engine.assets();
  EXPECT_EQ(a.side.block_words.size(), 1u);
  EXPECT_EQ(a.suffixes.suffix_chains.at("ын").size(), 1u);
  EXPECT_EQ(a.indexes.abbrev_map.size(), 1u);
  EXPECT_EQ(a.side.num_bigram_total, 2u);
  EXPECT_EQ(a.indexes.prefix_idx.size(), 5u) << "с, са, сар, сай, сайн";
  std::vector<std::string> files;
  for (const TableLoad& load : opened->loads) files.push_back(load.file);
  EXPECT_EQ(files, (std::vector<std::string>{
                       "mn_cyrl_suffix_raw.tsv", "mn_cyrl_block.tsv", "mn_cyrl_keymap.tsv",
                       "mn_cyrl_suffix_table.tsv", "mn_cyrl_translit.tsv", "mn_cyrl_phrase_code.tsv",
                       "mn_cyrl_suffix_code.tsv", "mn_cyrl_suffix_chain.tsv", "mn_cyrl_phrase_wl.tsv",
                       "mn_cyrl_merge.tsv", "mn_cyrl_s2t.tsv", "mn_cyrl_reading.tsv",
                       "mn_cyrl_stem_bigram.tsv", "mn_cyrl_num_bigram.tsv"}));
  EXPECT_EQ(opened->loads[1].count.skipped, 1u);
  EXPECT_FALSE(opened->loads[2].count.read);
}

TEST(OpenEngine, ReportsLexiconFailuresAndOpensChineseWithItsReadings) {
  LanguageFolder folder;
  auto missing = open_engine(folder.path("none.imlx"), 0);
  ASSERT_FALSE(missing.ok());
  EXPECT_FALSE(missing.error().message.empty());
  folder.lexicon("zh", {{"中", 1}});
  folder.write("zh_translit.tsv", "中\tzhong\n");
  auto chinese = open_engine(folder.lexicon_path("zh"), 0);
  ASSERT_TRUE(chinese.ok()) << chinese.error().message;
  const auto* index = chinese->engine.assets().translit.prefix_index();
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->entry_count(), 1u);
  EXPECT_EQ(index->edge_count(), 1u);
}

}  // namespace
}  // namespace ime::engine
