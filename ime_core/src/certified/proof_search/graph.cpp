/*
 * Turns a list of arcs over positions 0..n into a graph that bounds the best completion from each
 * position. Graph::create checks the header and then runs the Builder's steps in a fixed order,
 * because later steps read what earlier ones wrote: outgoing lists, reachability, default states,
 * bundle trees, and then the literal and need-swap layers. The reverse passes rely on start < end,
 * so an arc's end position is finished before its start is visited. A failing or cancelled step
 * returns an error, and the partly built graph is dropped.
 */
#include "certified/proof_search/graph.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <set>
#include <utility>

#include "certified/proof_numeric/counter_json.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "certified/proof_search/state_rows.h"
#include "certified/proof_search/suffix_bounds.h"

namespace ime::proof_search {

using proof_numeric::saturating_add;
using proof_numeric::Suffix;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kMaxPositions = 65535;
constexpr std::size_t kMaxArcs = 2'000'000;
constexpr std::uint8_t kModeLimit = 4;
// Also keeps the path facts inside one 64-bit word: with flags at most 15, the highest bit used is
// 3 * 15 + 2 = 47.
constexpr std::uint8_t kFlagLimit = 16;

// The steps of Graph::create, with what they measure on the way.
class Graph::Builder {
 public:
  // Holds references to the graph and the bounds, so both have to outlive the builder.
  Builder(Graph& graph, const proof_recent::QueryBounds& bounds, const ImeQueryToken* token)
      : graph_(graph), complete_(bounds.defaults()), bounds_(bounds), token_(token) {}

  Status take_arcs(std::uint8_t mode_mask);
  Status find_reachable();
  Status collect_path_facts();
  Status build_default_states(std::optional<std::uint32_t> start_context);
  Status build_default_bundles();
  Status build_qualified_layers();
  Status record_interval_words();

 private:
  std::uint64_t n() const { return graph_.positions_; }
  // The default layer's bound after an arc: empty at the end, else the state
  // at its end under its word.
  std::optional<Suffix> default_child(const Arc& arc) const {
    return QualifiedLayer::child(graph_.default_.recent_states, LayerKind::kDefault, n(), graph_.arcs_,
                                 graph_.default_.recent_states, arc.ordinal);
  }
  // Tells only whether the arc's end can reach the last position. The mode test is separate: loops
  // over `outgoing_` see allowed arcs only, while loops over `arcs_` must also consult `allowed_`.
  bool usable(const Arc& arc) const { return graph_.reachable_[arc.end]; }
  std::string first_statistics() const;

  Graph& graph_;
  const Intervals& complete_;
  const proof_recent::QueryBounds& bounds_;
  const ImeQueryToken* token_;
  // By ordinal, whether the arc's mode passed the mask.
  std::vector<bool> allowed_;
  // Per position, the previous words a state must be built for; as a set, it gives arcs that share
  // an end and a word one state.
  std::vector<std::set<PreviousWord>> wanted_;
  RowStatistics rows_;
  Nanoseconds recent_suffix_ns_ = 0;
  Nanoseconds shared_default_bundle_build_ns_ = 0;
  std::uint64_t recent_word_groups_ = 0;
  std::uint64_t group_arc_capacity_peak_bytes_ = 0;
  std::uint64_t live_arc_capacity_peak_bytes_ = 0;
};

// Validates the arcs and files the allowed ones under their start position. Disallowed arcs stay
// in `arcs_`, because an ordinal doubles as an index into that list throughout the build.
Status Graph::Builder::take_arcs(std::uint8_t mode_mask) {
  std::vector<Arc>& arcs = graph_.arcs_;
  // Once sorted, ordinals must equal their indices, so a gap or a duplicate fails below: 0, 1, 1
  // is refused at index 2.
  std::stable_sort(arcs.begin(), arcs.end(),
                   [](const Arc& a, const Arc& b) { return a.ordinal < b.ordinal; });
  graph_.outgoing_.assign(n() + 1, {});
  allowed_.assign(arcs.size(), false);
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    IME_TRY(check(token_));
    const Arc& arc = arcs[i];
    if (arc.ordinal != i || arc.start >= arc.end || arc.end > n() || arc.text.empty() ||
        arc.mode >= kModeLimit || arc.flags >= kFlagLimit)
      return fail("domain_error: graph arc");
    if (!std::isfinite(arc.bonus)) return fail(proof_numeric::kNonfinite);
    if (!complete_.contains(arc.word)) return fail("domain_error: missing complete word interval");
    // Every bit of the mode must be in the mask: mask 1 admits modes 0 and 1 but not 2 or 3.
    if ((arc.mode & ~mode_mask) == 0) {
      allowed_[i] = true;
      // Arcs are visited by rising ordinal, so each list comes out increasing, as build_bundle
      // requires.
      graph_.outgoing_[arc.start].push_back(i);
    }
  }
  return {};
}

// Marks the positions from which the last one can be reached over allowed arcs, and counts the
// arcs that lead to such positions. It does not ask whether position 0 leads to them.
Status Graph::Builder::find_reachable() {
  graph_.reachable_.assign(n() + 1, false);
  graph_.reachable_[n()] = true;
  // The decrement happens in the test, so the unsigned counter visits n - 1 down to 0 without
  // wrapping inside the body.
  for (std::uint64_t p = n(); p-- > 0;) {
    IME_TRY(check(token_));
    for (const std::uint64_t ordinal : graph_.outgoing_[p]) {
      IME_TRY(check(token_));
      if (!usable(graph_.arcs_[ordinal])) continue;
      graph_.reachable_[p] = true;
      saturating_add(graph_.live_arcs_);
    }
  }
  return {};
}

// Records per position which kinds of path lead to the end, as a bit set. Bit 3 * flags + arcs
// stands for a path whose arc flags combine by OR to `flags` and whose arc count is `arcs`, with 2
// meaning two or more. The end starts with bit 0, the empty path. An arc with flags 1 into the end
// sets bit 4; an arc with flags 2 before it turns that into flags 3 and count 2, bit 11.
Status Graph::Builder::collect_path_facts() {
  std::vector<std::uint64_t>& support = graph_.complete_support_;
  support.assign(n() + 1, 0);
  support[n()] = 1;
  for (std::uint64_t p = n(); p-- > 0;) {
    for (const std::uint64_t ordinal : graph_.outgoing_[p]) {
      IME_TRY(check(token_));
      const Arc& arc = graph_.arcs_[ordinal];
      // Clearing the lowest set bit each round visits each path kind once. A position that cannot
      // reach the end has no bits and adds nothing.
      for (std::uint64_t bits = support[arc.end]; bits != 0; bits &= bits - 1) {
        const unsigned b = static_cast<unsigned>(std::countr_zero(bits));
        const unsigned flags = arc.flags | (b / 3);
        const unsigned arcs = std::min(b % 3 + 1, 2u);
        support[p] |= std::uint64_t{1} << (3 * flags + arcs);
      }
    }
  }
  return {};
}

// Builds one state per position and wanted previous word, from the back, since an arc's
// continuation is the state at its end under its own word. The last position gets no state, as
// nothing remains to be bounded there.
Status Graph::Builder::build_default_states(std::optional<std::uint32_t> start_context) {
  const auto start = Clock::now();
  BoundLayer& layer = graph_.default_;
  layer.recent_states.assign(n() + 1, {});
  wanted_.assign(n() + 1, {});
  // An absent start context is itself a key, so position 0 gets a state either way.
  if (graph_.reachable_[0]) wanted_[0].insert(start_context);
  for (const Arc& arc : graph_.arcs_) {
    if (allowed_[arc.ordinal] && arc.end < n() && usable(arc)) wanted_[arc.end].insert(arc.word);
  }
  const ChildRule child = [this](const Arc& arc) { return default_child(arc); };
  const RowMessages messages{"missing range child", "duplicate sparse arc ordinal"};

  for (std::uint64_t p = n(); p-- > 0;) {
    IME_TRY(check(token_));
    if (wanted_[p].empty()) continue;
    WordGroups groups;
    for (const std::uint64_t ordinal : graph_.outgoing_[p]) {
      IME_TRY(check(token_));
      const Arc& arc = graph_.arcs_[ordinal];
      if (!usable(arc)) continue;
      const auto continuation = default_child(arc);
      if (!continuation) return fail("missing reverse recent child");
      IME_TRY(join_group(groups, arc, *continuation));
    }
    // A wanted position is reachable and so has a usable arc; empty groups would mean that the
    // earlier steps disagree.
    if (groups.empty()) return fail("recent state without terminal-reachable arc");
    saturating_add(recent_word_groups_, groups.size());
    std::uint64_t group_arc_capacity = 0;
    for (const auto& entry : groups) group_arc_capacity += entry.second.arcs.capacity();
    group_arc_capacity_peak_bytes_ = std::max(group_arc_capacity_peak_bytes_, 8 * group_arc_capacity);

    // Depends on the groups and the default intervals but not on the previous word, so it is
    // computed once and shared by the states of this position.
    IME_TRY_ASSIGN(fallback, default_bound(groups, complete_, "missing unigram-default interval", token_));
    for (const PreviousWord& previous : wanted_[p]) {
      IME_TRY(check(token_));
      IME_TRY_ASSIGN(state, build_state(layer, groups, *fallback, previous, graph_.arcs_, graph_.overrides_,
                                        child, messages, rows_, token_));
      layer.recent_states[p].emplace(previous, state);
    }
  }
  recent_suffix_ns_ = elapsed_nanoseconds(start);
  return {};
}

// Gives each usable arc a bound from its continuation, its word's default interval and its bonus,
// then builds a tree over the arcs of each position. The trees hold no context-dependent values;
// context_bundle adds those from the sparse rows at query time.
Status Graph::Builder::build_default_bundles() {
  const auto start = Clock::now();
  BoundLayer& layer = graph_.default_;
  layer.pending.assign(graph_.arcs_.size(), std::nullopt);
  for (const Arc& arc : graph_.arcs_) {
    IME_TRY(check(token_));
    if (!allowed_[arc.ordinal] || !usable(arc)) continue;
    const auto continuation = default_child(arc);
    if (!continuation) return fail("missing fanout child");
    const proof_recent::ScoreInterval& interval = complete_.at(arc.word);
    IME_TRY_ASSIGN(pending, arc_suffix(*continuation, interval.lo, interval.hi, arc.bonus));
    layer.pending[arc.ordinal] = pending;
  }
  layer.choice.assign(n() + 1, std::nullopt);
  for (std::uint64_t p = 0; p < n(); ++p) {
    IME_TRY(check(token_));
    std::vector<std::uint64_t> live;
    for (const std::uint64_t ordinal : graph_.outgoing_[p]) {
      if (layer.pending[ordinal]) live.push_back(ordinal);
    }
    live_arc_capacity_peak_bytes_ =
        std::max<std::uint64_t>(live_arc_capacity_peak_bytes_, 8 * live.capacity());
    // Leaves the choice empty, the sign that no usable arc starts here. With one live arc the
    // choice is that arc and no node is added.
    if (live.empty()) continue;
    IME_TRY_ASSIGN(root, build_bundle(live, layer.pending, layer.bundle, token_));
    layer.choice[p] = root;
  }
  shared_default_bundle_build_ns_ = elapsed_nanoseconds(start);
  return {};
}

// Reports on the default layer, so it has to run after its states and bundles are built. The byte
// figures multiply counts by numbers written here and not by sizeof, so they do not follow a
// change of type: 10 states give 720 value bytes and 240 metadata bytes.
std::string Graph::Builder::first_statistics() const {
  const BoundLayer& layer = graph_.default_;
  const std::uint64_t states = rows_.recent_states;
  const std::uint64_t complete = complete_.size();
  const std::uint64_t overridden = graph_.overrides_.size();
  std::uint64_t outgoing_inner = 0;
  for (const auto& arcs : graph_.outgoing_) outgoing_inner += arcs.capacity();
  return proof_numeric::CounterJson()
      .add_nanoseconds("recent_suffix_ns", recent_suffix_ns_)
      .add("recent_states", states)
      .add("recent_word_groups", recent_word_groups_)
      .add("exception_row_entries_visited", rows_.exception_row_entries_visited)
      .add("exception_group_matches", rows_.exception_group_matches)
      .add("exception_arc_supports", rows_.exception_arc_supports)
      .add("recent_default_intervals", complete)
      .add("recent_override_intervals", overridden)
      .add("recent_endpoint_log_calls", bounds_.log_evaluations())
      .add("recent_state_value_bytes_lower_bound", states * 72)
      .add("recent_interval_value_bytes_lower_bound", overridden * 32 + complete * 24)
      .add_nanoseconds("sparse_range_build_ns", rows_.sparse_range_build_ns)
      .add("sparse_nonempty_rows", rows_.sparse_nonempty_rows)
      .add("sparse_index_entries", layer.sparse_index.size())
      .add("sparse_index_capacity_bytes", layer.sparse_index.capacity() * 4)
      .add("sparse_tree_entries", layer.sparse_tree.size())
      .add("sparse_tree_capacity_bytes", layer.sparse_tree.capacity() * 24)
      .add("sparse_range_metadata_bytes_lower_bound", states * 24)
      .add("temporary_row_capacity_peak_bytes", rows_.temporary_row_capacity_peak_bytes)
      .add("temporary_group_arc_vec_capacity_peak_bytes", group_arc_capacity_peak_bytes_)
      .add("temporary_live_arc_vec_capacity_peak_bytes", live_arc_capacity_peak_bytes_)
      .add_nanoseconds("shared_default_bundle_build_ns", shared_default_bundle_build_ns_)
      .add("shared_bundle_capacity_bytes", layer.bundle.capacity() * 88)
      .add("choice_capacity_bytes", layer.choice.capacity() * 16)
      .add("pending_capacity_bytes", layer.pending.capacity() * 48)
      .add("reachable_capacity_bytes", n() + 1)
      .add("complete_support_capacity_bytes", (n() + 1) * 8)
      .add("outgoing_outer_capacity_bytes", graph_.outgoing_.capacity() * 24)
      .add("outgoing_inner_capacity_bytes", outgoing_inner * 8)
      .add("recent_states_outer_capacity_bytes", layer.recent_states.capacity() * 24)
      .add("wanted_outer_capacity_bytes", wanted_.capacity() * 24)
      .finish();
}

// Builds the two remaining layers from the finished default states and completes the statistics
// text. The first part of the text is made before the clock starts, so the reported time covers
// the two layers alone.
Status Graph::Builder::build_qualified_layers() {
  std::string text = first_statistics();
  const auto start = Clock::now();
  const LayerInputs inputs{n(),        graph_.arcs_,      graph_.outgoing_, graph_.default_.recent_states,
                           &complete_, &graph_.overrides_};
  IME_TRY_ASSIGN(literal, QualifiedLayer::create(LayerKind::kLiteral, inputs, token_));
  IME_TRY_ASSIGN(need_swap, QualifiedLayer::create(LayerKind::kNeedSwap, inputs, token_));
  graph_.literal_ = std::move(literal);
  graph_.need_swap_ = std::move(need_swap);
  const Nanoseconds conditional_ns = elapsed_nanoseconds(start);

  // The closing brace is cut off so that more members can follow. Each appended piece starts with
  // a comma, which needs at least one member already in the object.
  if (text.empty() || text.back() != '}') return fail("malformed bound statistics");
  text.pop_back();
  text += ",\"conditional_bound_build_ns\":" + decimal_text(conditional_ns);
  text += ",\"literal_bounds\":" + graph_.literal_.statistics();
  text += ",\"need_swap_bounds\":" + graph_.need_swap_.statistics();
  text += "}";
  graph_.statistics_ = std::move(text);
  return {};
}

// Lists the words that have a default interval and stores each one's prior. A word beyond the
// prior list gets 0: with three priors, word 5 is stored as 0.0.
Status Graph::Builder::record_interval_words() {
  const auto prior = bounds_.source().prior();
  for (const auto& entry : complete_) {
    IME_TRY(check(token_));
    const std::uint32_t word = entry.first;
    graph_.interval_words_.push_back(word);
    graph_.word_defaults_.emplace(word, word < prior.size() ? prior[word] : 0.0);
  }
  // A last cancellation point, reached even when there are no words to loop over.
  return check(token_);
}

Result<Graph> Graph::create(std::uint64_t positions, std::uint64_t carry, std::vector<Arc> arcs,
                            std::uint8_t mode_mask, proof_recent::QueryBounds bounds,
                            std::optional<std::uint32_t> start_context, const ImeQueryToken* token) {
  // Checked before anything is allocated by size. At least one position keeps the start and the
  // end distinct.
  if (positions < 1 || positions > kMaxPositions || mode_mask >= kModeLimit || arcs.size() > kMaxArcs)
    return fail("domain_error: graph header");
  Graph graph;
  graph.positions_ = positions;
  graph.carry_ = carry;
  graph.arcs_ = std::move(arcs);
  // Has to come before the builder's steps, which read the overrides from the graph and not from
  // `bounds`.
  graph.overrides_ = bounds.take_overrides();
  Builder builder(graph, bounds, token);
  IME_TRY(builder.take_arcs(mode_mask));
  IME_TRY(builder.find_reachable());
  IME_TRY(builder.collect_path_facts());
  IME_TRY(builder.build_default_states(start_context));
  IME_TRY(builder.build_default_bundles());
  IME_TRY(builder.build_qualified_layers());
  IME_TRY(builder.record_interval_words());
  return graph;
}

// The default case falls out of the switch to the final return, so every path yields a layer. The
// reference points into the graph and is valid only as long as it lives.
const BoundLayer& Graph::layer(LayerKind kind) const {
  switch (kind) {
    case LayerKind::kLiteral:
      return literal_.layer;
    case LayerKind::kNeedSwap:
      return need_swap_.layer;
    case LayerKind::kDefault:
      break;
  }
  return default_;
}

}  // namespace ime::proof_search
