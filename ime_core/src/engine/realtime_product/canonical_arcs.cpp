/*
 * Sorts the word arcs of a lattice search into canonical order and rewrites each as a realtime
 * arc, with a parallel list of input pieces. Scores are checked first, then indices are sorted,
 * then the sorted list is walked one run of equal arcs at a time. Each run settles on a single
 * piece list before its arcs are emitted, so the members of a run share it.
 */
#include "engine/realtime_product/canonical_arcs.h"

#include <algorithm>
#include <cmath>

#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"

namespace ime::realtime_product {
namespace {

using zh_composition::piece_cmp;

// Compares the pieces themselves, not the pointers, so both lists must be non-null. A list that is
// a proper prefix of the other comes first.
bool pieces_before(const zh_lattice::SharedPieces& a, const zh_lattice::SharedPieces& b) {
  return std::lexicographical_compare_three_way(a->begin(), a->end(), b->begin(), b->end(), piece_cmp) < 0;
}

// The pending test comes first, so a pending node never reaches the raw length lookup.
std::int32_t raw_offset(const pinyin::SylDag& graph, std::size_t node, std::string_view keys) {
  if (graph.is_pending(node)) return -1;
  return static_cast<std::int32_t>(graph.consumed_raw(node, keys));
}

}  // namespace

zh_realtime::WordArc canonical_arc(const engine::Engine& engine, const zh_lattice::WordArc& arc,
                                   std::size_t ordinal, std::size_t number, std::int32_t raw_start,
                                   std::int32_t raw_end) {
  return zh_realtime::realtime_arc(arc, engine.zh_word(arc.id), ordinal, number, raw_start, raw_end);
}

Result<CanonicalArcs> canonical_arcs(const engine::Engine& engine, std::span<const zh_lattice::WordArc> arcs,
                                     const pinyin::SylDag& graph, std::string_view keys,
                                     std::size_t key_length, const ImeQueryToken* token) {
  for (const zh_lattice::WordArc& arc : arcs) {
    IME_TRY(proof_search::check(token));
    if (!std::isfinite(arc.score)) return fail(proof_numeric::kNonfinite);
  }
  // Sorted by index: the arcs themselves are large.
  std::vector<std::uint32_t> order(arcs.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // The sort is stable, so arcs that compare equal keep their input order, and their ordinals
  // follow from it.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return zh_lattice::canonical_cmp(arcs[a], arcs[b]) < 0;
  });
  const std::string_view typed = keys.substr(0, key_length);
  CanonicalArcs out;
  out.arcs.reserve(arcs.size());
  out.pieces.reserve(arcs.size());
  // Each pass handles one run of equal arcs. With sorted arcs A, A, B the first pass covers
  // positions 0 and 1, the second only position 2.
  for (std::size_t first = 0; first < order.size();) {
    IME_TRY(proof_search::check(token));
    std::size_t end = first + 1;
    while (end < order.size() && zh_lattice::canonical_cmp(arcs[order[first]], arcs[order[end]]) == 0) ++end;
    zh_lattice::SharedPieces pieces = arcs[order[first]].pieces;
    // The comparison is strict, so between equal piece lists the earlier one stays.
    for (std::size_t i = first + 1; i < end; ++i)
      if (pieces_before(arcs[order[i]].pieces, pieces)) pieces = arcs[order[i]].pieces;
    for (std::size_t i = first; i < end; ++i) {
      IME_TRY(proof_search::check(token));
      const zh_lattice::WordArc& arc = arcs[order[i]];
      const std::size_t ordinal = out.arcs.size();
      // The ordinal is read before the push, so it is the arc's index in the output. The third arc
      // gets ordinal 2, and number 2 as well if it carries none.
      out.arcs.push_back(canonical_arc(engine, arc, ordinal, arc.number.value_or(ordinal),
                                       raw_offset(graph, arc.start, typed),
                                       raw_offset(graph, arc.end, typed)));
      out.pieces.push_back(pieces);
    }
    first = end;
  }
  return out;
}

}  // namespace ime::realtime_product
