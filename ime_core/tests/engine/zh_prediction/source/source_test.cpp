/*
 * Tests what a source sets up once and what it answers about words: the unigram index, ids and
 * texts, blocked words and the query state that a reset clears. The index belongs to the engine's
 * shared assets, so sources over the same assets get the same object and only the first one pays
 * for building it. Lexicon words and external words, which come from personal pairs, go through
 * one id type. The fixture loads the block list and the pairs before a test creates its source.
 */
#include "engine/zh_prediction/source/source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/zh_prediction/source/chinese_source_fixture.h"

namespace ime::zh_prediction::source {
// gtest finds this printer by argument-dependent lookup, which does not look into the unnamed
// namespace below, so it has to stay out here.
void PrintTo(const VocabularyPosition& position, std::ostream* out) {
  *out << "(" << position.found << ", " << position.position << ")";
}

namespace {

using engine::Engine;
using Group = PrefixIndex::Group;
using testing::chinese_source;

// In byte order: 中 中国 人 人们 你 你好 好 𠀀 𠀀人. The first characters 你
// and 好 have equal mass, 人 none, U+20000 is astral.
const std::vector<tolv::tools::WordValue> kWords = {{"好", 6},   {"中国", 5}, {"中", 3},
                                                    {"人", 0},   {"人们", 0}, {"你", 4},
                                                    {"你好", 2}, {"𠀀", 1},   {"𠀀人", 2}};

class SourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine
                    .load_blocklist(folder.write("zh_block.tsv",
                                                 "好\tblock_word\n人们 中国\tblock_assoc\n人们\tblock_assoc\n"
                                                 "不在\tblock_word\n"))
                    .ok());
    engine.runtime_mut().personal.pairs.set_flat("中\x1F朋友", 2.0);
    // 中国 is already a lexicon word, so this pair adds no external word and 朋友 remains the only
    // one.
    engine.runtime_mut().personal.pairs.set_flat("中\x1F中国", 1.0);
  }

  // Throws on failure, which fails the test.
  Source make(const Engine& over) {
    Result<Source> made = Source::create(over, nullptr);
    if (!made.ok()) throw std::runtime_error(made.error().message);
    return std::move(made).value();
  }

  testing::LanguageFolder folder;
  Engine engine = Engine::create(folder.lexicon(chinese_source(kWords)));
};

TEST_F(SourceTest, IndexesTheLexiconsUnigrams) {
  Source source = make(engine);
  // Entry i is the mass of the words before id i, so a range [lo, hi) weighs sums[hi] - sums[lo].
  // 你 and 你好 are ids 4 and 5: 14 - 8 = 6. The repeated 8 comes from 人 and 人们, which have no mass.
  EXPECT_EQ(source.prefix_sums(), (std::vector<std::uint64_t>{0, 3, 8, 8, 8, 12, 14, 20, 21, 23}));
  EXPECT_EQ(source.first_chars(), (std::vector<char32_t>{U'中', U'中', U'人', U'人', U'你', U'你', U'好',
                                                         U'\U00020000', U'\U00020000'}));
  EXPECT_EQ(source.root()->groups,
            (std::vector<Group>{{U'中', 8}, {U'人', 0}, {U'你', 6}, {U'好', 6}, {U'\U00020000', 3}}));
  EXPECT_EQ(source.root()->hi, 9u);
  // Ordered by falling mass. 人 is left out for having none, and the tie at 6 keeps 你 before 好, in
  // character order.
  EXPECT_EQ(*source.first_descending(),
            (std::vector<Group>{{U'中', 8}, {U'你', 6}, {U'好', 6}, {U'\U00020000', 3}}));
  // 人 has no mass and is not counted here either, so three of the four BMP characters remain.
  EXPECT_EQ(source.bmp_groups(), 3u);
  EXPECT_EQ(source.astral_groups(), 1u);
  EXPECT_EQ(source.scale(), testing::kChineseScale);
  const auto stats = source.stats().snapshot();
  EXPECT_EQ(stats.at("init_words"), 9u);
  EXPECT_EQ(stats.at("init_unigram_items"), 9u);
  EXPECT_EQ(stats.at("index_bytes"), 260u);

  // The shared answer for a prefix with no extensions: an empty range, no groups and nothing
  // remaining.
  const FilteredPrefix& empty = *source.empty_filtered();
  EXPECT_TRUE(empty.index->groups.empty());
  EXPECT_EQ(empty.index->lo, empty.index->hi);
  EXPECT_EQ(empty.remaining, 0u);
  EXPECT_FALSE(source.observation_slot().has_value());
}

TEST_F(SourceTest, SharesTheStaticIndexOfTheSameAssets) {
  Source first = make(engine);
  const Engine view = Engine::from_shared_assets(engine.shared_assets());
  Source second = make(view);
  EXPECT_EQ(first.root(), second.root());
  EXPECT_EQ(first.first_descending(), second.first_descending());
  // Compares addresses, since equal contents would also be found in an index built twice.
  EXPECT_EQ(&first.prefix_sums(), &second.prefix_sums());
  const auto stats = second.stats().snapshot();
  // The second source built nothing, so its construction counters stay 0, while the index size is
  // still reported.
  EXPECT_EQ(stats.at("init_words"), 0u);
  EXPECT_EQ(stats.at("init_unigram_items"), 0u);
  EXPECT_EQ(stats.at("init_elapsed_ns"), 0u);
  EXPECT_EQ(stats.at("index_bytes"), 260u);

  // Other assets get their own index.
  testing::LanguageFolder other_folder;
  const Engine other = Engine::create(other_folder.lexicon(chinese_source({{"中", 1}, {"人", 2}})));
  Source third = make(other);
  EXPECT_NE(third.root(), first.root());
  EXPECT_EQ(third.prefix_sums(), (std::vector<std::uint64_t>{0, 1, 3}));
  EXPECT_EQ(third.stats().init_words, 2u);
}

TEST_F(SourceTest, RacingSourcesShareOneIndex) {
  const Engine views[] = {engine, engine};
  std::shared_ptr<const PrefixIndex> roots[2];
  std::thread racers[2];
  // The thread takes i by value because the loop goes on changing it. Each thread writes its own
  // slot, and the slots are read only after both joins.
  for (int i = 0; i < 2; ++i) racers[i] = std::thread([&, i] { roots[i] = make(views[i]).root(); });
  for (std::thread& racer : racers) racer.join();
  ASSERT_NE(roots[0], nullptr);
  EXPECT_EQ(roots[0], roots[1]);
  EXPECT_EQ(roots[0], make(engine).root());
}

TEST_F(SourceTest, RefusesACountLexiconAndCachesNothing) {
  const Engine old = folder.shell("zh", {{"中", 1}, {"人", 2}});
  const Result<Source> made = Source::create(old, nullptr);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().message, kNotChineseSourceLexicon);
  // A refused lexicon leaves the shared slot empty, so no later source can pick up an index from
  // the failed attempt.
  EXPECT_EQ(old.assets().zh_prediction_static_index.get(), nullptr);
}

TEST_F(SourceTest, CancelledConstructionCachesNothing) {
  ImeQueryToken token;
  token.cancel();
  const Result<Source> made = Source::create(engine, &token);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().message, "cancelled");
  // The fixture is new for each test and no source was made before this one, so a filled slot
  // could only come from the cancelled call.
  EXPECT_EQ(engine.assets().zh_prediction_static_index.get(), nullptr);
}

TEST_F(SourceTest, FindsTheLowerBoundOfAText) {
  Source source = make(engine);
  struct Case {
    const char* text;
    VocabularyPosition expected;
  };
  // The position is where the text stands or would be inserted. 中华 sorts after 中 (0) and before 中国
  // (1), so it gives 1 and is not found; 𠀀人们 sorts after every word and gives 9, one past the last
  // id.
  const Case cases[] = {
      {"", {false, 0}},     {"丁", {false, 0}},     {"中", {true, 0}},      {"中华", {false, 1}},
      {"中国", {true, 1}},  {"中国人", {false, 2}}, {"人们", {true, 3}},    {"好", {true, 6}},
      {"好人", {false, 7}}, {"𠀀人", {true, 8}},    {"𠀀人们", {false, 9}}, {"a", {false, 0}},
  };
  std::uint64_t calls = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::uint64_t comparisons = source.stats().range_comparisons;
    const std::uint64_t visits = source.stats().word_visits;
    EXPECT_EQ(source.word_id(c.text), c.expected);
    EXPECT_EQ(source.stats().word_id_calls, ++calls);
    // A binary search over 9 words probes 3 or 4 of them; a text below the
    // end reads the word at its position once more.
    const std::uint64_t probes = source.stats().range_comparisons - comparisons;
    EXPECT_TRUE(probes == 3 || probes == 4) << probes;
    EXPECT_EQ(source.stats().word_visits - visits, probes + (c.expected.position < 9 ? 1 : 0));
  }

  ImeQueryToken token;
  token.cancel();
  const Result<VocabularyPosition> cancelled = source.word_id_controlled("中", &token);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().message, "cancelled");
}

TEST_F(SourceTest, NamesLexiconWordsBeforeExternalOnes) {
  Source source = make(engine);
  // 朋友 follows 中 in the personal pairs but is no lexicon word; 中国 is.
  ASSERT_EQ(source.catalog().external_words().size(), 1u);
  EXPECT_EQ(source.vocabulary_id("中国", nullptr).value(), WordId::lexicon(1));
  EXPECT_EQ(source.vocabulary_id("朋友", nullptr).value(), WordId::external(0));
  // A text known to neither the lexicon nor the catalog is a successful answer without an id, not
  // an error.
  EXPECT_EQ(source.vocabulary_id("朋", nullptr).value(), std::nullopt);

  ImeQueryToken token;
  token.cancel();
  const auto cancelled = source.vocabulary_id("朋友", &token);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().message, "cancelled");
}

TEST_F(SourceTest, WordTextsRoundTripThroughIds) {
  Source source = make(engine);
  for (std::uint32_t i = 0; i < 9; ++i) {
    const Result<std::string_view> text = source.surface(WordId::lexicon(i));
    ASSERT_TRUE(text.ok()) << text.error().message;
    EXPECT_EQ(*text, source.word(i));
    EXPECT_EQ(source.vocabulary_id(*text, nullptr).value(), WordId::lexicon(i));
  }
  const Result<std::string_view> external = source.surface(WordId::external(0));
  ASSERT_TRUE(external.ok());
  EXPECT_EQ(*external, "朋友");
  EXPECT_EQ(source.vocabulary_id(*external, nullptr).value(), WordId::external(0));

  struct Case {
    const char* name;
    WordId word;
    const char* error;
  };
  // The sentence start and the absent context are valid in a context but have no text, so they are
  // refused with the same error as an id past the vocabulary.
  const Case cases[] = {
      {"past the vocabulary", WordId::lexicon(9), kInvalidTargetWordId},
      {"past the external words", WordId::external(1), "invalid_external_word_id"},
      {"sentence start", WordId::sentence_start(), kInvalidTargetWordId},
      {"no context", WordId::no_context(), kInvalidTargetWordId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<std::string_view> text = source.surface(c.word);
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error().message, c.error);
  }
}

TEST_F(SourceTest, CollectsTheWordsOfEveryBlockList) {
  user_model::UserModel model =
      *user_model::UserModel::create("zh", std::nullopt, std::nullopt, false, false);
  model.model_mut().block_list.blocked = {"中", "不在"};
  model.model_mut().block_list.block_word = {"𠀀"};
  // Copied before the user model is set, so it has the engine's block list alone and shows what
  // the user's lists add: 中 (0) and 𠀀 (7).
  const Engine plain = engine;
  engine.set_user(model);
  // The engine's: 好 (a word), 人们 (a pair text alone); its pair text
  // "人们 中国" and 不在 are no lexicon words.
  EXPECT_EQ(make(plain).blocked_ids(), (std::set<std::uint32_t>{3, 6}));
  EXPECT_EQ(make(engine).blocked_ids(), (std::set<std::uint32_t>{0, 3, 6, 7}));
}

TEST_F(SourceTest, ResetKeepsOnlyWhatOutlivesAQuery) {
  Source source = make(engine);
  // Evidence rows are numbered in the order they are first asked for, and asking again for 中
  // returns its old number 0.
  ASSERT_EQ(source.evidence_at("中", nullptr).value(), 0u);
  ASSERT_EQ(source.evidence_at_with_digit("", true, nullptr).value(), 1u);
  EXPECT_EQ(source.evidence_at("中", nullptr).value(), 0u);
  (void)source.word_id("中国");
  (void)source.word(3);
  // Makes sure there is something to clear; otherwise the zero checks below could pass on counters
  // that never moved.
  ASSERT_GT(source.stats().word_visits, 0u);

  source.reset_query();
  // Walks the whole snapshot, so a newly added counter must also read 0 after a reset unless it is
  // exempted here. The elapsed time is skipped because its value varies between runs.
  for (const auto& [name, value] : source.stats().snapshot()) {
    SCOPED_TRACE(name);
    if (name == "init_words" || name == "init_unigram_items") {
      EXPECT_EQ(value, 9u);
    } else if (name == "index_bytes") {
      EXPECT_EQ(value, 260u);
    } else if (name != "init_elapsed_ns") {
      EXPECT_EQ(value, 0u);
    }
  }
  EXPECT_EQ(source.catalog().row_count(), 0u);
  EXPECT_EQ(source.catalog().external_words().size(), 1u);
  EXPECT_EQ(source.blocked_ids(), (std::set<std::uint32_t>{3, 6}));
  EXPECT_FALSE(source.observation_slot().has_value());
  // Rows are numbered afresh.
  EXPECT_EQ(source.evidence_at("人", nullptr).value(), 0u);
}

}  // namespace
}  // namespace ime::zh_prediction::source
