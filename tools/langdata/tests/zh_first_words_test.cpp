// On the Chinese folder built from real data: the decoder's first words,
// scored by the start transition's own arithmetic and pulled one at a time,
// come in exactly the order, with exactly the scores and rows, that scoring
// every one of them through the model and sorting them all gives.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/total_order.h"
#include "certified/proof_numeric/outward.h"
#include "chinese/pinyin/keys.h"
#include "chinese_engine.h"
#include "engine/realtime_product/decoder.h"
#include "zh_bench_inputs.h"

namespace tolv::langdata {
namespace {

using ime::pinyin::kLayoutFull;
using ime::pinyin::kLayoutT9;
using ime::realtime_product::Decoder;
using ime::realtime_product::First;
using ime::realtime_product::Partial;
using ime::zh_realtime::WordArc;

struct Decoded {
  Decoder decoder;
  std::size_t first_words = 0;  // the search's words from node 0 whose end the sentence can go on from
};

Decoded decoder_of(const ime::engine::Engine& engine, const std::string& keys, std::uint32_t layout,
                   const std::vector<std::string>& context) {
  auto built = engine.zh_input_graph_controlled(keys, layout, 0, nullptr);
  if (!built || !*built) throw std::runtime_error("no graph for " + keys);
  const ime::pinyin::SylDag& graph = **built;
  auto found = engine.zh_search_words_controlled(graph, layout, nullptr);
  if (!found) throw std::runtime_error("cancelled");
  const auto lists = found->from_start;
  auto lm = ime::zh_joint_lm::ProofLm::create(engine, context, nullptr);
  auto made = Decoder::create(engine, graph, keys, keys.size(), layout, false, std::move(found->all),
                              std::move(found->from_start), ime::realtime_product::query_domain(std::move(*lm), 1),
                              std::nullopt, nullptr);
  if (!made) throw std::runtime_error(made.error().message);
  if (auto prepared = made->prepare_firsts(graph.keys.size(), nullptr); !prepared.ok())
    throw std::runtime_error(prepared.error().message);
  std::size_t first_words = 0;
  for (const auto& list : lists) {
    const std::size_t end = list->span.second;
    if (end <= made->graph().positions() && !graph.is_pending(end) && made->graph().terminal_reachable(end))
      first_words += list->arcs.size();
  }
  return {std::move(made).value(), first_words};
}

// Every first word that reaches the end, each scored by the model's own
// transition, sorted as a whole.
std::vector<First> scored_and_sorted(Decoder& decoder) {
  auto& lm = decoder.domain().lm;
  const auto& graph = decoder.graph();
  const std::vector<WordArc>& arcs = decoder.first_arcs();
  std::vector<First> firsts;
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    const WordArc& arc = arcs[i];
    if (arc.start != 0 || arc.end_pending || arc.end > graph.positions() || !graph.terminal_reachable(arc.end))
      continue;
    const double transition = lm.transition(lm.initial_context(), arc.word, true, nullptr).value();
    firsts.push_back({i, ime::proof_numeric::finite(transition + arc.bonus).value()});
  }
  std::stable_sort(firsts.begin(), firsts.end(), [&](const First& a, const First& b) {
    if (const auto order = ime::total_order(a.score, b.score); order != 0) return order > 0;
    const WordArc& x = arcs[a.arc];
    const WordArc& y = arcs[b.arc];
    if (x.end != y.end) return x.end > y.end;
    if (const int order = x.text.compare(y.text); order != 0) return order < 0;
    return WordArc::semantic_cmp(x, y) < 0;
  });
  return firsts;
}

std::vector<std::string> typed_prefixes(std::uint32_t layout) {
  std::vector<std::string> out;
  for (const std::string& input : tools::zh_bench_typed_inputs(layout)) {
    for (std::size_t length = 1; length <= input.size(); length += length < 3 ? 1 : 4)
      out.push_back(input.substr(0, length));
    out.push_back(input);
  }
  return out;
}

// After no word, and after words whose pair rows lift some words above the
// back-off the start context's bound takes for the rest.
void expect_pulled_in_order(const ime::engine::Engine& engine) {
  const std::vector<std::vector<std::string>> contexts = {{}, {"我们"}, {"的"}};
  for (const std::uint32_t layout : {kLayoutFull, kLayoutT9}) {
    for (const std::vector<std::string>& context : contexts) {
      for (const std::string& keys : typed_prefixes(layout)) {
        SCOPED_TRACE(keys + (context.empty() ? "" : " after " + context.front()));
        auto [decoder, first_words] = decoder_of(engine, keys, layout, context);
        // A partial word has its arc only once the pulls reach it, so every
        // word is scored again after the last pull.
        const std::vector<First> pulled = decoder.ordered_firsts(nullptr).value();
        const std::vector<First> expected = scored_and_sorted(decoder);
        ASSERT_EQ(expected.size(), first_words) << "a first word was never scored";
        ASSERT_EQ(pulled.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
          ASSERT_EQ(pulled[i].arc, expected[i].arc) << "first word " << i;
          ASSERT_EQ(std::bit_cast<std::uint64_t>(pulled[i].score), std::bit_cast<std::uint64_t>(expected[i].score));
        }

        // Each row is scaled by the best unswapped first word, and the
        // partial words come in their order.
        const auto unswapped = std::find_if(expected.begin(), expected.end(), [&](const First& first) {
          return (decoder.first_arcs()[first.arc].flags & ime::zh_realtime::kSwappedFlag) == 0;
        });
        const double best =
            expected.empty() ? 0 : (unswapped != expected.end() ? *unswapped : expected.front()).score;
        std::vector<std::size_t> partial_arcs;
        for (const First& first : expected) {
          const WordArc& arc = decoder.first_arcs()[first.arc];
          if (arc.end < decoder.terminal() && !engine.zh_candidate_rejected(arc.text))
            partial_arcs.push_back(first.arc);
        }
        const std::vector<Partial>& partials = decoder.partials();
        ASSERT_EQ(partials.size(), partial_arcs.size());
        for (std::size_t i = 0; i < partials.size(); ++i) {
          const First& first = decoder.firsts()[partials[i].first_index];
          ASSERT_EQ(first.arc, partial_arcs[i]) << "partial word " << i;
          EXPECT_EQ(partials[i].candidate.s, 0.98 * std::min(1.0, std::exp(first.score - best)));
        }
        for (const auto& whole : decoder.wholes()) {
          const First& first =
              decoder.firsts()[std::get<ime::realtime_product::WholeOrigin>(whole.origin).first_index];
          EXPECT_EQ(whole.candidate.s, 0.98 * std::min(1.0, std::exp(first.score - best)));
        }
      }
    }
  }
}

TEST(ZhFirstWordsRealData, ArePulledInTheOrderOfScoringAndSortingThemAll) {
  expect_pulled_in_order(chinese());
}

TEST(ZhFirstWordsRealData, ArePulledInThatOrderWithWordPairs) {
  expect_pulled_in_order(chinese_with_pairs());
}

}  // namespace
}  // namespace tolv::langdata
