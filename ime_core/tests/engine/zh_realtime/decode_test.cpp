/*
 * Decodes small hand-built word graphs with a table-driven language model and compares paths and
 * scores with sums that can be worked out by hand. The fixture turns arcs into a Graph or
 * KeptGraph, wraps it with a cached copy of the model in a QueryDomain, runs decode and copies the
 * model back so that its call counters stay visible. Terminal terms are swappable fixture members.
 * The later tests exercise Graph, Path, Beam, CompleteScore, CachedLm and WordArc directly,
 * without a decode.
 */
#include <gtest/gtest.h>

#include <bit>
#include <deque>
#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/zh_realtime/decode.h"
#include "engine/zh_realtime/fake_lm.h"
#include "engine/zh_realtime/kept_graph.h"

namespace ime::zh_realtime {
namespace {

using testing::FakeLm;
using zh_joint_lm::JointContext;

// The previous word a sentence begins with. Scores keyed {kStart, w} are those of w as the first
// word.
constexpr std::uint32_t kStart = 0xFFFFFFFF;

// The ordinal must equal the arc's index when the list goes to Graph::create; arcs for a KeptGraph
// may all pass 0, as the graph numbers them itself. Callers pass literals or strings held in
// texts_, so the characters outlive the arc.
WordArc arc(std::size_t ordinal, std::size_t start, std::size_t end, std::uint32_t word,
            std::string_view text, double bonus = 0.0, std::uint8_t mode = 0, std::uint8_t flags = 0) {
  WordArc made;
  made.ordinal = ordinal;
  made.start = start;
  made.end = end;
  made.word = word;
  made.text = text;
  made.reading = std::make_shared<const std::string>("r");
  made.bonus = bonus;
  made.mode = mode;
  made.flags = flags;
  return made;
}

// Keeps the order of the sentences, so comparing the result also checks their ranking.
std::vector<std::vector<std::size_t>> paths_of(const Decoded& decoded) {
  std::vector<std::vector<std::size_t>> paths;
  for (const SharedPath& path : decoded.sentences) paths.push_back(path->arcs);
  return paths;
}

// Model, lexicon and terminal terms live in the fixture, so one test can decode several times and
// change a single input in between. Scores, support and counters carry over from one decode to the
// next.
class RealtimeDecode : public ::testing::Test {
 protected:
  Result<Decoded> decode_graph(std::vector<WordArc> arcs, std::size_t positions, bool batch = false,
                               std::optional<std::size_t> focus = std::nullopt,
                               const std::set<std::uint32_t>& protected_ids = {},
                               const ImeQueryToken* token = nullptr, KeptDecode* kept = nullptr) {
    // Arcs rank by their bonus, the better first.
    std::vector<double> ranking;
    // Has to be read before the arcs are moved into the graph below.
    for (const WordArc& a : arcs) ranking.push_back(a.bonus);
    auto graph = Graph::create(std::move(arcs), positions, 0, ranking, protected_ids, nullptr);
    if (!graph) return graph.take_error();
    QueryDomain<FakeLm> domain{CachedLm<FakeLm>(lm_, lexicon_, JointContext{std::nullopt, kStart}), *graph,
                               batch};
    auto decoded = decode(domain, nullptr, complete_, focus, segmentation_, dictionary_, token, kept);
    // The domain works on its own copy of the model. Without copying it back, the counters a test
    // reads from lm_ would stay at zero.
    lm_ = domain.lm.lm();
    return decoded;
  }

  // Brings `graph` to `arcs` over `positions`, as a composition's key
  // does: the arcs ending at `from` or later are made again, in their
  // order, and ranked by their bonus.
  static void change_graph(KeptGraph& graph, const std::vector<WordArc>& arcs, std::size_t positions,
                           std::size_t from) {
    // Ends are pushed in ascending order after the pop, since the graph refuses an end before the
    // last one it holds. When positions is less than from, as for a key taken back, the loop does
    // not run and only finish sets the new end.
    graph.pop(from);
    for (std::size_t end = from; end <= positions; ++end) {
      Ending ending;
      for (const WordArc& a : arcs) {
        if (a.end != end) continue;
        // The five lists of an Ending run in parallel, one entry for each arc.
        ending.arcs.push_back(a);
        ending.pieces.emplace_back();
        ending.ranking.push_back(a.bonus);
        ending.protection.push_back(false);
        ending.in_span.push_back(0);
      }
      // A failed ASSERT leaves only this helper, which must return void for the macro to compile;
      // the calling test goes on.
      ASSERT_TRUE(graph.push(end, std::move(ending), nullptr).ok());
    }
    ASSERT_TRUE(graph.finish(positions, 0, {}, nullptr).ok());
  }

  // Takes a shared graph so that one KeptGraph can be decoded, changed in place and decoded again,
  // with `kept` carrying the state between the calls.
  Result<Decoded> decode_over(std::shared_ptr<const Graph> graph, const ImeQueryToken* token = nullptr,
                              KeptDecode* kept = nullptr) {
    QueryDomain<FakeLm> domain{CachedLm<FakeLm>(lm_, lexicon_, JointContext{std::nullopt, kStart}),
                               std::move(graph), false};
    auto decoded = decode(domain, nullptr, complete_, std::nullopt, segmentation_, dictionary_, token, kept);
    lm_ = domain.lm.lm();
    return decoded;
  }

  // A text that lives as long as the test.
  std::string_view text(std::string value) { return texts_.emplace_back(std::move(value)); }

  ime::testing::LanguageFolder folder_;
  // Built from folder_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  format::Lexicon lexicon_ = folder_.lexicon("zh", {{"甲", 1}});
  FakeLm lm_;
  // By default this and the two priors add nothing, so a sentence's rank_score equals its lm_score
  // until a test replaces one of them.
  CompleteScore complete_;
  SegmentationPrior segmentation_ = [](std::span<const std::string_view>) -> Result<double> { return 0.0; };
  DictionaryPrior dictionary_ = [](std::uint8_t, std::uint8_t, const SentenceArcs&) { return 0.0; };
  // A deque, because adding at its end leaves the existing strings where they are. In a vector,
  // growth would move short strings and leave the views handed out by text() dangling.
  std::deque<std::string> texts_;
};

// Path {0, 2} sums to -1.0 - 1.5 = -2.5. Path {1, 3} sums to -2.0 - 1.0 (the bonus) - 0.5 = -3.5,
// and the segmentation term takes its rank to -3.75. The last characters differ (人 and 仁), so the
// two sentences are no duplicates and both remain.
TEST_F(RealtimeDecode, DecodesSentencesWithForwardScoresAndPositionBests) {
  lm_.scores = {
      {{kStart, 1}, -1.0}, {{kStart, 2}, -2.0}, {{kStart, 5}, -0.5}, {{1, 3}, -1.5}, {{2, 4}, -0.5}};
  segmentation_ = [](std::span<const std::string_view> texts) -> Result<double> {
    return texts.size() == 2 && texts[1] == "仁" ? -0.25 : 0.0;
  };
  auto decoded = decode_graph({arc(0, 0, 1, 1, "你"), arc(1, 0, 2, 2, "你好", -1.0), arc(2, 1, 3, 3, "好人"),
                               arc(3, 2, 3, 4, "仁"), arc(4, 0, 3, 5, "你好人")},
                              3);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  // The single arc over the whole input is entered but makes no sentence.
  EXPECT_EQ(paths_of(*decoded), (std::vector<std::vector<std::size_t>>{{0, 2}, {1, 3}}));
  EXPECT_EQ(decoded->sentences[0]->text, "你好人");
  EXPECT_EQ(decoded->sentences[0]->rank_score, -2.5);
  EXPECT_EQ(decoded->sentences[1]->text, "你好仁");
  EXPECT_EQ(decoded->sentences[1]->lm_score, -3.5);
  EXPECT_EQ(decoded->sentences[1]->rank_score, -3.75);
  EXPECT_TRUE(decoded->sentences[1]->pending.empty());
  // Forward scores include the bonus but no terminal term: arc 1 has -2.0 - 1.0 = -3.0, and arc 3
  // has -3.5 although its sentence ranks at -3.75.
  EXPECT_EQ(decoded->arc_forward, (std::vector<std::optional<double>>{-1.0, -3.0, -2.5, -3.5, -0.5}));
  ASSERT_EQ(decoded->position_best.size(), 4u);
  EXPECT_EQ(decoded->position_best[0]->previous, kStart);
  EXPECT_EQ(decoded->position_best[1]->previous, 1u);
  EXPECT_EQ(decoded->position_best[2]->lm_score, -3.0);
  // The last position has no best entry, since nothing goes on from it.
  EXPECT_FALSE(decoded->position_best[3]);
  // Preparing a context once per (context, start) and a memo per context.
  EXPECT_EQ(lm_.prepared, 3);
}

// A kept decode goes on from the positions whose arcs the composition's
// graph left as they were and gives what a fresh decode gives; a change
// early in the graph keeps less. The arcs come by their end, so those of
// the kept positions keep their ordinals and the paths are taken as they
// are.
TEST_F(RealtimeDecode, AKeptDecodeGoesOnWhereTheGraphChanged) {
  // With the fourth position, 你 好人 们 sums to -1.0 - 1.5 - 0.25 = -2.75. Pairs not listed here,
  // such as {2, 6}, score -5.
  lm_.scores = {{{kStart, 1}, -1.0}, {{kStart, 2}, -2.0}, {{1, 3}, -1.5}, {{2, 4}, -0.5}, {{3, 6}, -0.25},
                {{4, 6}, -0.75}, {{kStart, 5}, -0.5}};
  // The bonus of the first word is the only thing that varies, which lets a key change the graph
  // from end position 1 onwards.
  const auto first = [&](double bonus) {
    return std::vector<WordArc>{arc(0, 0, 1, 1, "你", bonus), arc(0, 0, 2, 2, "你好", -1.0), arc(0, 1, 3, 3, "好人"),
                                arc(0, 2, 3, 4, "仁"), arc(0, 0, 3, 5, "你好人")};
  };
  // One key more: words to the new end.
  const auto second = [&](double bonus) {
    std::vector<WordArc> arcs = first(bonus);
    arcs.push_back(arc(0, 2, 4, 6, "人们"));
    arcs.push_back(arc(0, 3, 4, 6, "们"));
    return arcs;
  };
  const auto same = [](const Decoded& a, const Decoded& b) {
    EXPECT_EQ(paths_of(a), paths_of(b));
    // The smaller size bounds the loop, so a differing number of sentences is reported by the
    // check above instead of being indexed past the end.
    for (std::size_t i = 0; i < std::min(a.sentences.size(), b.sentences.size()); ++i) {
      EXPECT_EQ(a.sentences[i]->text, b.sentences[i]->text);
      // Compares bits, since going on from kept positions must add the same terms in the same
      // order as a fresh decode.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(a.sentences[i]->rank_score),
                std::bit_cast<std::uint64_t>(b.sentences[i]->rank_score));
    }
    EXPECT_EQ(a.arc_forward, b.arc_forward);
    ASSERT_EQ(a.position_best.size(), b.position_best.size());
    for (std::size_t p = 0; p < a.position_best.size(); ++p) {
      ASSERT_EQ(a.position_best[p].has_value(), b.position_best[p].has_value());
      if (a.position_best[p]) {
        EXPECT_EQ(a.position_best[p]->lm_score, b.position_best[p]->lm_score);
      }
    }
    EXPECT_EQ(a.beam_binds, b.beam_binds);
  };
  // Goes through change_graph too, so the arcs get the same ordinals and the paths can be compared
  // directly.
  const auto fresh = [&](const std::vector<WordArc>& arcs, std::size_t positions) {
    KeptGraph graph;
    change_graph(graph, arcs, positions, 0);
    return decode_over(graph.graph());
  };
  struct Key {
    const char* name;
    std::vector<WordArc> arcs;
    std::size_t positions;
    std::size_t from;  // the first end position the key changes
    std::size_t kept_positions;
  };
  // Each row builds on the graph and decode of the row before it, so their order matters. The
  // expected count is the smallest of `from`, the previous last position and the new one: the
  // second row gives min(4, 3, 4) = 3, because position 3 was the end before and now has to lead
  // on, and the last gives min(4, 4, 3) = 3.
  const Key keys[] = {
      {"the first keys", first(0.0), 3, 0, 0},
      {"one key more", second(0.0), 4, 4, 3},
      {"the first word changed: only the start is kept", second(-0.5), 4, 1, 1},
      {"a key taken back: the shorter graph's last position is made afresh", first(-0.5), 3, 4, 3},
  };
  KeptGraph graph;
  KeptDecode kept;
  for (const Key& key : keys) {
    SCOPED_TRACE(key.name);
    change_graph(graph, key.arcs, key.positions, key.from);
    const auto went_on = decode_over(graph.graph(), nullptr, &kept);
    const auto expected = fresh(key.arcs, key.positions);
    ASSERT_TRUE(went_on.ok() && expected.ok());
    EXPECT_EQ(kept.kept_positions, key.kept_positions);
    same(*went_on, *expected);
    EXPECT_FALSE(went_on->sentences.empty());
  }

  // A decode over another graph keeps nothing of this one.
  KeptGraph another;
  // The arcs equal those of the third key, so what is tested is the graph's identity and not its
  // content.
  change_graph(another, second(-0.5), 4, 0);
  ASSERT_TRUE(decode_over(another.graph(), nullptr, &kept).ok());
  EXPECT_EQ(kept.kept_positions, 0u);

  // A cancelled decode keeps nothing.
  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(decode_over(another.graph(), &token, &kept).ok());
  // The decode just before had filled `kept` from this same graph, so the cancelled call must have
  // cleared it.
  EXPECT_FALSE(kept.graph);
}

// Both paths spell 你好人 and both sum to -2.5 (-1.0 - 1.5 and -2.0 - 0.5). The tie goes to the path
// that comes first by its arcs, {0, 2} before {1, 3}.
TEST_F(RealtimeDecode, KeepsTheBetterOfTwoSentencesWithOneText) {
  lm_.scores = {{{kStart, 1}, -1.0}, {{kStart, 2}, -2.0}, {{1, 3}, -1.5}, {{2, 4}, -0.5}};
  auto decoded = decode_graph(
      {arc(0, 0, 1, 1, "你"), arc(1, 0, 2, 2, "你好"), arc(2, 1, 3, 3, "好人"), arc(3, 2, 3, 4, "人")}, 3);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(paths_of(*decoded), (std::vector<std::vector<std::size_t>>{{0, 2}}));
}

// An empty graph still has position 0, hence one position_best entry. A lone arc over the whole
// input gets its forward score, here the unlisted -5, but no sentence.
TEST_F(RealtimeDecode, FindsNoSentenceWithoutTwoWords) {
  auto empty = decode_graph({}, 0);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->sentences.empty());
  EXPECT_EQ(empty->position_best.size(), 1u);
  auto whole = decode_graph({arc(0, 0, 2, 1, "你好")}, 2);
  ASSERT_TRUE(whole.ok());
  EXPECT_TRUE(whole->sentences.empty());
  EXPECT_EQ(whole->arc_forward[0], FakeLm::kUnlisted);
}

// 49 arcs of one group over the first position, the last of them ranked
// 49th, then one arc to the end.
std::vector<WordArc> crowded_group() {
  // Words 100 to 148 have bonuses 0 to -48. A group keeps 48 arcs, so ordinal 48, word 148, is the
  // one pruned.
  std::vector<WordArc> arcs;
  for (std::size_t i = 0; i < 49; ++i)
    arcs.push_back(arc(i, 0, 1, static_cast<std::uint32_t>(100 + i), "甲", -static_cast<double>(i)));
  arcs.push_back(arc(49, 1, 2, 7, "乙"));
  return arcs;
}

// The same graph is decoded four times: with no help for the pruned arc, with the model's support,
// with its word protected, and with the focus on its span.
TEST_F(RealtimeDecode, EntersAPrunedArcOnlyWhereTheModelSupportsIt) {
  lm_.scores = {{{kStart, 148}, -0.1}};
  auto pruned = decode_graph(crowded_group(), 2);
  ASSERT_TRUE(pruned.ok());
  EXPECT_FALSE(pruned->arc_forward[48]);
  EXPECT_NE(pruned->sentences.front()->arcs.front(), 48u);

  lm_.support[kStart] = {148};
  auto supported = decode_graph(crowded_group(), 2);
  ASSERT_TRUE(supported.ok());
  // The listed transition -0.1 plus the arc's bonus of -48.
  EXPECT_EQ(supported->arc_forward[48], -0.1 - 48.0);
  // The decodes below must depend on protection or focus alone.
  lm_.support.clear();

  auto protected_word = decode_graph(crowded_group(), 2, false, std::nullopt, {148});
  ASSERT_TRUE(protected_word.ok());
  EXPECT_EQ(paths_of(*protected_word), paths_of(*supported));

  // Covering the focus, the arc gets its forward score but makes no path.
  auto focused = decode_graph(crowded_group(), 2, false, 0);
  ASSERT_TRUE(focused.ok());
  EXPECT_EQ(focused->arc_forward[48], -0.1 - 48.0);
  for (const SharedPath& path : focused->sentences) EXPECT_NE(path->arcs.front(), 48u);
}

// The language score is -1.3 - 2.1 = -3.4. Segmentation takes it to -3.9, the character margin to
// -5.7 and the dictionary to -2.7. 甲乙 is charged because the set holds only 甲乙丙.
TEST_F(RealtimeDecode, AppliesTheTerminalTermsInOrder) {
  complete_ = CompleteScore({"甲乙丙"}, {"甲乙丙"});
  segmentation_ = [](std::span<const std::string_view>) -> Result<double> { return -0.5; };
  dictionary_ = [](std::uint8_t mode, std::uint8_t flags, const SentenceArcs& arcs) {
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(flags, kInexactFlag);
    EXPECT_EQ(arcs.texts, (std::vector<std::string_view>{"甲", "乙"}));
    return 3.0;
  };
  lm_.scores = {{{kStart, 1}, -1.3}, {{1, 2}, -2.1}};
  auto decoded = decode_graph(
      {arc(0, 0, 1, 1, "甲", 0.0, 1, kInexactFlag), arc(1, 1, 2, 2, "乙", 0.0, 1, kInexactFlag)}, 2);
  ASSERT_TRUE(decoded.ok());
  ASSERT_EQ(decoded->sentences.size(), 1u);
  const double lm = -1.3 + -2.1;
  // Floating-point addition is not associative, so comparing bits pins the order of the terms as
  // well as their sum.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(decoded->sentences[0]->rank_score),
            std::bit_cast<std::uint64_t>(((lm + -0.5) - 1.8) + 3.0));

  // The margin spares a sentence that spells a whole word.
  complete_ = CompleteScore({"甲乙"}, {"甲乙"});
  auto spelled = decode_graph(
      {arc(0, 0, 1, 1, "甲", 0.0, 1, kInexactFlag), arc(1, 1, 2, 2, "乙", 0.0, 1, kInexactFlag)}, 2);
  ASSERT_TRUE(spelled.ok());
  // 甲乙 is now a whole word, so the 1.8 is not taken off: -3.9 + 3.0 = -0.9.
  EXPECT_EQ(spelled->sentences[0]->rank_score, (lm + -0.5) + 3.0);
}

// Position 1 has 30 incoming contexts, fewer than the beam's 32, and 64 outgoing words, of which
// the group limit keeps 48. Each context and word pair has a listed score, and batching may change
// how scores are fetched but no bit of the result.
TEST_F(RealtimeDecode, ScoresBusyPositionsInOneRectangleWithTheSameResult) {
  std::vector<WordArc> arcs;
  for (std::uint32_t i = 0; i < 30; ++i) {
    // The text is built at run time, so text() has to keep it alive for the view in the arc.
    arcs.push_back(arc(arcs.size(), 0, 1, 1 + i, text("首" + std::to_string(i)), -0.01 * i));
    lm_.scores[{kStart, 1 + i}] = -1.0 - 0.1 * i;
  }
  for (std::uint32_t i = 0; i < 64; ++i) {
    arcs.push_back(arc(arcs.size(), 1, 2, 100 + i, text("尾" + std::to_string(i)), -0.01 * i));
    for (std::uint32_t j = 0; j < 30; ++j) lm_.scores[{1 + j, 100 + i}] = -0.5 - 0.03 * i - 0.07 * j;
  }
  auto single = decode_graph(arcs, 2, false);
  ASSERT_TRUE(single.ok());
  // The counter runs across both decodes, so 0 here and 1 below show that only the batch run used
  // a rectangle.
  EXPECT_EQ(lm_.rectangles, 0);
  auto batch = decode_graph(arcs, 2, true);
  ASSERT_TRUE(batch.ok());
  EXPECT_EQ(lm_.rectangles, 1);
  ASSERT_EQ(single->sentences.size(), batch->sentences.size());
  for (std::size_t i = 0; i < single->sentences.size(); ++i) {
    EXPECT_EQ(single->sentences[i]->arcs, batch->sentences[i]->arcs);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(single->sentences[i]->rank_score),
              std::bit_cast<std::uint64_t>(batch->sentences[i]->rank_score));
  }
  EXPECT_EQ(single->arc_forward, batch->arc_forward);
}

// decode_graph passes the token to decode only and builds the graph without it, so the error comes
// from the decode.
TEST_F(RealtimeDecode, StopsOnceCancelled) {
  ImeQueryToken token;
  token.cancel();
  auto decoded =
      decode_graph({arc(0, 0, 1, 1, "你"), arc(1, 1, 2, 2, "好")}, 2, false, std::nullopt, {}, &token);
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error().message, "cancelled");
}

// Each case is a complete list of one arc over two positions, so the only valid ordinal is 0 and
// the furthest valid end is 2.
TEST(RealtimeGraph, RefusesArcsOutOfOrderOrSpan) {
  struct Case {
    const char* name;
    WordArc arc;
    const char* message;
  };
  const Case cases[] = {
      {"ordinal", arc(1, 0, 1, 1, "甲"), kInvalidGraph},
      {"empty span", arc(0, 1, 1, 1, "甲"), kInvalidGraph},
      {"beyond the end", arc(0, 0, 3, 1, "甲"), kInvalidGraph},
      {"bonus", arc(0, 0, 1, 1, "甲", std::numeric_limits<double>::infinity()),
       "domain_error: nonfinite operation/certificate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graph = Graph::create({c.arc}, 2, 0, std::vector<double>{0.0}, {}, nullptr);
    ASSERT_FALSE(graph.ok());
    EXPECT_EQ(graph.error().message, c.message);
  }
}

// Arcs 1 to 48 fill the group's 48 places and arc 49 is left out. Arc 0 ranks last but stays
// because its word, 0, is protected. No arc ends at 4, so only position 4 itself reaches the end.
TEST(RealtimeGraph, MarksReachablePositionsAndKeeps48ArcsPerGroup) {
  std::vector<WordArc> arcs;
  std::vector<double> ranking;
  for (std::size_t i = 0; i < 50; ++i) {
    arcs.push_back(arc(i, 0, 2, static_cast<std::uint32_t>(i), "甲"));
    ranking.push_back(i == 0 ? -100.0 : 0.0);  // arc 0 ranks last; ties keep ordinal order
  }
  arcs.push_back(arc(50, 0, 2, 99, "乙", 0.0, 1));  // another lane
  arcs.push_back(arc(51, 1, 3, 98, "丙"));          // 3 leads nowhere
  // The rankings of arcs 50 and 51. Arc 50 stays despite its -100 because its mode puts it in a
  // group of its own.
  ranking.insert(ranking.end(), {-100.0, 0.0});
  auto graph = Graph::create(arcs, 4, 7, ranking, {0}, nullptr);
  ASSERT_TRUE(graph.ok());
  EXPECT_TRUE((*graph)->kept(0)) << "protected";
  for (std::size_t i = 1; i <= 48; ++i) EXPECT_TRUE((*graph)->kept(i)) << i;
  EXPECT_FALSE((*graph)->kept(49));
  EXPECT_TRUE((*graph)->kept(50));
  EXPECT_FALSE((*graph)->terminal_reachable(0));
  EXPECT_FALSE((*graph)->terminal_reachable(3));
  EXPECT_TRUE((*graph)->terminal_reachable(4));
  // Arcs 0 to 50, the pruned one included: the list by start is not filtered.
  EXPECT_EQ((*graph)->starting_at(0).size(), 51u);
  EXPECT_EQ((*graph)->consumed(), 7u);
}

// Without a text the first arc's ordinal serves as one, so paths with different first arcs are not
// taken for duplicates. The arcs must then not be empty.
SharedPath path(double rank, std::vector<std::size_t> arcs, std::uint8_t mode = 0, std::string text = "") {
  auto made = std::make_shared<Path>();
  made->rank_score = rank;
  made->arcs = std::move(arcs);
  made->mode = mode;
  made->text = text.empty() ? std::to_string(made->arcs.front()) : std::move(text);
  return made;
}

// The less favourable arcs are given to the expected winner in the rank and mode cases, so arc
// order alone would give the opposite answer. A plain < would call the two zeros equal and let {1}
// win.
TEST(RealtimeBeam, OrdersByRankThenModeClassThenArcs) {
  EXPECT_TRUE(Path::before(*path(-1.0, {5}), *path(-2.0, {1})));
  EXPECT_TRUE(Path::before(*path(-1.0, {5}, 2), *path(-1.0, {1}, 1))) << "mode 2 is class 0";
  EXPECT_TRUE(Path::before(*path(-1.0, {5}, 1), *path(-1.0, {1}, 3)));
  EXPECT_TRUE(Path::before(*path(-1.0, {1, 2}), *path(-1.0, {1, 2, 3})));
  EXPECT_FALSE(Path::before(*path(-1.0, {1, 2}), *path(-1.0, {1, 2})));
  EXPECT_TRUE(Path::before(*path(0.0, {9}), *path(-0.0, {1}))) << "+0 ranks above -0";
}

// The width is 32, so the worst path held has rank -31 and arcs {41}. At the same rank {99} comes
// after it and {5} before it. insert returns true whenever the width costs a path, be it the new
// one or an old one.
TEST(RealtimeBeam, AdmitsATieWithTheWorstOnlyBeforeItInPathOrder) {
  Beam beam;
  for (std::size_t i = 0; i < Beam::kWidth; ++i)
    EXPECT_FALSE(beam.insert(path(-static_cast<double>(i), {10 + i}), false)) << "room for path " << i;
  ASSERT_TRUE(beam.full());
  EXPECT_TRUE(beam.insert(path(-31.0, {99}), false)) << "the width held it back";
  EXPECT_EQ(beam.last().arcs, std::vector<std::size_t>{41}) << "a later path of equal rank stays out";
  EXPECT_TRUE(beam.insert(path(-31.0, {5}), false)) << "the width pushed the worst out";
  EXPECT_EQ(beam.paths().size(), Beam::kWidth);
  EXPECT_EQ(beam.last().arcs, std::vector<std::size_t>{5}) << "an earlier one pushes the worst out";
}

// With true as the second argument, as at the end of the input, paths with the same text and mode
// are duplicates whatever their context. A replacement needs a path strictly before the one held.
TEST(RealtimeBeam, KeepsTheBetterDuplicateAndTheOlderOnATie) {
  Beam beam;
  beam.insert(path(-2.0, {1}, 0, "甲"), true);
  EXPECT_FALSE(beam.insert(path(-2.0, {2}, 0, "甲"), true)) << "a duplicate is no bind of the width";
  ASSERT_EQ(beam.paths().size(), 1u);
  EXPECT_EQ(beam.paths()[0]->arcs, std::vector<std::size_t>{1});
  beam.insert(path(-2.0, {0}, 0, "甲"), true);
  EXPECT_EQ(beam.paths()[0]->arcs, std::vector<std::size_t>{0}) << "strictly before in path order";
  beam.insert(path(-1.0, {7}, 3, "甲"), true);
  EXPECT_EQ(beam.paths().size(), 2u) << "another mode is no duplicate";

  // Away from the end a duplicate must also share the context.
  Beam inner;
  auto a = path(-1.0, {1}, 0, "甲");
  auto b = std::make_shared<Path>(*path(-0.5, {2}, 0, "甲"));
  // The only difference that matters here: b ranks higher with the same text and mode, yet its
  // context may lead to other scores further on, so both stay.
  b->context.previous = 4;
  inner.insert(a, false);
  inner.insert(b, false);
  EXPECT_EQ(inner.paths().size(), 2u);
}

TEST(RealtimeCompleteScore, ChargesSingleCharactersThatSpellNoWholeWord) {
  const CompleteScore complete({"西安"}, {"西安", "喜爱"});
  EXPECT_EQ(complete.character_margin(0, true, "西岸"), CompleteScore::kCharacterMargin);
  EXPECT_FALSE(complete.character_margin(0, true, "西安"));
  EXPECT_FALSE(complete.character_margin(0, false, "西岸"));
  // 喜爱 is in the second set only, which is enough to spare a sentence with the swapped flag.
  EXPECT_FALSE(complete.character_margin(kSwappedFlag, true, "喜爱"));
  EXPECT_FALSE(CompleteScore().character_margin(0, true, "西岸")) << "an empty set charges nothing";
}

// The contexts {5, 6} and {7, 6} share the previous word 6, so they count as one; the start flag
// makes a second one. Asking for the words 9, 9, 8, 9 costs three transitions, since 8 displaces
// the remembered 9.
TEST(RealtimeCachedLm, PreparesEachNormalContextOnceAndMemoisesTheLastWord) {
  ime::testing::LanguageFolder folder;
  const format::Lexicon lexicon = folder.lexicon("zh", {{"甲", 1}});
  CachedLm<FakeLm> cached(FakeLm{}, lexicon, JointContext{});
  // No trigram row: the older word is dropped, so both contexts are one.
  auto first = cached.prepare(JointContext{5, 6}, false, nullptr);
  auto second = cached.prepare(JointContext{7, 6}, false, nullptr);
  auto started = cached.prepare(JointContext{7, 6}, true, nullptr);
  ASSERT_TRUE(first.ok() && second.ok() && started.ok());
  EXPECT_EQ(*first, *second);
  EXPECT_NE(*first, *started);
  EXPECT_EQ(cached.lm().prepared, 2);
  ASSERT_TRUE(cached.transition_at(*first, 9, nullptr).ok());
  ASSERT_TRUE(cached.transition_at(*first, 9, nullptr).ok());
  EXPECT_EQ(cached.lm().transitions, 1);
  ASSERT_TRUE(cached.transition_at(*first, 8, nullptr).ok());
  ASSERT_TRUE(cached.transition_at(*first, 9, nullptr).ok());
  EXPECT_EQ(cached.lm().transitions, 3) << "one word is remembered per context";

  // Word 1 has not been asked for in this context, so no remembered value can hide the NaN.
  cached.lm().scores[{6, 1}] = std::numeric_limits<double>::quiet_NaN();
  auto nonfinite = cached.transition_at(*first, 1, nullptr);
  ASSERT_FALSE(nonfinite.ok());
  EXPECT_EQ(nonfinite.error().message, "domain_error: nonfinite operation/certificate");
}

// The ordinal is no part of an arc's meaning. A raw start of -1 compares as 0xFFFFFFFF and so
// comes after 0, and freeze gives it in that unsigned form.
TEST(RealtimeWordArc, ComparesWhatArcsMeanWithUnsignedRawOffsets) {
  WordArc a = arc(0, 0, 1, 1, "甲");
  WordArc b = a;
  b.ordinal = 7;
  EXPECT_EQ(WordArc::semantic_cmp(a, b), std::strong_ordering::equal);
  a.raw_start = -1;
  b.raw_start = 0;
  EXPECT_EQ(WordArc::semantic_cmp(a, b), std::strong_ordering::greater);
  const proof_search::Arc frozen = a.freeze();
  EXPECT_EQ(frozen.text, "甲");
  EXPECT_EQ(frozen.reading, "r");
  EXPECT_EQ(frozen.raw_start, 0xFFFFFFFFu);
  EXPECT_EQ(frozen.syllable_ends.size(), 8u);
}

}  // namespace
}  // namespace ime::zh_realtime
