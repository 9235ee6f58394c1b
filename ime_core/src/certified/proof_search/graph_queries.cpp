/*
 * Answers bound lookups on a finished graph by reading the stored layer tables and, where the
 * previous word has its own transition interval for an arc's word, recomputing that one arc's
 * bound on the spot. The recomputed bound is joined with the stored one, and its child comes from
 * the state at the arc's end. The certificate walk descends the default layer's bundle tree and
 * asks for a contextual bound at the nodes it passes. For suffixes, arc bounds and contextual
 * bundles, the qualified methods send the default kind through the plain methods and read the
 * other layers themselves.
 */
#include "certified/proof_search/graph.h"

#include "base/fatal.h"
#include "certified/proof_search/suffix_bounds.h"

// The questions a finished graph answers. They only read the graph.
namespace ime::proof_search {

using proof_numeric::Suffix;

const Arc& Graph::arc_at(std::uint64_t ordinal) const {
  if (ordinal >= arcs_.size()) fatal("arc ordinal out of range");
  return arcs_[ordinal];
}

// The pointer refers into the graph's own map, so it must not outlive the graph. Null tells the
// callers that the stored arc bound can be returned as it is.
const proof_recent::ScoreInterval* Graph::override_of(PreviousWord previous, const Arc& arc) const {
  const auto found = overrides_.find({previous, arc.word});
  return found == overrides_.end() ? nullptr : &found->second;
}

Result<Suffix> Graph::state_suffix(std::uint64_t position, PreviousWord previous) const {
  if (position > positions_) fatal("position out of range");
  // The end is answered before the state lookup, because the last arc of a path needs this empty
  // bound as its child.
  if (position == positions_) return empty_suffix();
  const RecentState* state = default_.state(position, previous);
  if (state == nullptr) return fail("missing admitted recent-word state");
  return state->suffix;
}

Result<Suffix> Graph::recent_pending(PreviousWord previous, std::uint64_t ordinal) const {
  const Arc& arc = arc_at(ordinal);
  const auto& pending = default_.pending[ordinal];
  if (!pending) return fail("missing default arc suffix");
  const proof_recent::ScoreInterval* interval = override_of(previous, arc);
  if (interval == nullptr) return *pending;
  // The child is looked up under this arc's own word, since that word is the previous word for
  // whatever follows. The caller's previous word affects only the interval.
  IME_TRY_ASSIGN(child, state_suffix(arc.end, arc.word));
  IME_TRY_ASSIGN(overridden, arc_suffix(child, interval->lo, interval->hi, arc.bonus));
  return join(*pending, overridden);
}

Result<std::pair<Suffix, RangeStatistics>> Graph::context_bundle(std::uint64_t position,
                                                                 PreviousWord previous,
                                                                 std::uint64_t index) const {
  RangeStatistics statistics;
  IME_TRY_ASSIGN(bound, default_.context_bundle(position, previous, index, "missing contextual bundle state",
                                                statistics));
  return std::pair{bound, statistics};
}

// Walks from the root choice to the leaf, so the certificates come out root first and each range
// lies within the one before it.
Result<std::vector<Certificate>> Graph::bundle_certificates(std::uint64_t position, PreviousWord previous,
                                                            std::uint64_t ordinal, double x) const {
  if (position > positions_) fatal("position out of range");
  const std::optional<Choice>& root = default_.choice[position];
  if (!root) return fail("missing position choice");
  constexpr const char* kWrongLeaf = "wrong bundle leaf";
  std::vector<Certificate> certificates;
  Choice at = *root;
  while (!at.is_arc()) {
    const Bundle& node = default_.bundle[at.index];
    // This also catches ordinals that fall in a gap between siblings. With leaves 3, 5, 9 and 12
    // split after 5, ordinal 6 passes the root range 3 to 12, goes right, and fails here because 6
    // is below 9.
    if (ordinal < node.first || ordinal > node.last) return fail("bundle range mismatch");
    IME_TRY_ASSIGN(bound, context_bundle(position, previous, at.index));
    IME_TRY_ASSIGN(upper, bound.first.upper(x));
    certificates.push_back({node.first, node.last, upper});
    // The index of a choice is an arc ordinal for a leaf and a position in the bundle list
    // otherwise, so the last ordinal on the left is read in two ways. If it is 5, ordinal 5 goes
    // left and ordinal 9 goes right.
    const std::uint64_t left_last =
        node.left.is_arc() ? node.left.index : default_.bundle[node.left.index].last;
    at = left_last < ordinal ? node.right : node.left;
  }
  // The range test covers inner nodes only, so the leaf needs its own comparison. It is also the
  // sole check when the root itself is an arc.
  if (at.index != ordinal) return fail(kWrongLeaf);
  return certificates;
}

Result<std::optional<Suffix>> Graph::qualified_suffix(LayerKind kind, std::uint64_t position,
                                                      PreviousWord previous) const {
  if (position == positions_) {
    // A path that still needs a swap arc cannot find one at the end, so there is no bound here,
    // while the other kinds finish with the empty one.
    if (kind == LayerKind::kNeedSwap) return std::optional<Suffix>();
    return std::optional(empty_suffix());
  }
  if (kind == LayerKind::kDefault) {
    // Testing reachability first makes a dead-end position an empty answer. Without it the state
    // lookup would report a missing state as a failure.
    if (position >= reachable_.size() || !reachable_[position]) return std::optional<Suffix>();
    IME_TRY_ASSIGN(bound, state_suffix(position, previous));
    return std::optional(bound);
  }
  const RecentState* state = layer(kind).state(position, previous);
  if (state == nullptr) return std::optional<Suffix>();
  return std::optional(state->suffix);
}

bool Graph::qualified_arc_supported(LayerKind kind, std::uint64_t ordinal) const {
  // Called for its range check alone, which must come before the ordinal is used as an index.
  arc_at(ordinal);
  return layer(kind).pending[ordinal].has_value();
}

std::optional<Choice> Graph::qualified_choice(LayerKind kind, std::uint64_t position) const {
  if (position > positions_) fatal("position out of range");
  return layer(kind).choice[position];
}

Bundle Graph::qualified_bundle(LayerKind kind, std::uint64_t index) const {
  const BoundLayer& chosen = layer(kind);
  if (index >= chosen.bundle.size()) fatal("bundle index out of range");
  return chosen.bundle[index];
}

Result<Suffix> Graph::qualified_pending(LayerKind kind, PreviousWord previous, std::uint64_t ordinal) const {
  if (kind == LayerKind::kDefault) return recent_pending(previous, ordinal);
  const Arc& arc = arc_at(ordinal);
  const QualifiedLayer& qualified = kind == LayerKind::kLiteral ? literal_ : need_swap_;
  const auto& pending = qualified.layer.pending[ordinal];
  if (!pending) return fail("missing conditional arc suffix");
  const proof_recent::ScoreInterval* interval = override_of(previous, arc);
  if (interval == nullptr) return *pending;
  // Applies the same continuation rule as the layer's build, so a need-swap query on a swap arc
  // continues in the default states. A stored pending bound implies that this child existed when
  // the layer was built.
  const auto child = QualifiedLayer::child(qualified.layer.recent_states, kind, positions_, arcs_,
                                           default_.recent_states, ordinal);
  if (!child) return fail("missing conditional pending child");
  IME_TRY_ASSIGN(overridden, arc_suffix(*child, interval->lo, interval->hi, arc.bonus));
  return join(*pending, overridden);
}

Result<Suffix> Graph::qualified_context_bundle(LayerKind kind, std::uint64_t position, PreviousWord previous,
                                               std::uint64_t index) const {
  if (kind == LayerKind::kDefault) {
    IME_TRY_ASSIGN(bound, context_bundle(position, previous, index));
    return bound.first;
  }
  // The layer call requires a counter object, but this method's result has no place for the
  // counts, so they are dropped.
  RangeStatistics unreported;
  return layer(kind).context_bundle(position, previous, index, "missing conditional contextual bundle state",
                                    unreported);
}

}  // namespace ime::proof_search
