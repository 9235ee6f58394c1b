/*
 * Brings the kept word graph up to date with the arcs of a new word search, one end position at a
 * time. update_word_graph cuts the kept graph back to `from`, sorts the new arcs by end and hands
 * each run of equal ends to ending_of. That makes the run canonical and adds its rankings,
 * protection and numbers within spans, in step with the arcs. The endings are pushed in ascending
 * order, and finish then closes the graph at its terminal node.
 */
#include "engine/realtime_product/word_graph.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "certified/proof_numeric/log_score.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "engine/realtime_product/canonical_arcs.h"

namespace ime::realtime_product {
namespace {

// Stands in for a share of 0, which user words and words without a count have, so that the
// logarithm is never taken of zero.
constexpr double kShareFloor = 1e-12;

double unigram_share(const engine::Engine& engine, std::uint32_t word) {
  if ((word & zh_lattice::kUserWordBit) != 0) return 0.0;
  const format::Lexicon& lexicon = engine.assets().lexicon;
  return static_cast<double>(lexicon.unigram(word)) /
         static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));
}

// The arcs ending at one position, canonical, each ranked within its
// group by its word's share and its own score; a word spans many arcs, so
// its share and protection are looked up once.
Result<zh_realtime::Ending> ending_of(const engine::Engine& engine, std::span<const zh_lattice::WordArc> arcs,
                                      const pinyin::SylDag& graph, std::string_view typed,
                                      std::span<const zh_realtime::SpanBase> bases, const ImeQueryToken* token) {
  IME_TRY_ASSIGN(canonical, canonical_arcs(engine, arcs, graph, typed, typed.size(), token));
  zh_realtime::Ending ending;
  ending.ranking.reserve(canonical.arcs.size());
  ending.protection.reserve(canonical.arcs.size());
  ending.in_span.reserve(canonical.arcs.size());
  struct Word {
    double log_share = 0;
    bool protection = false;
  };
  std::unordered_map<std::uint32_t, Word> words;
  for (const zh_realtime::WordArc& arc : canonical.arcs) {
    IME_TRY(proof_search::check(token));
    auto known = words.find(arc.word);
    if (known == words.end()) {
      IME_TRY_ASSIGN(share, proof_numeric::log_score(std::max(unigram_share(engine, arc.word), kShareFloor)));
      known = words
                  .emplace(arc.word, Word{share, engine.zh_choice_word_admitted(arc.text) ||
                                                     engine.zh_has_learned_word(arc.text)})
                  .first;
    }
    IME_TRY_ASSIGN(prior, proof_numeric::finite(known->second.log_share + arc.bonus));
    ending.ranking.push_back(prior);
    ending.protection.push_back(known->second.protection);
    std::size_t base = 0;
    if (!bases.empty()) {
      // The binary search needs the bases ascending by start, then end, which is the order the
      // caller gave `spans` in.
      const auto span = std::lower_bound(bases.begin(), bases.end(), arc, [](const auto& b, const auto& a) {
        return std::pair(b.start, b.end) < std::pair(a.start, a.end);
      });
      // An arc numbered below its span's base is refused here, because the unsigned subtraction
      // below would wrap.
      if (span == bases.end() || span->start != arc.start || span->end != arc.end || arc.number < span->base)
        return fail(zh_realtime::kInvalidGraph);
      base = span->base;
    }
    ending.in_span.push_back(arc.number - base);
  }
  ending.arcs = std::move(canonical.arcs);
  ending.pieces = std::move(canonical.pieces);
  return ending;
}

}  // namespace

Status update_word_graph(const engine::Engine& engine, zh_realtime::KeptGraph& kept, const pinyin::SylDag& graph,
                         std::string_view typed, std::vector<zh_lattice::WordArc> arcs, std::size_t from,
                         std::span<const engine::ZhSpanCount> spans, const ImeQueryToken* token) {
  // Each base is the number of arcs in the spans before it. Spans with counts 3 and 2 get bases 0
  // and 3, so the arc numbered 4 in the second span becomes number 1 within it.
  std::vector<zh_realtime::SpanBase> bases;
  bases.reserve(spans.size());
  std::size_t before = 0;
  for (const engine::ZhSpanCount& span : spans) {
    bases.push_back({span.start, span.end, before});
    before += span.count;
  }
  const auto refused = [&](Status status) {
    kept.clear();
    return status;
  };
  kept.pop(from);
  // Equal ends must lie side by side for the grouping below; a stable sort also keeps the search's
  // order within one end.
  std::stable_sort(arcs.begin(), arcs.end(),
                   [](const zh_lattice::WordArc& a, const zh_lattice::WordArc& b) { return a.end < b.end; });
  for (auto first = arcs.begin(); first != arcs.end();) {
    const std::size_t end = first->end;
    // Endings before `from` are still in the graph, so an arc that ends there has no place to go.
    if (end < from) return refused(fail(zh_realtime::kInvalidGraph));
    const auto last = std::find_if(first, arcs.end(), [&](const zh_lattice::WordArc& arc) { return arc.end != end; });
    auto ending = ending_of(engine, std::span(first, last), graph, typed, bases, token);
    if (!ending) return refused(ending.take_error());
    IME_TRY(kept.push(end, std::move(ending).value(), token));
    first = last;
  }
  const std::size_t terminal = graph.end_node();
  return kept.finish(terminal, graph.consumed_raw(terminal, typed), bases, token);
}

}  // namespace ime::realtime_product
