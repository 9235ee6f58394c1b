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
  EXPECT_EQ(a.suffixes.suffix_chains.find("ын")->size(), 1u);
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

// The language code names every file of the folder; one that is a path
// would read tables and write caches outside it.
TEST(OpenEngine, RefusesALanguageCodeThatLeavesTheFolder) {
  LanguageFolder folder;
  const auto inner = folder.path("inner");
  std::filesystem::create_directory(inner);
  for (const std::string lang : {"../up", "a/b"}) {
    SCOPED_TRACE(lang);
    tolv::tools::LexiconSource source;
    source.lang = lang;
    source.words = {{"word", 1}};
    const auto path = inner / "lexicon.imlx";
    ASSERT_TRUE(tolv::tools::write_lexicon_file(path, source).ok());
    auto opened = open_engine(path, kOpenWriteCaches);
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().message.find("language code"), std::string::npos) << opened.error().message;
    EXPECT_FALSE(std::filesystem::exists(folder.path("up_core.aux")));

    auto lexicon = format::Lexicon::open(path);
    ASSERT_TRUE(lexicon.ok());
    Engine engine = Engine::shell(std::move(lexicon).value(), true);
    ASSERT_TRUE(engine.build_main_indexes().ok());
    EXPECT_FALSE(engine.save_core_aux(inner));
    EXPECT_FALSE(engine.try_load_core_aux(inner)->installed);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path("up_core.aux")));
  EXPECT_FALSE(std::filesystem::exists(inner / "a"));
}

}  // namespace
}  // namespace ime::engine
