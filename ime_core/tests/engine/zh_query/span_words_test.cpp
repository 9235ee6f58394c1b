// Which arcs the Chinese word search makes for a decoder: over a span whose
// lane holds more words than a decoder enters, only the best of the lane and
// every word the decoder could still be brought to, each numbered by its
// place in the complete list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/realtime_product/analysis_page.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;
using zh_lattice::WordArc;

constexpr std::size_t kCrowd = 60;

// 60 characters read shi, the later the rarer, all common enough to stay
// below the cut; five rare ones the cut drops; 大 makes them rare; 先 reads
// xian.
std::vector<std::string> shi_characters() {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < kCrowd + 5; ++i) {
    std::string character;
    utf8::append(character, static_cast<char32_t>(0x4E00 + i));
    characters.push_back(character);
  }
  return characters;
}

tolv::tools::LexiconSource crowded_source() {
  tolv::tools::LexiconSource source;
  source.version = 3;
  source.lang = "zh";
  source.words = {{"大", 500'000'000}, {"先", 40'000'000}};
  const std::vector<std::string> characters = shi_characters();
  for (std::size_t i = 0; i < characters.size(); ++i)
    source.words.push_back({characters[i], i < kCrowd ? static_cast<std::uint32_t>(5'000'000 - 1'000 * i) : 1});
  return source;
}

std::string crowded_translit() {
  std::string translit = "大\tda\n先\txian\n";
  for (const std::string& character : shi_characters()) translit += character + "\tshi\n";
  return translit;
}

class ZhSpanWords : public ::testing::Test {
 protected:
  void open(const tolv::tools::LexiconSource& source) {
    engine_ = Engine::create(folder_.lexicon(source));
    ASSERT_TRUE(engine_.load_translit(folder_.write("zh_translit.tsv", crowded_translit())).ok());
  }

  pinyin::SylDag graph(std::string_view keys) const {
    auto built = engine_.zh_input_graph_controlled(keys, pinyin::kLayoutFull, 0, nullptr);
    EXPECT_TRUE(built.ok() && built.value().has_value());
    return *std::move(built).value();
  }

  ZhWordSearch search(std::string_view keys, ZhArcDemand demand) const {
    auto found = engine_.zh_search_words_controlled(graph(keys), pinyin::kLayoutFull, nullptr, demand);
    EXPECT_TRUE(found.ok());
    return std::move(found).value();
  }

  // Each arc of `some` stands in `all`, sorted canonically, at its number.
  static void expect_numbered_places(const std::vector<WordArc>& some, std::vector<WordArc> all) {
    std::sort(all.begin(), all.end(), [](const WordArc& a, const WordArc& b) { return canonical_cmp(a, b) < 0; });
    for (const WordArc& arc : some) {
      ASSERT_TRUE(arc.number);
      ASSERT_LT(*arc.number, all.size());
      EXPECT_TRUE(canonical_cmp(all[*arc.number], arc) == 0) << "arc numbered " << *arc.number;
      EXPECT_TRUE(std::lexicographical_compare_three_way(all[*arc.number].pieces->begin(), all[*arc.number].pieces->end(), arc.pieces->begin(),
                                                           arc.pieces->end(), ime::zh_composition::piece_cmp) == 0);
    }
  }

  // The arcs over the span of shi after xian.
  static std::size_t over_shi(const std::vector<WordArc>& arcs) {
    return static_cast<std::size_t>(std::count_if(
        arcs.begin(), arcs.end(), [](const WordArc& arc) { return arc.start == 4 && arc.end == 7; }));
  }

  std::string text(const WordArc& arc) const { return std::string(engine_.zh_word(arc.id)); }

  LanguageFolder folder_;
  Engine engine_ = Engine::create(folder_.lexicon("latin", {}));
};

TEST_F(ZhSpanWords, ADecoderGetsTheBestOfEachLaneNumberedByItsPlaceInTheWholeList) {
  open(crowded_source());
  ASSERT_TRUE(engine_.zh_unkept_words_stay_out());
  const ZhWordSearch every = search("xianshi", {});
  const ZhWordSearch lazy = search("xianshi", {false, std::nullopt, std::nullopt});
  ASSERT_EQ(over_shi(every.all), kCrowd) << "the five rare characters fall below the cut";
  EXPECT_EQ(over_shi(lazy.all), 48u);
  expect_numbered_places(every.all, every.all);
  expect_numbered_places(lazy.all, every.all);
  // The 48 made are the likeliest.
  const std::vector<std::string> characters = shi_characters();
  for (const WordArc& arc : lazy.all) {
    if (arc.start != 4 || arc.end != 7) continue;
    const auto rank = std::find(characters.begin(), characters.end(), text(arc)) - characters.begin();
    EXPECT_LT(rank, 48) << text(arc);
  }
  // The first words are every word from node 0, as before.
  EXPECT_EQ(lazy.first_arcs().size(), every.first_arcs().size());

  // A span over the syllable row's focus keeps every word.
  const ZhWordSearch focused = search("xianshi", {false, std::size_t{4}, std::nullopt});
  EXPECT_EQ(over_shi(focused.all), kCrowd);
  expect_numbered_places(focused.all, every.all);
}

TEST_F(ZhSpanWords, EveryWordIsMadeWhereAnotherCouldComeBack) {
  struct Case {
    const char* name;
    bool pair_row;     // the lexicon holds a pair row
    bool learn_first;  // a word was learned before the search
  };
  const Case cases[] = {{"pair rows", true, false}, {"a learned word", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tolv::tools::LexiconSource source = crowded_source();
    const std::string rarest = shi_characters()[kCrowd - 1];
    if (c.pair_row) source.bigrams = {{"先", rarest, 30'000'000}};
    open(source);
    if (c.learn_first) engine_.learn({"先" + rarest}, 1.0);
    EXPECT_FALSE(engine_.zh_unkept_words_stay_out());
    EXPECT_EQ(search("xianshi", {false, std::nullopt, std::nullopt}).all.size(),
              search("xianshi", {}).all.size());
  }
}

// The pair row brings the rarest character of the crowd back after 先: the
// page shows it although it ranks far below the 48 its lane keeps.
TEST_F(ZhSpanWords, APairRowBringsBackAWordBelowTheBestOfItsLane) {
  tolv::tools::LexiconSource source = crowded_source();
  const std::string rarest = shi_characters()[kCrowd - 1];
  source.bigrams = {{"先", rarest, 4'000'000'000}};
  open(source);
  realtime_product::ZhAnalysisRequest request;
  request.keys = "xianshi";
  request.desired_count = 9;
  auto page = engine_.zh_analyze_realtime_observed(request, nullptr, nullptr, false);
  ASSERT_TRUE(page.ok()) << page.error().message;
  ASSERT_FALSE(page->candidates.empty());
  EXPECT_EQ(page->candidates.front().w, "先" + rarest);
}

}  // namespace
}  // namespace ime::engine
