// On the Chinese folder built from real data: the arcs the word search makes
// for a decoder are arcs of its complete list, numbered by their places in
// it, and among them are the best 48 of every span and lane by the
// decoder's ranking, and every arc over the syllable row's focus.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "certified/proof_numeric/log_score.h"
#include "chinese/pinyin/keys.h"
#include "chinese_engine.h"

namespace tolv::langdata {
namespace {

using ime::pinyin::kLayoutFull;
using ime::pinyin::kLayoutT9;
using ime::zh_lattice::WordArc;

// Turns the three-way comparison into the strict order that sorting needs. An arc's number is its
// place in the list sorted this way.
bool canonically_before(const WordArc& a, const WordArc& b) { return canonical_cmp(a, b) < 0; }

// With an empty demand this gives the complete list that the test measures against; with a demand
// of the decoder's kind it gives the arcs under test.
ime::engine::ZhWordSearch search(const ime::pinyin::SylDag& graph, std::uint32_t layout,
                                 ime::engine::ZhArcDemand demand) {
  auto found = chinese().zh_search_words_controlled(graph, layout, nullptr, demand);
  if (!found) throw std::runtime_error("cancelled");
  return std::move(*found);
}

// The decoder's ranking of an arc within its lane.
double ranking(const WordArc& arc) {
  // A user word gets a share of 0 without being looked up in the lexicon. The floor of 1e-12 keeps
  // the logarithm finite for it and for words with a zero count, and taking at least 1 as the
  // total avoids dividing by zero.
  const auto& lexicon = chinese().assets().lexicon;
  const double share = (arc.id & ime::zh_lattice::kUserWordBit) != 0
                           ? 0.0
                           : static_cast<double>(lexicon.unigram(arc.id)) /
                                 static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));
  return ime::proof_numeric::log_score(std::max(share, 1e-12)).value() + arc.score;
}

// The last number runs from 0 to 5: class 1 gives 1, class 3 gives 2, any other class 0, and
// swapped letters add 3. A swapped arc of class 3 thus lands in lane 5 of its span.
std::tuple<std::uint16_t, std::uint16_t, int> lane_of(const WordArc& arc) {
  const int mode = arc.match_class == 1 ? 1 : arc.match_class == 3 ? 2 : 0;
  return {arc.start, arc.end, mode + 3 * (arc.flags.swapped ? 1 : 0)};
}

TEST(ZhDecoderArcsRealData, AreTheBestOfTheirLanesNumberedByTheirPlacesInTheWholeList) {
  ASSERT_TRUE(chinese().zh_unkept_words_stay_out());
  const char* const sample[] = {"z", "lm", "zg", "zhongguoren", "wxqbjkk", "woxiangqubeijingkankan"};
  std::size_t made_without_focus = 0;
  std::size_t complete = 0;
  for (const std::uint32_t layout : {kLayoutFull, kLayoutT9}) {
    for (const char* pinyin : sample) {
      const std::string keys = ime::pinyin::keys_of(pinyin, layout);
      SCOPED_TRACE(keys);
      auto built = chinese().zh_input_graph_controlled(keys, layout, 0, nullptr);
      ASSERT_TRUE(built && *built);
      const ime::pinyin::SylDag& graph = **built;
      std::vector<WordArc> all = search(graph, layout, {}).all;
      std::stable_sort(all.begin(), all.end(), canonically_before);

      for (const std::optional<std::size_t> focus : {std::optional<std::size_t>(), std::optional<std::size_t>(0)}) {
        const std::vector<WordArc> made = search(graph, layout, {false, focus, std::nullopt}).all;
        // Only the runs without a focus are counted, since a focus asks for whole lanes and would
        // blur the saving measured at the end.
        if (!focus) {
          made_without_focus += made.size();
          complete += all.size();
        }
        for (const WordArc& arc : made) {
          // Checked before the number is used as an index. An arc numbered 7 must be the eighth of
          // the sorted list, down to its pieces.
          ASSERT_LT(*arc.number, all.size());
          const WordArc& placed = all[*arc.number];
          ASSERT_TRUE(canonical_cmp(placed, arc) == 0) << "arc numbered " << *arc.number;
          EXPECT_TRUE(std::lexicographical_compare_three_way(placed.pieces->begin(), placed.pieces->end(), arc.pieces->begin(),
                                                               arc.pieces->end(), ime::zh_composition::piece_cmp) == 0);
        }

        // Every lane's arcs in the decoder's order: best ranking first, then
        // canonically.
        std::map<std::tuple<std::uint16_t, std::uint16_t, int>, std::vector<std::size_t>> lanes;
        // Indices go in by canonical order, and the stable sort below keeps that order among arcs
        // of equal ranking.
        for (std::size_t i = 0; i < all.size(); ++i) lanes[lane_of(all[i])].push_back(i);
        std::vector<bool> is_made(all.size(), false);
        for (const WordArc& arc : made) is_made[*arc.number] = true;
        for (auto& [lane, members] : lanes) {
          std::stable_sort(members.begin(), members.end(),
                           [&](std::size_t a, std::size_t b) { return ranking(all[a]) > ranking(all[b]); });
          // A span includes its start but not its end: with focus 0, a lane from 0 to 2 lies over
          // it and one from 1 to 3 does not.
          const bool over_focus = focus && std::get<0>(lane) <= *focus && *focus < std::get<1>(lane);
          for (std::size_t k = 0; k < members.size(); ++k)
            if (k < 48 || over_focus) {
              // A lane of fewer than 48 arcs must be there in full. Arcs beyond those required are
              // not an error here; only the total below limits them.
              EXPECT_TRUE(is_made[members[k]]) << "lane member " << k;
            }
        }
      }
    }
  }
  // The arcs made must stay under a third of the complete lists: of 300, at most 99. The sum runs
  // over all inputs and both layouts, as a short input may have lanes too small to save anything.
  EXPECT_LT(made_without_focus * 3, complete);
}

}  // namespace
}  // namespace tolv::langdata
