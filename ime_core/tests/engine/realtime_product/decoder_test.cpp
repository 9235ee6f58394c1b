/*
 * Runs the decoder over a folder of eleven Chinese words and checks its stages in turn: scored
 * first words, whole and partial candidates, decoded sentences, the merged stream, the selection
 * and the syllable row. The fixture builds an input graph from the keys, looks up the words on it,
 * and gives both to the decoder with a language model before the first words are prepared. The
 * graph is kept in the fixture and replaced by each new decoder, so a test that passes it on must
 * do so before building another decoder. Scoring helpers for initials and whole words are called
 * directly.
 */
#include "engine/realtime_product/decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine/engine_fixture.h"
#include "engine/realtime_product/initial_priors.h"

namespace ime::realtime_product {
namespace {

using engine::Engine;
using testing::LanguageFolder;

class RealtimeDecoder : public ::testing::Test {
 protected:
  RealtimeDecoder() : engine_(make_engine()) {}

  Engine make_engine() {
    // 二 has a value a thousand times that of 饿, so it wins on likelihood although it needs the key
    // r as well; the test of a single key depends on that gap. 中国 has no row of initials, unlike
    // 中国人, and the tests of initials depend on this.
    Engine engine = Engine::create(folder_.lexicon("zh", {{"我", 50},
                                                          {"们", 10},
                                                          {"我们", 40},
                                                          {"是", 60},
                                                          {"中", 20},
                                                          {"国", 15},
                                                          {"中国", 30},
                                                          {"人", 25},
                                                          {"中国人", 12},
                                                          {"饿", 1},
                                                          {"二", 1000}}));
    EXPECT_TRUE(
        engine
            .load_translit(folder_.write("zh_translit.tsv",
                                         "我\two\n们\tmen\n我们\two'men\n是\tshi\n中\tzhong\n国\tguo\n"
                                         "中国\tzhong'guo\n人\tren\n中国人\tzhong'guo'ren\n中国人\t;zgr\n"
                                         "饿\te\n二\ter\n"))
            .ok());
    return engine;
  }

  // The decoder of the keys, its first words prepared.
  Decoder decoder(std::string_view keys, std::uint32_t layout = pinyin::kLayoutFull,
                  std::optional<std::size_t> key_length = std::nullopt) {
    const std::size_t length = key_length.value_or(keys.size());
    // Two layers are unwrapped, the result of the call and the graph inside it, so the keys given
    // here must form a graph. The graph is stored first because the word search and the decoder
    // both work on it.
    graph_ = **engine_.zh_input_graph_controlled(keys.substr(0, length), layout, 0, nullptr);
    auto found = engine_.zh_search_words_controlled(graph_, layout, nullptr);
    auto lm = zh_joint_lm::ProofLm::from_tokens(engine_, {}, {}, nullptr);
    auto made = Decoder::create(engine_, graph_, keys, length, layout, false, found->all, found->from_start,
                                query_domain(std::move(*lm), 1), std::nullopt, nullptr);
    EXPECT_TRUE(made.ok()) << made.error().message;
    // Scores the first words, so tests can read firsts and wholes at once. Sentences are still
    // undecoded at this point and come with ensure_decoded or a call that needs them.
    EXPECT_TRUE(made->prepare_firsts(graph_.keys.size(), nullptr).ok());
    return std::move(made).value();
  }

  std::vector<std::string> words(const std::vector<Explanation>& explanations) const {
    std::vector<std::string> out;
    for (const Explanation& e : explanations) out.push_back(e.candidate.w);
    return out;
  }

  LanguageFolder folder_;
  Engine engine_;
  pinyin::SylDag graph_;
};

// Two conditions have to hold together. Twelve keypad keys switch the mode on and eleven do not,
// and the fourteen letters on the full keyboard show that length alone is not enough.
TEST_F(RealtimeDecoder, ScoresInRectanglesOnlyForLongKeypadInput) {
  EXPECT_TRUE(decoder("946946946946", pinyin::kLayoutT9).domain().batch_scoring) << "12 keys";
  EXPECT_FALSE(decoder("94694694694", pinyin::kLayoutT9).domain().batch_scoring) << "11 keys";
  EXPECT_FALSE(decoder("zhongguorenmen").domain().batch_scoring) << "full keyboard";
}

TEST_F(RealtimeDecoder, ScoresFirstWordsAndMakesWholesAndPartials) {
  Decoder d = decoder("zhongguo");
  ASSERT_FALSE(d.firsts().empty());
  // The best first word shows at 0.98, never 1.
  const First& best = d.firsts().front();
  EXPECT_EQ(d.first_arcs()[best.arc].text, "中国");
  EXPECT_EQ(words(d.wholes()).front(), "中国");
  EXPECT_EQ(d.wholes().front().candidate.s, 0.98);
  EXPECT_EQ(d.wholes().front().raw_score, best.score);
  // The best first word is a whole, so no partial word is pulled until asked for.
  EXPECT_TRUE(d.partials().empty());
  // Partial words are made one at a time on request, and the value tells whether there was one to
  // pull. Here it is 中, which uses the five keys of zhong out of the eight typed.
  ASSERT_TRUE(d.pull_partial(nullptr).value());
  ASSERT_EQ(d.partials().size(), 1u);
  EXPECT_EQ(d.partials().front().candidate.w, "中");
  EXPECT_LT(d.partials().front().candidate.s, 0.98);
  EXPECT_EQ(d.partials().front().candidate.n, 5u);
  EXPECT_TRUE(d.complete_score()->set(0).contains("中国"));
  const std::vector<First> ordered = d.ordered_firsts(nullptr).value();
  EXPECT_EQ(ordered.size(), d.firsts().size()) << "every partial word pulled";
  // Each first word ends up either whole or partial, so the two lists add up to the first words.
  // This holds only now, because ordered_firsts has pulled the remaining partials.
  EXPECT_EQ(d.partials().size(), d.firsts().size() - d.wholes().size());
  for (std::size_t i = 1; i < ordered.size(); ++i) EXPECT_GE(ordered[i - 1].score, ordered[i].score);

  // One key: no whole word counts for the character margin.
  EXPECT_TRUE(decoder("z").complete_score()->set(1).empty());
}

TEST_F(RealtimeDecoder, LeavesRejectedWordsOutButCountsTheirFirstScores) {
  // The baseline has to be built before the rejections are set, as the second decoder reads them
  // from the same engine.
  Decoder all = decoder("zhongguoren");
  ASSERT_TRUE(all.pull_all_partials(nullptr).ok());
  engine_.zh_choice_model_mut().rejected_candidates = {"中国人", "中"};
  Decoder d = decoder("zhongguoren");
  ASSERT_TRUE(d.pull_all_partials(nullptr).ok());
  EXPECT_EQ(d.firsts().size(), all.firsts().size());
  // Only one partial is missing. 中国人 uses up all the keys and is a whole word, so of the two
  // rejected words just 中 was ever in this list.
  EXPECT_EQ(d.partials().size() + 1, all.partials().size());
  // Sentences have to be decoded before they are checked. 中国人 could come back as 中国 followed by 人,
  // so leaving it out of the whole words would not be enough.
  ASSERT_TRUE(d.ensure_decoded(nullptr).ok());
  for (const Explanation& e : d.sentences()) EXPECT_NE(e.candidate.w, "中国人");
  for (const Explanation& e : d.wholes()) EXPECT_NE(e.candidate.w, "中国人");
  for (const Partial& p : d.partials()) EXPECT_NE(p.candidate.w, "中");
  EXPECT_TRUE(d.complete_score()->set(0).contains("中国人")) << "still a whole word of the input";
}

TEST_F(RealtimeDecoder, FindsTheBestAdmittedExplanationAndStreamsOnePerWord) {
  Decoder d = decoder("zhongguoren");
  zh_realtime::CompleteFilter nothing;
  // No path through zhongguoren spells 我们. The search then succeeds with an empty result, which
  // callers must tell apart from an error.
  nothing.word = "我们";
  auto none = d.best(nothing, nullptr);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(*none);

  auto best = d.best({}, nullptr);
  ASSERT_TRUE(best.ok() && *best);
  auto stream = FullStream::create(d, {}, nullptr);
  ASSERT_TRUE(stream.ok());
  std::vector<Explanation> streamed;
  while (true) {
    auto next = stream->next(d, nullptr);
    ASSERT_TRUE(next.ok());
    if (!*next) break;
    streamed.push_back(**next);
  }
  ASSERT_FALSE(streamed.empty());
  EXPECT_EQ(Explanation::compare(streamed.front(), **best), std::strong_ordering::equal);
  // 中国人 is a whole word and a sentence of 中国 and 人; only the better shows.
  const std::vector<std::string> texts = words(streamed);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "中国人"), 1);
  for (std::size_t i = 1; i < streamed.size(); ++i)
    EXPECT_TRUE(Explanation::before(streamed[i - 1], streamed[i]));
}

TEST_F(RealtimeDecoder, OneKeyLeadsWithTheReadingTypedAsThatKey) {
  Decoder d = decoder("e");
  // The selection keeps two answers apart. The selected candidate is the likeliest, 二, while the
  // anchors put first the word whose full reading is the typed key, 饿 with the reading e.
  auto selection = d.product_selection(graph_, nullptr);
  ASSERT_TRUE(selection.ok()) << selection.error().message;
  ASSERT_TRUE(selection->selected);
  EXPECT_EQ(selection->selected->candidate.w, "二") << "the likelier reading, typed as er";
  ASSERT_FALSE(selection->anchors.empty());
  EXPECT_EQ(selection->anchors.front().candidate.w, "饿");
  EXPECT_EQ(words(selection->anchors), (std::vector<std::string>{"饿", "二"}));
  EXPECT_EQ(selection->anchor_words, (std::set<std::string, std::less<>>{"饿", "二"}));
}

TEST_F(RealtimeDecoder, RewardsInitialsThatSpellADictionaryWord) {
  const std::string_view three[] = {"中", "国", "人"};
  const std::string_view one[] = {"中"};
  // The arguments after the engine are layout, mode and flags, as in the table of the next test.
  // The reward needs the keypad, more than the single character tried next, and flags of exactly
  // 4; with 5, which adds the bit of a swapped reading, nothing is given.
  EXPECT_EQ(t9_initial_dictionary_prior(engine_, 1, 1, 4, three), (std::pair<double, std::size_t>{11.5, 3}));
  EXPECT_EQ(t9_initial_dictionary_prior(engine_, 1, 1, 4, one), (std::pair<double, std::size_t>{0.0, 0}));
  EXPECT_EQ(t9_initial_dictionary_prior(engine_, 0, 1, 4, three), (std::pair<double, std::size_t>{0.0, 0}));
  EXPECT_EQ(t9_initial_dictionary_prior(engine_, 1, 1, 5, three), (std::pair<double, std::size_t>{0.0, 0}));

  const std::string_view readings[] = {"zhong", "guo", "ren"};
  const std::uint8_t modes[] = {1, 1, 1};
  const std::uint8_t flags[] = {4, 4, 4};
  const std::uint8_t mixed[] = {4, 0, 4};
  EXPECT_EQ(qwerty_initial_dictionary_prior(engine_, 0, 1, 4, three, readings, modes, flags),
            (std::pair<double, std::size_t>{7.0, 2}));
  // One syllable in the middle without the initials flag cancels the whole reward; it is not
  // reduced in proportion.
  EXPECT_EQ(qwerty_initial_dictionary_prior(engine_, 0, 1, 4, three, readings, modes, mixed),
            (std::pair<double, std::size_t>{0.0, 0}));
  EXPECT_TRUE(has_initial_word_reading(engine_, "中国人", "zhong'guo'ren", "zgr"));
  EXPECT_FALSE(has_initial_word_reading(engine_, "中国", "zhong'guo", "zg")) << "not listed under ;zg";
}

TEST_F(RealtimeDecoder, GivesWholeWordsTheirTerminalTerms) {
  struct Case {
    const char* name;
    std::uint32_t layout;
    bool exact;
    std::uint8_t mode;
    std::uint8_t flags;
    const char* reading;
    const char* word;
    double x;
    double h;
  };
  const Case cases[] = {
      {"exact on the keypad", 1, true, 2, 0, "zhong'guo", "中国", 1.0, 0.0},
      {"swapped on the keypad", 1, true, 2, 1, "zhong'guo", "中国", 0.0, 0.0},
      {"initials on the keypad", 1, false, 1, 4, "zhong'guo'ren", "中国人", 11.5, 0.0},
      {"initials of a non-word on the keypad", 1, false, 1, 4, "zhong'ren", "中人", 0.0, 0.0},
      {"initials on the keyboard", 0, false, 1, 4, "zhong'guo'ren", "中国人", 0.0, 7.0},
      {"initials not listed", 0, false, 1, 4, "zhong'guo", "中国", 0.0, 0.0},
      {"full spelling on the keyboard", 0, true, 2, 0, "zhong'guo", "中国", 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto terminal =
        whole_terminal_score(engine_, c.layout, c.exact, c.mode, c.flags, c.reading, c.word, false);
    // Both terms are present even when they are zero, so the order is fixed: x is checked against
    // the first amount and h against the second. Initials earn 11.5 in the first on the keypad and
    // 7.0 in the second on the keyboard, the same amounts as the priors above.
    ASSERT_EQ(terminal.operations().size(), 2u);
    EXPECT_EQ(terminal.operations()[0].amount, c.x);
    EXPECT_EQ(terminal.operations()[1].amount, c.h);
  }
  // With the last argument true there are no operations at all, which is different from two
  // operations of zero.
  EXPECT_EQ(whole_terminal_score(engine_, 1, true, 2, 0, "zhong'guo", "中国", true).operations().size(), 0u);
}

TEST_F(RealtimeDecoder, RowsTheSyllablesOfTheFirstAmbiguousKey) {
  Decoder none = decoder("9466", pinyin::kLayoutT9);
  // The last number before the token limits the row. With a limit of zero the call returns early
  // and leaves the decoder undecoded, so a caller that wants no row does not pay for decoding.
  auto empty = none.syllables(graph_, "9466", 4, 0, nullptr);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(none.decoded()) << "no row asked for, nothing decoded";

  Decoder letters = decoder("zhong", pinyin::kLayoutT9);
  auto typed = letters.syllables(graph_, "zhong", 5, 5, nullptr);
  ASSERT_TRUE(typed.ok());
  EXPECT_TRUE(typed->empty()) << "every key an explicit letter";

  Decoder keypad = decoder("9466", pinyin::kLayoutT9);
  auto row = keypad.syllables(graph_, "9466", 4, 100, nullptr);
  ASSERT_TRUE(row.ok()) << row.error().message;
  ASSERT_FALSE(row->empty());
  double sum = 0;
  for (const auto& syllable : *row) sum += syllable.score;
  // The scores are shares of the row and add up to one, with a small tolerance for the rounding in
  // the sum.
  EXPECT_NEAR(sum, 1.0, 1e-12);
  for (std::size_t i = 1; i < row->size(); ++i) {
    const auto& a = (*row)[i - 1];
    const auto& b = (*row)[i];
    // Ties in score are broken by the text in ascending order, so the row comes out the same on
    // each run.
    EXPECT_TRUE(a.score > b.score || (a.score == b.score && a.text < b.text));
  }
  // A limit of one keeps the first syllable of the longer row, so the cut is made after sorting.
  auto cut = keypad.syllables(graph_, "9466", 4, 1, nullptr);
  ASSERT_TRUE(cut.ok());
  ASSERT_EQ(cut->size(), 1u);
  EXPECT_EQ(cut->front().text, row->front().text);
}

}  // namespace
}  // namespace ime::realtime_product
