/*
 * Checks how an engine is set up and how its copies share state. Views made from one another hold
 * the same assets, and the loaders change those assets only while a single holder exists. The
 * runtime is instead copied when a shared view asks to change it. Two comparisons are tested: one
 * for the query configuration, and a stricter one that also requires the same runtime object. The
 * remaining tests cover the language defaults, the recall mask and phrase display.
 */
#include "engine/engine/engine.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/engine/engine_fixture.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;

TEST(EngineShell, PicksSeparatorAndChineseAssetsByExactLanguageCode) {
  struct Case {
    const char* lang;
    const char* separator;
    bool chinese;
  };
  // The near misses "b", "bod" and "ZH" show that neither a prefix, a longer code nor another
  // letter case counts as a match.
  const Case cases[] = {{"bo", "\u0F0B", false}, {"b", " ", false},  {"bod", " ", false}, {"", " ", false},
                        {"zh", " ", true},       {"ZH", " ", false}, {"mvf", " ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    LanguageFolder folder;
    const Engine engine = folder.shell(c.lang, {{"a", 1}});
    EXPECT_EQ(engine.assets().word_separator, c.separator);
    EXPECT_EQ(engine.assets().zh.has_value(), c.chinese);
    EXPECT_EQ(engine.assets().indexes.prefix_idx.size(), 0u) << "the shell builds no main index";
    EXPECT_EQ(engine.assets().translit.size(), 0u);
    // Chinese alone gets the lexical prefix index, over no entries.
    const auto* prefix_index = engine.assets().translit.prefix_index();
    EXPECT_EQ(prefix_index != nullptr, c.chinese);
    if (prefix_index) {
      EXPECT_EQ(prefix_index->node_count(), 2u);
    }
  }
}

TEST(EngineShell, RecallMaskFollowsFuzzyFlagAndIgnoresHighBits) {
  LanguageFolder folder;
  // The fuzzy flag decides only the lowest bit: 0x3fe without it, 0x3ff with it.
  EXPECT_EQ(Engine::shell(folder.lexicon("latin", {{"a", 1}}), false).recall_flags(), 0x3feu);
  Engine engine = Engine::with_flags(folder.lexicon("latin", {{"a", 1}}), true);
  EXPECT_EQ(engine.recall_flags(), 0x3ffu);
  EXPECT_EQ(Engine::with_flags(folder.lexicon("latin", {{"a", 1}}), false).recall_flags(), 0x3feu);
  // Only the low ten bits are kept: 0xfffff405 masked with 0x3ff leaves 0x005.
  engine.set_recall_flags(0xfffff405u);
  EXPECT_EQ(engine.recall_flags(), 0x005u);
  // A view made from shared assets does not inherit the 0x005 set above; it starts with all ten
  // bits set.
  EXPECT_EQ(Engine::from_shared_assets(engine.shared_assets()).recall_flags(), 0x3ffu);
}

TEST(EngineSharing, EveryLoaderRefusesSharedAssetsAndChangesNothing) {
  LanguageFolder folder;
  Engine engine = folder.shell("latin", {{"a", 1}, {"b", 2}});
  const auto block = folder.write("block.tsv", "a b\tblock_word\n");
  const auto suffix = folder.write("suffix.tsv", "a\tx\tback\tx\t5\n");
  // This must run before the assets gain a second holder. It also leaves one suffix entry, whose
  // count is checked at the end to show that the refused load added nothing.
  ASSERT_TRUE(engine.load_suffix_table(suffix).ok());

  using Load = std::function<std::string(Engine&)>;
  const auto message = [](const auto& result) {
    return result.ok() ? std::string("ok") : result.error().message;
  };
  // Many loaders get the same block file whatever format they expect, because the refusal must
  // come back regardless of the file's contents.
  const std::pair<const char*, Load> loaders[] = {
      {"suffix_raw", [&](Engine& e) { return message(e.load_suffix_raw(block)); }},
      {"suffix_table", [&](Engine& e) { return message(e.load_suffix_table(suffix)); }},
      {"suffix_translit", [&](Engine& e) { return message(e.load_suffix_translit(block)); }},
      {"suffix_chain", [&](Engine& e) { return message(e.load_suffix_chain(block)); }},
      {"phrase_code", [&](Engine& e) { return message(e.load_phrase_code(block)); }},
      {"phrase_wl", [&](Engine& e) { return message(e.load_phrase_wl(block)); }},
      {"blocklist", [&](Engine& e) { return message(e.load_blocklist(block)); }},
      {"keymap", [&](Engine& e) { return message(e.load_keymap(block)); }},
      {"merge", [&](Engine& e) { return message(e.load_merge(block)); }},
      {"stem_bigram", [&](Engine& e) { return message(e.load_stem_bigram(block)); }},
      {"num_bigram", [&](Engine& e) { return message(e.load_num_bigram(block)); }},
      {"zh_readings", [&](Engine& e) { return message(e.load_zh_readings(block)); }},
      {"zh_s2t", [&](Engine& e) { return message(e.load_zh_s2t(block)); }},
      {"main_indexes", [&](Engine& e) { return message(e.build_main_indexes()); }},
      {"translit", [&](Engine& e) { return message(e.load_translit(block)); }},
      {"core_aux", [&](Engine& e) { return message(e.try_load_core_aux(folder.path(""))); }},
      {"translit_aux", [&](Engine& e) { return message(e.try_load_translit_aux(folder.path(""))); }},
  };
  // Holding this handle keeps the assets shared through the whole loop, and it gives the last
  // checks a direct look at them.
  const auto kept = engine.shared_assets();
  Engine copy = engine;
  for (const auto& [name, load] : loaders) {
    SCOPED_TRACE(name);
    EXPECT_EQ(load(engine), kAssetsShared);
    EXPECT_EQ(load(copy), kAssetsShared);
  }
  EXPECT_TRUE(kept->side.block_entries.empty());
  EXPECT_EQ(kept->suffixes.suffix_entries.size(), 1u);
  EXPECT_EQ(kept->indexes.prefix_idx.size(), 0u);
}

TEST(EngineSharing, DroppingTheOtherHolderMakesLoadingPossibleAgain) {
  LanguageFolder folder;
  Engine engine = folder.shell("latin", {{"a", 1}});
  { const auto other = engine.shared_assets(); }
  // The second handle ended with its inner scope, so the engine is the sole holder again and may
  // build the index in place. The single word "a" gives one prefix key.
  EXPECT_TRUE(engine.build_main_indexes().ok());
  EXPECT_EQ(engine.assets().indexes.prefix_idx.size(), 1u);
}

TEST(EngineViews, SamenessFollowsHandleIdentityAndConfiguration) {
  LanguageFolder folder;
  Engine a = folder.shell("latin", {{"a", 1}});
  Engine b = Engine::from_shared_assets(a.shared_assets());
  EXPECT_FALSE(Engine::same_query_configuration(a, b)) << "each new view has its own overlay set";
  EXPECT_FALSE(Engine::same_query_view(a, b));

  Engine copy = a;
  EXPECT_TRUE(Engine::same_query_view(a, copy));
  // Asking for write access is enough to separate the runtimes, even though nothing is written
  // through the result.
  copy.runtime_mut();
  EXPECT_FALSE(Engine::same_query_view(a, copy)) << "a shared runtime is copied before a change";
  EXPECT_TRUE(Engine::same_query_configuration(a, copy));

  Engine gamma = a;
  // The two zeros compare equal as numbers, so only a comparison of their bits can tell these
  // views apart. Setting 0.0 afterwards restores the match, which shows that the starting value is
  // positive zero.
  gamma.set_cache_gamma(-0.0);
  EXPECT_FALSE(Engine::same_query_configuration(a, gamma)) << "0.0 and -0.0 differ bit for bit";
  gamma.set_cache_gamma(0.0);
  EXPECT_TRUE(Engine::same_query_configuration(a, gamma));
  gamma.set_phrase_in_complete(true);
  EXPECT_FALSE(Engine::same_query_configuration(a, gamma));
  Engine recall = a;
  recall.set_recall_flags(0x3fe);
  EXPECT_FALSE(Engine::same_query_configuration(a, recall));
}

TEST(EngineViews, OnlyHolderOfRuntimeChangesItInPlace) {
  LanguageFolder folder;
  Engine a = folder.shell("latin", {{"a", 1}});
  const EngineRuntime* before = &a.runtime();
  EXPECT_EQ(&a.runtime_mut(), before);
}

TEST(EnginePhraseDisplay, JoinsTokensWithTheWordSeparator) {
  LanguageFolder folder;
  const Engine latin = folder.shell("latin", {{"a", 1}}, {{"a b", 1}});
  EXPECT_EQ(latin.phrase_disp(0), "a b");
  // The phrase is stored with a plain space between its tokens; the display puts the language's
  // own separator there instead.
  const Engine bo = folder.shell("bo", {{"a", 1}}, {{"ཀ ཁ", 1}});
  EXPECT_EQ(bo.phrase_disp(0), "ཀ\u0F0Bཁ");
}

}  // namespace
}  // namespace ime::engine
