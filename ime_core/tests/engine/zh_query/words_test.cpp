/*
 * Checks three lookups of the engine: the text behind a word id, the ids of the last two context
 * tokens, and the graph built from typed keys. The id tests compare against words placed in small
 * lexicons, and the graph test compares the engine's edges with those of a direct call to the
 * builder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/engine/scoring_lexicons.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;

// Ids from 0x80000000 up index the user's own words, and lower ids index the lexicon. Lexicon ids
// do not follow the order of the source: 中 is listed second and has id 0. An id past the end of
// the user list gives an empty text.
TEST(ZhWord, ReadsLexiconAndUserWords) {
  LanguageFolder folder;
  Engine engine = folder.shell("zh", {{"你好", 3}, {"中", 1}});
  engine.runtime_mut().zh_words.add("西安", "xi'an", 1, 0);
  EXPECT_EQ(engine.zh_word(0), "中");
  EXPECT_EQ(engine.zh_word(0x80000000), "西安");
  EXPECT_EQ(engine.zh_word(0x80000001), "") << "past the user list";

  engine.set_user(*user_model::UserModel::create("zh", std::nullopt, std::nullopt, false, false));
  EXPECT_EQ(engine.zh_word(0x80000000), "") << "the attached model's list is in effect";
}

// The first id is the last token's and the second is that of the token before it. The probability
// lexicon marks an unlisted word with its own id and drops what precedes a sentence start. The
// count lexicon leaves an unlisted last word empty together with the one before it, but keeps 我
// before <s>.
TEST(ZhContextIds, NamesTheLastTwoTokens) {
  LanguageFolder folder;
  const Engine probability = Engine::create(folder.lexicon(testing::probability_lexicon()));
  const Engine count = Engine::create(folder.lexicon(testing::count_lexicon("latin", false)));
  // The ids are looked up in each lexicon separately, since a word's id belongs to the lexicon
  // that holds it.
  const std::uint32_t i_v5 = *probability.assets().lexicon.word_id("我");
  const std::uint32_t we_v5 = *probability.assets().lexicon.word_id("我们");
  const std::uint32_t i_v3 = *count.assets().lexicon.word_id("我");
  const std::uint32_t we_v3 = *count.assets().lexicon.word_id("我们");
  const auto none = std::optional<std::uint32_t>();
  struct Case {
    std::vector<std::string> tokens;
    ZhContextIds v5;
    ZhContextIds v3;
  };
  const Case cases[] = {
      {{}, {kSentenceStartId, none}, {none, none}},
      {{"我", "<s>"}, {kSentenceStartId, none}, {kSentenceStartId, i_v3}},
      {{"外", "<s>"}, {kSentenceStartId, none}, {kSentenceStartId, none}},
      {{"我们"}, {we_v5, none}, {we_v3, none}},
      {{"我", "我们"}, {we_v5, i_v5}, {we_v3, i_v3}},
      {{"<s>", "我们"}, {we_v5, kSentenceStartId}, {we_v3, kSentenceStartId}},
      {{"外", "我们"}, {we_v5, kUnknownWordId}, {we_v3, none}},
      {{"我", "外"}, {kUnknownWordId, i_v5}, {none, none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.tokens));
    EXPECT_EQ(probability.zh_context_ids(c.tokens), c.v5);
    EXPECT_EQ(count.zh_context_ids(c.tokens), c.v3);
  }
}

TEST(ZhInputGraph, BuildsWithTheEngineSwitches) {
  LanguageFolder folder;
  Engine engine = folder.shell("zh", {{"中", 1}});
  const pinyin::SyllableTable& table = *engine.assets().zh->table;
  // Flattens a graph to plain tuples so that two builds can be compared edge by edge. A failed or
  // absent graph is reported and becomes an empty list.
  const auto edges = [](const pinyin::DagBuild& build) {
    EXPECT_TRUE(build.ok() && build->has_value());
    std::vector<std::tuple<int, int, int, int, int, int>> out;
    if (build.ok() && build->has_value()) {
      for (const pinyin::SylEdge& e : (*build)->edges)
        out.emplace_back(e.from, e.to, e.sid, e.abbreviated, e.corrected, e.swap);
    }
    return out;
  };
  // The recall flags go to the engine, and the last two fields are the options the builder should
  // then receive. Between the two zhnog rows only bit 0x2 changes, and it moves the typo mode from
  // none to all.
  struct Case {
    const char* keys;
    std::uint32_t recall;
    bool abbreviations;
    std::uint8_t typos;
  };
  const Case cases[] = {
      {"'x", 0x3, false, pinyin::kTypoAll},  // one key besides the apostrophe
      {"xx", 0x3, true, pinyin::kTypoAll},   // fuzzy and edit: typos
      {"zhnog", 0x1, true, pinyin::kTypoNone},
      {"zhnog", 0x3, true, pinyin::kTypoAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    engine.set_recall_flags(c.recall);
    EXPECT_EQ(
        edges(engine.zh_input_graph_controlled(c.keys, 0, 0, nullptr)),
        edges(pinyin::build_dag_options_controlled(table, c.keys, 0, 0, c.abbreviations, c.typos, nullptr)));
  }
  // If both modes gave the same edges here, the zhnog rows would pass whichever mode the engine
  // chose.
  EXPECT_NE(
      edges(pinyin::build_dag_options_controlled(table, "zhnog", 0, 0, true, pinyin::kTypoAll, nullptr)),
      edges(pinyin::build_dag_options_controlled(table, "zhnog", 0, 0, true, pinyin::kTypoNone, nullptr)))
      << "the cases tell the typo modes apart";
  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(engine.zh_input_graph_controlled("zhong", 0, 0, &token).ok());
  // A language without this graph is a success holding no value, unlike the cancelled call above,
  // which is an error. Callers have to test for both.
  const Engine latin = folder.shell("latin", {{"a", 1}});
  const auto none = latin.zh_input_graph_controlled("zhong", 0, 0, nullptr);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
}

}  // namespace
}  // namespace ime::engine
