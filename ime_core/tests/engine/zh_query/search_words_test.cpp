#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/zh_query/search_state.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;
using zh_lattice::WordArc;

// Everything an arc says, for comparing two searches field by field.
auto arc_fields(const WordArc& arc) {
  std::vector<std::string> pieces;
  for (const auto& piece : *arc.pieces) pieces.push_back(*piece.text);
  return std::tuple(arc.id, arc.start, arc.end, std::bit_cast<std::uint64_t>(arc.score), *arc.code, pieces,
                    arc.bounds, arc.flags.swapped, arc.flags.cross_left, arc.flags.inexact,
                    arc.flags.corrected, arc.match_class, arc.secondary, arc.clean);
}

std::vector<decltype(arc_fields(std::declval<WordArc>()))> all_fields(const std::vector<WordArc>& arcs,
                                                                      bool sorted = false) {
  std::vector<decltype(arc_fields(std::declval<WordArc>()))> fields;
  for (const WordArc& arc : arcs) fields.push_back(arc_fields(arc));
  if (sorted) std::sort(fields.begin(), fields.end());
  return fields;
}

// Every arc's fields with its number in the complete list, in one order.
auto numbered_fields(const std::vector<WordArc>& arcs) {
  std::vector<std::pair<decltype(arc_fields(std::declval<WordArc>())), std::uint32_t>> fields;
  for (const WordArc& arc : arcs) fields.emplace_back(arc_fields(arc), arc.number.value_or(~0u));
  std::sort(fields.begin(), fields.end());
  return fields;
}

// Where a span's arcs begin in the complete list of a search.
std::uint32_t span_base(const std::vector<ZhSpanCount>& spans, const WordArc& arc) {
  std::uint32_t base = 0;
  for (const ZhSpanCount& span : spans) {
    if (std::tie(span.start, span.end) >= std::tie(arc.start, arc.end)) break;
    base += span.count;
  }
  return base;
}

class ZhSearchWords : public ::testing::Test {
 protected:
  void open(std::vector<tolv::tools::WordValue> words, const std::string& translit,
            const std::string& readings = "") {
    engine_ = folder_.shell("zh", std::move(words));
    ASSERT_TRUE(engine_.load_translit(folder_.write("zh_translit.tsv", translit)).ok());
    if (!readings.empty()) {
      ASSERT_TRUE(engine_.load_zh_readings(folder_.write("zh_reading.tsv", readings)).ok());
    }
  }

  pinyin::SylDag graph(std::string_view keys, std::uint32_t layout = pinyin::kLayoutFull,
                       bool abbreviations = false, std::uint8_t typos = pinyin::kTypoNone) const {
    auto built = pinyin::build_dag_options_controlled(*engine_.assets().zh->table, keys, layout, 0,
                                                      abbreviations, typos, nullptr);
    EXPECT_TRUE(built.ok() && built.value().has_value());
    return *std::move(built).value();
  }

  ZhWordSearch search(const pinyin::SylDag& dag, std::uint32_t layout = pinyin::kLayoutFull,
                      ZhSearchState* kept = nullptr, bool changed_only = false) const {
    auto found = engine_.zh_search_words_controlled(dag, layout, nullptr, {}, kept, changed_only);
    EXPECT_TRUE(found.ok());
    return std::move(found).value();
  }

  std::uint32_t id(std::string_view word) const { return *engine_.assets().lexicon.word_id(word); }

  // The arcs of one span as (word, score, code) in the found order.
  std::vector<std::tuple<std::string, double, std::string>> span(const std::vector<WordArc>& arcs,
                                                                 std::uint16_t start,
                                                                 std::uint16_t end) const {
    std::vector<std::tuple<std::string, double, std::string>> out;
    for (const WordArc& arc : arcs)
      if (arc.start == start && arc.end == end)
        out.emplace_back(std::string(engine_.zh_word(arc.id)), arc.score, *arc.code);
    return out;
  }

  LanguageFolder folder_;
  Engine engine_ = folder_.shell("latin", {});
};

using ::testing::ElementsAre;

TEST_F(ZhSearchWords, FindsEveryWordOfEverySpanWithItsLikeliestCode) {
  open({{"先", 900}, {"现", 700}, {"西", 1000}, {"西安", 300}, {"安", 800}},
       "先\txian\n现\txian\n西\txi\n西安\txi'an\n西安\txian\n安\tan\n",
       // 西安 is read xi'an three times in four.
       "西安\txi'an\t3\n西安\txian\t1\n");
  const ZhWordSearch found = search(graph("xian"));
  const double xi_an = std::log(0.75);
  EXPECT_THAT(found.all.size(), 5u);
  EXPECT_EQ(span(found.all, 0, 2),
            (std::vector<std::tuple<std::string, double, std::string>>{{"西", 0.0, "xi"}}));
  EXPECT_EQ(span(found.all, 0, 4), (std::vector<std::tuple<std::string, double, std::string>>{
                                       {"先", 0.0, "xian"}, {"现", 0.0, "xian"}, {"西安", xi_an, "xi'an"}}));
  EXPECT_EQ(span(found.all, 2, 4),
            (std::vector<std::tuple<std::string, double, std::string>>{{"安", 0.0, "an"}}));
  for (const WordArc& arc : found.all) {
    SCOPED_TRACE(std::string(engine_.zh_word(arc.id)));
    // The exact match replaced the completion of the open tail over the
    // same span; every syllable of two or more letters counts as ambiguous.
    EXPECT_TRUE(arc.clean);
    EXPECT_FALSE(arc.secondary);
    EXPECT_EQ(arc.match_class, zh_lattice::kMatchAmbiguous);
    EXPECT_EQ(arc.flags, zh_lattice::PathFlags{});
  }
  const WordArc& xian = *std::find_if(found.all.begin(), found.all.end(),
                                      [&](const WordArc& arc) { return arc.id == id("西安"); });
  ASSERT_EQ(xian.pieces->size(), 2u);
  EXPECT_EQ(*(*xian.pieces)[0].text, "xi");
  EXPECT_EQ(*(*xian.pieces)[1].text, "an");
  EXPECT_THAT(std::vector<std::uint16_t>(xian.bounds.begin(), xian.bounds.begin() + 2), ElementsAre(2, 4));
  EXPECT_EQ(found.first_arcs().size(), 4u) << "every arc from node 0, none of 安";
}

TEST_F(ZhSearchWords, CompletesTheOpenTailWithItsPenalty) {
  open({{"西", 1000}, {"先", 900}, {"西安", 300}}, "西\txi\n先\txian\n西安\txi'an\n");
  // One key, an initial alone: every completion costs 0.7 once, however
  // many bytes it adds.
  const ZhWordSearch one = search(graph("x"));
  EXPECT_EQ(span(one.all, 0, 1), (std::vector<std::tuple<std::string, double, std::string>>{
                                     {"先", -0.7, "xian"}, {"西", -0.7, "xi"}}));
  for (const WordArc& arc : one.all) {
    EXPECT_EQ(arc.match_class, zh_lattice::kMatchAmbiguous);
    EXPECT_FALSE(arc.clean);
    ASSERT_EQ(arc.pieces->size(), 1u);
    EXPECT_EQ((*arc.pieces)[0].kind, zh_composition::SpanKind::kOpen);
  }
  // Two keys: 2.0 per completion and per byte; xi is a syllable already, so
  // the first byte xian adds is charged too.
  const ZhWordSearch two = search(graph("xi"));
  EXPECT_EQ(span(two.all, 0, 2), (std::vector<std::tuple<std::string, double, std::string>>{
                                     {"先", -2.0 + -2.0 * 2.0, "xian"}, {"西", 0.0, "xi"}}));
}

TEST_F(ZhSearchWords, KeepsTwelveArcsOfASpanAndTheWorthyRest) {
  std::vector<tolv::tools::WordValue> words{{"大", 10'000'000}};
  std::string translit;
  const std::string frequent[] = {"是", "时", "事", "十", "市", "使", "式", "世", "实", "师", "史", "施"};
  for (std::size_t i = 0; i < 12; ++i) words.push_back({frequent[i], static_cast<std::uint32_t>(5000 - i)});
  // Below the cut: three rare characters, two characters that are not rare,
  // two words of two characters and one rare character the user chose.
  words.insert(
      words.end(),
      {{"似", 1}, {"矢", 1}, {"豕", 1}, {"士", 100}, {"氏", 100}, {"实时", 1}, {"事实", 1}, {"嗜", 1}});
  for (const auto& word : words)
    if (word.text != "大") translit += word.text + "\tshi\n";
  open(words, translit);
  engine_.zh_choice_model_mut().registered_readings["嗜"] = {"shi"};

  const ZhWordSearch found = search(graph("shi"));
  std::vector<std::pair<std::string, bool>> kept;
  for (const WordArc& arc : found.all) kept.emplace_back(engine_.zh_word(arc.id), arc.secondary);
  std::sort(kept.begin(), kept.end());
  std::vector<std::pair<std::string, bool>> expected;
  for (const auto& text : frequent) expected.emplace_back(text, false);
  expected.insert(expected.end(),
                  {{"士", true}, {"氏", true}, {"实时", true}, {"事实", true}, {"嗜", false}});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(found.first_arcs().size(), 20u) << "the arcs from node 0 are never cut";
}

TEST_F(ZhSearchWords, PrefersThePlainMatchOfAWordOverItsSwappedOne) {
  // lai is typed; lia is its legal swap. 来 is read both ways.
  open({{"来", 500}, {"俩", 50}}, "来\tlai\n来\tlia\n俩\tlia\n");
  const ZhWordSearch found = search(graph("lai", pinyin::kLayoutFull, false, pinyin::kTypoAll));
  std::vector<std::tuple<std::string, bool, double>> arcs;
  for (const WordArc& arc : found.all)
    arcs.emplace_back(engine_.zh_word(arc.id), arc.flags.swapped, arc.score);
  std::sort(arcs.begin(), arcs.end());
  EXPECT_EQ(arcs,
            (std::vector<std::tuple<std::string, bool, double>>{{"俩", true, -4.5}, {"来", false, 0.0}}));
}

TEST_F(ZhSearchWords, OnATieKeepsThePathThroughTheLeftHalfOfACrossSwap) {
  // laio is lia'o with a swap inside lai, and li'ao with a swap across
  // the boundary; both paths cost one swap and the word reads either way
  // alike, so the totals tie and the path through the cross swap's left
  // half stays. A frequent longer word read lia'o'a draws the walk through
  // lia first, so the cross path comes second and must win the tie.
  open({{"俩噢", 300}, {"俩噢啊", 90'000}}, "俩噢\tlia'o\n俩噢\tli'ao\n俩噢啊\tlia'o'a\n",
       "俩噢\tlia'o\t1\n俩噢\tli'ao\t1\n");
  const pinyin::SylDag dag = graph("laio", pinyin::kLayoutFull, false, pinyin::kTypoAll);
  bool legal = false;
  bool cross = false;
  for (const pinyin::SylEdge& edge : dag.edges) {
    legal |= edge.swap == pinyin::kSwapLegal;
    cross |= edge.swap == pinyin::kSwapCrossLeft;
  }
  ASSERT_TRUE(legal && cross) << "both swaps are in the graph";

  const ZhWordSearch found = search(dag);
  std::vector<const WordArc*> whole;
  for (const WordArc& arc : found.all)
    if (arc.id == id("俩噢") && arc.end == dag.end_node() && arc.match_class == zh_lattice::kMatchAmbiguous &&
        arc.flags.swapped)
      whole.push_back(&arc);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(*whole[0]->code, "li'ao");
  EXPECT_TRUE(whole[0]->flags.cross_left);
  EXPECT_EQ(whole[0]->score, -4.5 + std::log(0.5));
}

TEST_F(ZhSearchWords, MatchesAtMostEightSyllables) {
  const std::string eight = "啊啊啊啊啊啊啊啊";
  open({{eight, 5}, {eight + "啊", 5}}, eight + "\ta'a'a'a'a'a'a'a\n" + eight + "啊\ta'a'a'a'a'a'a'a'a\n");
  const ZhWordSearch found = search(graph("aaaaaaaaa"));
  // The nine-syllable word is neither matched nor completed; from node 1 the
  // eight syllables are matched and also completed over the last key.
  std::set<std::tuple<std::string, std::uint16_t, std::uint16_t>> arcs;
  for (const WordArc& arc : found.all) arcs.emplace(engine_.zh_word(arc.id), arc.start, arc.end);
  EXPECT_EQ(arcs,
            (std::set<std::tuple<std::string, std::uint16_t, std::uint16_t>>{{eight, 0, 8}, {eight, 1, 9}}));
}

TEST_F(ZhSearchWords, FindsUserWords) {
  open({{"西", 1000}, {"安", 800}}, "西\txi\n安\tan\n");
  ASSERT_TRUE(engine_.zh_learn_word_volatile("希安", "xi'an", true, 0.0));
  const ZhWordSearch found = search(graph("xian"));
  const auto user = std::find_if(found.all.begin(), found.all.end(),
                                 [](const WordArc& arc) { return (arc.id & zh_lattice::kUserWordBit) != 0; });
  ASSERT_NE(user, found.all.end());
  EXPECT_EQ(engine_.zh_word(user->id), "希安");
  EXPECT_EQ(std::tie(user->start, user->end), std::make_tuple(std::uint16_t{0}, std::uint16_t{4}));
  EXPECT_EQ(*user->code, "xi'an");
}

TEST_F(ZhSearchWords, AWalkKeptFromKeyToKeyFindsWhatAFreshSearchFinds) {
  open({{"你", 900},
        {"好", 800},
        {"你好", 500},
        {"世", 300},
        {"界", 200},
        {"世界", 400},
        {"是", 900},
        {"中", 700},
        {"国", 600},
        {"中国", 500},
        {"人", 800},
        {"中国人", 300},
        {"我", 900},
        {"们", 500}},
       "你\tni\n好\thao\n你好\tni'hao\n世\tshi\n界\tjie\n世界\tshi'jie\n是\tshi\n中\tzhong\n国\tguo\n"
       "中国\tzhong'guo\n人\tren\n中国人\tzhong'guo'ren\n我\two\n们\tmen\n");
  // nihaoshijie zhongguoren on the keypad and on the full keyboard, with
  // abbreviations and typos, typed key by key; then a key taken back, a
  // middle key changed and an apostrophe put in.
  struct Typing {
    std::uint32_t layout;
    std::string keys;
  };
  const Typing typings[] = {{pinyin::kLayoutT9, "6442674454394664486736"},
                            {pinyin::kLayoutFull, "nihaoshijiezhongguoren"}};
  for (const Typing& typing : typings) {
    std::vector<std::string> edits;
    for (std::size_t length = 1; length <= typing.keys.size(); ++length) edits.push_back(typing.keys.substr(0, length));
    edits.push_back(typing.keys.substr(0, typing.keys.size() - 1));
    std::string changed = typing.keys;
    changed[8] = typing.layout == pinyin::kLayoutT9 ? '7' : 'x';
    edits.push_back(changed);
    edits.push_back(typing.keys.substr(0, 5) + "'" + typing.keys.substr(5));
    ZhSearchState kept;
    // A word graph fed only the arcs of the spans each key changed holds,
    // with the kept arcs numbered again by their spans, the fresh search's.
    ZhSearchState changed_state;
    std::vector<WordArc> held;
    std::vector<ZhSpanCount> held_spans;
    std::size_t handed_over = 0;
    std::size_t searched = 0;
    for (const std::string& keys : edits) {
      SCOPED_TRACE(keys);
      const pinyin::SylDag dag = graph(keys, typing.layout, true, pinyin::kTypoAll);
      const ZhWordSearch walked_on = search(dag, typing.layout, &kept);
      ZhSearchState fresh_state;
      const ZhWordSearch fresh = search(dag, typing.layout, &fresh_state);
      ASSERT_FALSE(fresh.all.empty());
      const ZhWordSearch changed = search(dag, typing.layout, &changed_state, true);
      std::erase_if(held, [&](const WordArc& arc) { return arc.end >= changed.changed_from; });
      for (WordArc& arc : held) *arc.number += span_base(changed.spans, arc) - span_base(held_spans, arc);
      held.insert(held.end(), changed.all.begin(), changed.all.end());
      held_spans = changed.spans;
      EXPECT_EQ(numbered_fields(held), numbered_fields(fresh.all));
      handed_over += changed.all.size();
      searched += fresh.all.size();
      EXPECT_EQ(all_fields(walked_on.all), all_fields(fresh.all));
      EXPECT_EQ(all_fields(walked_on.first_arcs(), true), all_fields(fresh.first_arcs(), true));
      EXPECT_EQ(walked_on.counters.states, fresh.counters.states);
      EXPECT_TRUE(kept.same_walk(fresh_state));
      if (keys.size() > 1 && keys == typing.keys.substr(0, keys.size())) {
        EXPECT_GT(kept.kept_nodes, 0u);
      }
    }
    EXPECT_LT(handed_over, searched / 2) << "a key hands over only what it changed";
  }
}

TEST_F(ZhSearchWords, ACancelledSearchKeepsNoWalk) {
  open({{"西", 1000}, {"安", 900}}, "西\txi\n安\tan\n");
  ZhSearchState kept;
  search(graph("xi"), pinyin::kLayoutFull, &kept);
  ASSERT_TRUE(kept.graph.has_value());
  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(engine_.zh_search_words_controlled(graph("xian"), pinyin::kLayoutFull, &token, {}, &kept).ok());
  EXPECT_FALSE(kept.graph.has_value());
  EXPECT_TRUE(kept.starts.empty());
}

TEST_F(ZhSearchWords, ReturnsNothingOnceCancelled) {
  open({{"西", 1000}}, "西\txi\n");
  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(engine_.zh_search_words_controlled(graph("xi"), pinyin::kLayoutFull, &token).ok());
}

}  // namespace
}  // namespace ime::engine
