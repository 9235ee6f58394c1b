// The composition's lattice on the Chinese folder built from real data,
// without and with its word pairs, against what the pipeline it replaces
// makes: its arcs are those of the word search, numbered alike in their
// query's complete list, and its words from the first key are the search's;
// and its lanes hold the same whatever the order their pairs came in.

#include <bit>
#include <cstdint>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "chinese/pinyin/keys.h"
#include "chinese_engine.h"
#include "engine/realtime_product/decoder.h"
#include "engine/zh_decoder/lanes.h"
#include "engine/zh_decoder/lattice.h"
#include "zh_bench_inputs.h"

namespace tolv::langdata {
namespace {

using ime::pinyin::kLayoutFull;
using ime::pinyin::kLayoutT9;
using ime::realtime_product::Decoder;
using ime::zh_decoder::Lattice;
using ime::zh_decoder::LatticeView;

// Builds the graph the lattice, the word search and the decoder all read. Failure comes in two
// layers, an error or a result that holds no graph, and both throw: the helper returns a value, so
// it can't use the ASSERT macros, and gtest reports the exception as a failed test.
ime::pinyin::SylDag graph_of(const ime::engine::Engine& engine, const std::string& keys, std::uint32_t layout) {
  auto built = engine.zh_input_graph_controlled(keys, layout, 0, nullptr);
  if (!built || !*built) throw std::runtime_error("no graph for " + keys);
  return std::move(**built);
}

// Turns the graph's first unresolved index into one that counts the pending keys too, by moving it
// up one for each pending key at or before it. The comparison is with the index as already moved,
// so the order of pending matters: from 2 with pending 1 and 3, the 1 gives 3 and the 3 then gives
// 4, while 3 before 1 would end at 3. With nothing unresolved the result stays empty.
std::optional<std::size_t> focus_of(const ime::pinyin::SylDag& graph) {
  std::optional<std::size_t> focus = graph.first_unresolved();
  for (const std::uint16_t pending : graph.pending)
    if (focus && pending <= *focus) ++*focus;
  return focus;
}

// An arc as the canonical order and a frozen arc read it, numbered.
std::string arc_line(std::size_t start, std::size_t end, std::uint32_t word, const std::string& code, double score,
                     unsigned match_class, unsigned flags, bool secondary, bool clean, std::size_t number) {
  // The score is written as its 64 bits, so two scores that differ in the last bit give different
  // lines where a rounded decimal could print them alike.
  std::ostringstream line;
  // std::hex stays in force on the stream until std::dec; without the reset the fields after the
  // score would be in hex as well, and number 10 would read #a.
  line << start << ' ' << end << ' ' << word << ' ' << code << ' ' << std::hex << std::bit_cast<std::uint64_t>(score)
       << std::dec << ' ' << match_class << ' ' << flags << ' ' << secondary << clean << " #" << number;
  return line.str();
}

// Writes the lattice's arcs in the form search_arcs gives the search's. The two name their fields
// differently: bonus stands against score, mode against match_class, narrow against secondary and
// exact against clean. The arc's number is the ordinal freeze gives it.
std::vector<std::string> lattice_arcs(const LatticeView& view) {
  std::vector<std::string> lines;
  const auto& arcs = view.graph->arcs();
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    const auto& arc = arcs[i];
    lines.push_back(arc_line(arc.start, arc.end, arc.word, *arc.reading, arc.bonus, arc.mode, arc.flags, arc.narrow,
                             arc.exact, view.graph->freeze(i).ordinal));
  }
  // Sorted on both sides, so the order in which arcs are stored plays no part; the number inside
  // each line still has to agree.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The search's half of the comparison with lattice_arcs; the argument order of arc_line has to
// match there and here.
std::vector<std::string> search_arcs(const ime::engine::ZhWordSearch& found) {
  std::vector<std::string> lines;
  for (const auto& arc : found.all) {
    // The search keeps its flags as separate booleans and the lattice as one number, so they are
    // packed here into the lattice's bits: an arc both swapped and corrected gives 1 + 8 = 9. A
    // changed bit on the lattice's side has to be followed here.
    const unsigned flags = (arc.flags.swapped ? 1 : 0) | (arc.flags.cross_left ? 2 : 0) |
                           (arc.flags.inexact ? 4 : 0) | (arc.flags.corrected ? 8 : 0);
    // The number is read without a check, so each arc in found.all must carry one by now.
    lines.push_back(arc_line(arc.start, arc.end, arc.id, *arc.code, arc.score, arc.match_class, flags,
                             arc.secondary, arc.clean, *arc.number));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Not sorted, unlike the arcs: the order of the words is part of what is compared. keys runs
// parallel to arcs and is written by its bits, and the arc at swapped_from is marked, so a
// boundary that moved shows even when the words agree.
std::vector<std::string> first_words(const std::vector<std::shared_ptr<const ime::engine::ZhFirstWords>>& lists) {
  std::vector<std::string> lines;
  for (const auto& list : lists) {
    for (std::size_t i = 0; i < list->arcs.size(); ++i) {
      const auto& arc = list->arcs[i];
      lines.push_back(std::to_string(arc.end) + ' ' + std::to_string(arc.id) + ' ' + *arc.code + ' ' +
                      std::to_string(std::bit_cast<std::uint64_t>(list->keys[i])) +
                      (i == list->swapped_from ? " swapped" : ""));
    }
  }
  return lines;
}

// Types the keys one at a time and holds the lattice to the word search after each. The context
// counts through its last word alone; an empty context, or a last word the lexicon lacks, gives no
// word id.
void expect_lattice_is_search(const ime::engine::Engine& engine, std::uint32_t layout, const std::string& keys,
                              const std::vector<std::string>& context) {
  const std::optional<std::uint32_t> word =
      context.empty() ? std::nullopt : engine.assets().lexicon.word_id(context.back());
  // Lives outside the loop so that each update starts from what the shorter input left behind: for
  // "nihao" it goes through n, ni, nih, niha and nihao. A new lattice for each length would test
  // building from nothing and miss whatever a former update leaves wrong.
  Lattice kept;
  for (std::size_t length = 1; length <= keys.size(); ++length) {
    const std::string typed = keys.substr(0, length);
    SCOPED_TRACE(typed);
    const ime::pinyin::SylDag graph = graph_of(engine, typed, layout);
    // A focus is passed on the keypad alone. The lattice and the search get the same focus and
    // context word below; were they to differ, the arcs could differ for that reason.
    const std::optional<std::size_t> focus = layout == kLayoutT9 ? focus_of(graph) : std::nullopt;
    auto view = kept.update(engine, graph, typed, layout, {false, focus, word}, nullptr);
    // A failed ASSERT leaves this function but not the test that called it, which is why the
    // callers ask HasFatalFailure after each input.
    ASSERT_TRUE(view.ok()) << view.error().message;
    auto found = engine.zh_search_words_controlled(graph, layout, nullptr, {false, focus, word});
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(lattice_arcs(*view), search_arcs(*found));
    ASSERT_EQ(first_words(view->from_start), first_words(found->from_start));
  }
}

TEST(ZhLatticeRealData, ArcsAreTheWordSearchsOnEveryKeyOfTheBenchmarkInputs) {
  for (const std::uint32_t layout : {kLayoutFull, kLayoutT9}) {
    for (const std::string& keys : tools::zh_bench_typed_inputs(layout)) {
      SCOPED_TRACE(layout == kLayoutT9 ? "t9" : "full");
      expect_lattice_is_search(chinese(), layout, keys, {});
      if (HasFatalFailure()) return;
    }
  }
}

// The engine with word pairs and a context word together: 我们 reaches both sides as the id of the
// word before the keys.
TEST(ZhLatticeRealData, ArcsAreTheWordSearchsWithWordPairsAfterAContext) {
  for (const std::uint32_t layout : {kLayoutFull, kLayoutT9}) {
    for (const std::string& keys : tools::zh_bench_typed_inputs(layout)) {
      SCOPED_TRACE(layout == kLayoutT9 ? "t9" : "full");
      expect_lattice_is_search(chinese_with_pairs(), layout, keys, {"我们"});
      if (HasFatalFailure()) return;
    }
  }
}

// Makes scores comparable exactly: 0.0 and -0.0 become different, a NaN equals one with the same
// bits, and two missing scores are equal while a missing one never equals a present one.
std::optional<std::uint64_t> bits(const std::optional<double>& value) {
  if (!value) return std::nullopt;
  return std::bit_cast<std::uint64_t>(*value);
}

void check(const ime::Status& status) {
  if (!status.ok()) throw std::runtime_error(status.error().message);
}

// The decode of the keys on the lattice's lanes, shuffled or not.
ime::zh_realtime::Decoded decode(const ime::engine::Engine& engine, const std::string& keys, std::uint32_t layout,
                                 ime::zh_decoder::Lanes& lanes) {
  // graph and lattice are declared before the decoder that is built over them, so they are
  // destroyed after it.
  const ime::pinyin::SylDag graph = graph_of(engine, keys, layout);
  const std::optional<std::size_t> focus = focus_of(graph);
  Lattice lattice;
  auto view = lattice.update(engine, graph, keys, layout, {false, focus, {}}, nullptr);
  if (!view) throw std::runtime_error(view.error().message);
  auto lm = ime::zh_joint_lm::ProofLm::create(engine, {}, nullptr);
  if (!lm.ok()) throw std::runtime_error(lm.error().message);
  auto decoder = Decoder::over(engine, graph, keys, keys.size(), layout, false, view->graph, view->from_start,
                               ime::realtime_product::query_domain(std::move(*lm), 1), focus, nullptr);
  if (!decoder.ok()) throw std::runtime_error(decoder.error().message);
  // Has to come before ensure_decoded, so that the decode runs in the caller's lanes. They belong
  // to the caller, who inspects them after this function has returned.
  decoder->decode_in_lanes(&lanes);
  check(decoder->prepare_firsts(graph.keys.size(), nullptr));
  check(decoder->ensure_decoded(nullptr));
  // Returned by value, as the decoder ends with this function.
  return *decoder->decoded();
}

// Decodes each input twice, with the pairs in their usual order and shuffled, and compares
// sentences, forward scores, best positions and the lanes themselves. Scores are compared by bits,
// so a sum added up in another order, with another rounding, would fail.
TEST(ZhLanesRealData, HoldTheSameWhateverTheOrderOfThePairs) {
  std::size_t sentences = 0;
  for (const auto* engine : {&chinese(), &chinese_with_pairs()}) {
    for (const std::uint32_t layout : {kLayoutFull, kLayoutT9}) {
      for (const std::string& keys : tools::zh_bench_typed_inputs(layout)) {
        SCOPED_TRACE((layout == kLayoutT9 ? "t9 " : "full ") + keys);
        ime::zh_decoder::Lanes best_first;
        ime::zh_decoder::Lanes shuffled;
        // The shuffle is asked for before the decode that fills these lanes. Its argument is the
        // length of the keys, so it is the same on each run.
        shuffled.shuffle_pairs(keys.size());
        const auto a = decode(*engine, keys, layout, best_first);
        const auto b = decode(*engine, keys, layout, shuffled);
        // An ASSERT, because the loop below indexes both lists by the length of the first.
        ASSERT_EQ(a.sentences.size(), b.sentences.size());
        for (std::size_t i = 0; i < a.sentences.size(); ++i) {
          EXPECT_EQ(a.sentences[i]->arcs, b.sentences[i]->arcs) << "sentence " << i;
          EXPECT_EQ(a.sentences[i]->text, b.sentences[i]->text) << "sentence " << i;
          EXPECT_EQ(bits(a.sentences[i]->rank_score), bits(b.sentences[i]->rank_score)) << "sentence " << i;
        }
        ASSERT_EQ(a.arc_forward.size(), b.arc_forward.size());
        for (std::size_t arc = 0; arc < a.arc_forward.size(); ++arc)
          EXPECT_EQ(bits(a.arc_forward[arc]), bits(b.arc_forward[arc])) << "arc " << arc;
        for (std::size_t p = 0; p < a.position_best.size(); ++p) {
          // Both must have a best here, or neither; this is settled before either is dereferenced.
          ASSERT_EQ(a.position_best[p].has_value(), b.position_best[p].has_value()) << "position " << p;
          if (a.position_best[p]) {
            EXPECT_EQ(bits(a.position_best[p]->lm_score), bits(b.position_best[p]->lm_score))
                << "position " << p;
          }
        }
        EXPECT_TRUE(best_first.same_as(shuffled));
        sentences += a.sentences.size();
      }
    }
  }
  // Guards against passing on nothing: if the decodes gave no sentences, the loops above would
  // have nothing to compare and no check in them could fail.
  EXPECT_GT(sentences, 1000u);
}

// Without word pairs a sentence pays its segmentation prior, which the
// lanes carry word by word: on every key of the benchmark inputs it is bit
// for bit the whole text's computation for every sentence they score.
TEST(ZhLanesRealData, CarryEverySentencesSegmentationPriorBitForBit) {
  // Without this table there would be no segmentation prior to compare.
  ASSERT_NE(chinese().zh_path_prior_table(), nullptr);
  std::size_t compared = 0;
  for (const std::uint32_t layout : {kLayoutFull, kLayoutT9}) {
    for (const std::string& keys : tools::zh_bench_typed_inputs(layout)) {
      for (std::size_t length = 1; length <= keys.size(); ++length) {
        SCOPED_TRACE((layout == kLayoutT9 ? "t9 " : "full ") + keys.substr(0, length));
        ime::zh_decoder::Lanes lanes;
        // Turned on before the decode, since the counts read below are gathered while it runs. The
        // lanes are new for each length, so the counts are of this decode alone and can be added
        // up.
        lanes.check_priors();
        decode(chinese(), keys.substr(0, length), layout, lanes);
        ASSERT_TRUE(lanes.prior_checks());
        EXPECT_EQ(lanes.prior_checks()->differed, 0u);
        compared += lanes.prior_checks()->compared;
      }
    }
  }
  // differed == 0 also holds when nothing was compared, so the total has to show that the check
  // really ran.
  EXPECT_GT(compared, 10000u);
}

}  // namespace
}  // namespace tolv::langdata
