/*
 * Builds the literal and need-swap layers backwards from the end of the lattice and reports their
 * sizes. At each position it finds the arcs that can continue under the layer's rule, stores a
 * bound for each, groups them by word, derives one state per previous word and finally builds a
 * bundle tree over the usable arcs. The continuation rule is a static function, so the build and
 * later queries can share it. The default layer's states must be complete beforehand, because they
 * supply both the previous words to cover and the continuation after a swap arc.
 */
#include "certified/proof_search/qualified_layer.h"

#include "base/fatal.h"
#include "certified/proof_numeric/counter_json.h"
#include "certified/proof_search/check.h"
#include "certified/proof_search/suffix_bounds.h"

namespace ime::proof_search {
namespace {

using proof_numeric::Suffix;

// No entry under the word means that no path of this layer's kind continues from there, which is
// an ordinary outcome and not an error.
std::optional<Suffix> state_suffix(std::span<const StateMap> states, std::uint64_t position,
                                   std::uint32_t word) {
  const auto found = states[position].find(word);
  if (found == states[position].end()) return std::nullopt;
  return found->second.suffix;
}

}  // namespace

std::optional<Suffix> QualifiedLayer::child(std::span<const StateMap> layer_states, LayerKind kind,
                                            std::uint64_t positions, std::span<const Arc> arcs,
                                            std::span<const StateMap> default_states, std::uint64_t ordinal) {
  const Arc& arc = arcs[ordinal];
  const bool at_end = arc.end == positions;
  switch (kind) {
    case LayerKind::kDefault:
      if (at_end) return empty_suffix();
      return state_suffix(default_states, arc.end, arc.word);
    case LayerKind::kLiteral:
      // This test has to precede the one for the end, or a swap arc that finishes the lattice
      // would be accepted as a literal path.
      if (arc.is_swap()) return std::nullopt;
      if (at_end) return empty_suffix();
      return state_suffix(layer_states, arc.end, arc.word);
    case LayerKind::kNeedSwap:
      if (at_end) return arc.is_swap() ? std::optional(empty_suffix()) : std::nullopt;
      // After its swap arc a path may go on as any path.
      return state_suffix(arc.is_swap() ? default_states : layer_states, arc.end, arc.word);
  }
  fatal("unknown bound layer kind");
}

Result<QualifiedLayer> QualifiedLayer::create(LayerKind kind, const LayerInputs& inputs,
                                              const ImeQueryToken* token) {
  if (kind == LayerKind::kDefault) fatal("the default layer is built by its graph");
  const std::uint64_t n = inputs.positions;
  QualifiedLayer built{kind, {}};
  BoundLayer& layer = built.layer;
  layer.pending.assign(inputs.arcs.size(), std::nullopt);
  layer.choice.assign(n + 1, std::nullopt);
  layer.recent_states.assign(n + 1, {});
  const ChildRule child = [&](const Arc& arc) {
    return QualifiedLayer::child(layer.recent_states, kind, n, inputs.arcs, inputs.default_states,
                                 arc.ordinal);
  };
  const RowMessages messages{"missing conditional range child", "duplicate conditional sparse arc ordinal"};
  RowStatistics unreported;

  // The decrement inside the condition visits n-1 down to 0, so n = 3 gives 2, 1, 0 without the
  // unsigned counter wrapping inside the body. Going backwards means the states of later positions
  // are in place when an arc ending there asks for them. Position n itself never receives states
  // or a choice.
  for (std::uint64_t p = n; p-- > 0;) {
    IME_TRY(check(token));
    WordGroups groups;
    for (const std::uint64_t ordinal : inputs.outgoing[p]) {
      IME_TRY(check(token));
      const Arc& arc = inputs.arcs[ordinal];
      const auto continuation = child(arc);
      // The arc's pending entry stays empty, which is how later steps and queries recognise an arc
      // that this layer cannot use.
      if (!continuation) continue;
      const auto interval = inputs.complete->find(arc.word);
      if (interval == inputs.complete->end()) return fail("domain_error: missing complete word interval");
      // The pending bound uses the word's complete interval and so does not depend on the previous
      // word. The group receives the continuation without any interval, because each state may
      // apply a different one.
      IME_TRY_ASSIGN(pending, arc_suffix(*continuation, interval->second.lo, interval->second.hi, arc.bonus));
      layer.pending[ordinal] = pending;
      IME_TRY(join_group(groups, arc, *continuation));
    }
    // A position without usable arcs gets no states, so arcs that end here find no child in this
    // layer and dead ends spread towards the start.
    if (groups.empty()) continue;
    IME_TRY_ASSIGN(fallback,
                   default_bound(groups, *inputs.complete, "missing unigram-default interval", token));
    if (!fallback) return fail("conditional state has no default");
    // Only the keys of the default states are used here. The bounds are rebuilt from this layer's
    // own groups, starting from the shared fallback.
    for (const auto& entry : inputs.default_states[p]) {
      IME_TRY(check(token));
      IME_TRY_ASSIGN(state, build_state(layer, groups, *fallback, entry.first, inputs.arcs, *inputs.overrides,
                                        child, messages, unreported, token));
      layer.recent_states[p].emplace(entry.first, state);
    }
    // Filtering keeps the increasing order of the outgoing list, so outgoing arcs 4, 6 and 7 with
    // no bound for 6 give 4 and 7.
    std::vector<std::uint64_t> live;
    for (const std::uint64_t ordinal : inputs.outgoing[p]) {
      if (layer.pending[ordinal]) live.push_back(ordinal);
    }
    if (!live.empty()) {
      IME_TRY_ASSIGN(root, build_bundle(live, layer.pending, layer.bundle, token));
      layer.choice[p] = root;
    }
  }
  return built;
}

// Entry counts come from sizes, but most byte figures come from capacities and can therefore
// exceed entries times the factor. A sparse index of 5 entries with capacity 8 reports 5 and 32.
// The factors are literals and do not follow changes to the structs.
std::string QualifiedLayer::statistics() const {
  const std::uint64_t states = layer.state_count();
  return proof_numeric::CounterJson()
      .add("recent_states", states)
      .add("state_value_bytes_lower_bound", states * 72)
      .add("sparse_index_entries", layer.sparse_index.size())
      .add("sparse_index_capacity_bytes", layer.sparse_index.capacity() * 4)
      .add("sparse_tree_entries", layer.sparse_tree.size())
      .add("sparse_tree_capacity_bytes", layer.sparse_tree.capacity() * 24)
      .add("bundle_capacity_bytes", layer.bundle.capacity() * 88)
      .add("choice_capacity_bytes", layer.choice.capacity() * 16)
      .add("pending_capacity_bytes", layer.pending.capacity() * 48)
      .add("recent_states_outer_capacity_bytes", layer.recent_states.capacity() * 24)
      .finish();
}

}  // namespace ime::proof_search
