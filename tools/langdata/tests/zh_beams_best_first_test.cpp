// On the Chinese folder built from real data: beams filled best first, by
// the bounds of the pairs' scores, hold exactly what scoring every
// (hypothesis, arc) pair gives: the same sentences in the same order with
// the same bits, the same forward score of every arc and the same best
// hypothesis at every position.

#include <bit>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "chinese/pinyin/keys.h"
#include "chinese_engine.h"
#include "engine/realtime_product/decoder.h"
#include "zh_bench_inputs.h"

namespace tolv::langdata {
namespace {

using ime::pinyin::kLayoutFull;
using ime::pinyin::kLayoutT9;
using ime::realtime_product::Decoder;
using ime::zh_realtime::Decoded;

std::optional<std::uint64_t> bits(const std::optional<double>& value) {
  if (!value) return std::nullopt;
  return std::bit_cast<std::uint64_t>(*value);
}

void check(const ime::Status& status) {
  if (!status.ok()) throw std::runtime_error(status.error().message);
}

// The keys decoded as a keystroke decodes them, with the syllable row's
// focus when asked for, once best first and once over every pair.
std::pair<Decoded, Decoded> decode_both(const std::string& keys, std::uint32_t layout,
                                        const std::vector<std::string>& context, bool focused) {
  const ime::engine::Engine& engine = chinese();
  auto built = engine.zh_input_graph_controlled(keys, layout, 0, nullptr);
  if (!built || !*built) throw std::runtime_error("no graph for " + keys);
  const ime::pinyin::SylDag graph = std::move(**built);
  std::optional<std::size_t> focus;
  if (focused) {
    focus = graph.first_unresolved();
    for (const std::uint16_t pending : graph.pending)
      if (focus && pending <= *focus) ++*focus;
  }
  auto found = engine.zh_search_words_controlled(graph, layout, nullptr, {false, focus, std::nullopt});
  if (!found) throw std::runtime_error("cancelled");
  const auto decode = [&](bool every_pair) {
    auto lm = ime::zh_joint_lm::ProofLm::create(engine, context, nullptr);
    if (!lm.ok()) throw std::runtime_error(lm.error().message);
    auto decoder =
        Decoder::create(engine, graph, keys, keys.size(), layout, false, found->all, found->from_start,
                        ime::realtime_product::query_domain(std::move(*lm), 1), focus, nullptr);
    if (!decoder.ok()) throw std::runtime_error(decoder.error().message);
    decoder->domain().every_pair = every_pair;
    check(decoder->prepare_firsts(graph.keys.size(), nullptr));
    check(decoder->ensure_decoded(nullptr));
    return *decoder->decoded();
  };
  Decoded best_first = decode(false);
  return {std::move(best_first), decode(true)};
}

void expect_same(const Decoded& best_first, const Decoded& every_pair) {
  ASSERT_EQ(best_first.sentences.size(), every_pair.sentences.size());
  for (std::size_t i = 0; i < every_pair.sentences.size(); ++i) {
    SCOPED_TRACE("sentence " + std::to_string(i));
    const ime::zh_realtime::Path& a = *best_first.sentences[i];
    const ime::zh_realtime::Path& b = *every_pair.sentences[i];
    EXPECT_EQ(a.arcs, b.arcs);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(bits(a.lm_score), bits(b.lm_score));
    EXPECT_EQ(bits(a.rank_score), bits(b.rank_score));
    EXPECT_EQ(a.context, b.context);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.single_chars, b.single_chars);
  }
  ASSERT_EQ(best_first.arc_forward.size(), every_pair.arc_forward.size());
  for (std::size_t arc = 0; arc < every_pair.arc_forward.size(); ++arc)
    EXPECT_EQ(bits(best_first.arc_forward[arc]), bits(every_pair.arc_forward[arc])) << "arc " << arc;
  ASSERT_EQ(best_first.position_best.size(), every_pair.position_best.size());
  for (std::size_t p = 0; p < every_pair.position_best.size(); ++p) {
    const auto& a = best_first.position_best[p];
    const auto& b = every_pair.position_best[p];
    ASSERT_EQ(a.has_value(), b.has_value()) << "position " << p;
    if (!a) continue;
    EXPECT_EQ(a->previous, b->previous) << "position " << p;
    EXPECT_EQ(bits(a->lm_score), bits(b->lm_score)) << "position " << p;
  }
}

TEST(ZhBeamsBestFirstRealData, HoldWhatEveryPairGivesOnTheBenchmarkInputs) {
  std::size_t sentences = 0;
  for (const std::uint32_t layout : {kLayoutFull, kLayoutT9}) {
    for (const std::string& keys : tools::zh_bench_typed_inputs(layout)) {
      for (const std::vector<std::string>& context :
           {std::vector<std::string>{}, std::vector<std::string>{"我"}}) {
        SCOPED_TRACE((layout == kLayoutT9 ? "t9 " : "full ") + keys + (context.empty() ? "" : " after 我"));
        // The keypad's syllable row reads the forward scores over its focus.
        const auto [best_first, every_pair] =
            decode_both(keys, layout, context, layout == kLayoutT9 || !context.empty());
        expect_same(best_first, every_pair);
        sentences += every_pair.sentences.size();
      }
    }
  }
  EXPECT_GT(sentences, 1000u);
}

// A sentence typed letter by letter: every prefix, both layouts.
TEST(ZhBeamsBestFirstRealData, HoldWhatEveryPairGivesOnEveryPrefix) {
  for (const std::uint32_t layout : {kLayoutFull, kLayoutT9}) {
    const std::string keys = ime::pinyin::keys_of("woxiangqubeijingkankan", layout);
    for (std::size_t length = 1; length <= keys.size(); ++length) {
      SCOPED_TRACE((layout == kLayoutT9 ? "t9 " : "full ") + keys.substr(0, length));
      const auto [best_first, every_pair] = decode_both(keys.substr(0, length), layout, {}, true);
      expect_same(best_first, every_pair);
    }
  }
}

}  // namespace
}  // namespace tolv::langdata
