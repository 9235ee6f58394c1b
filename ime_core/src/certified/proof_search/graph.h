#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_numeric/suffix.h"
#include "certified/proof_recent/query_bounds.h"
#include "certified/proof_search/arc.h"
#include "certified/proof_search/bound_layer.h"
#include "certified/proof_search/qualified_layer.h"

namespace ime::proof_search {

// Every path that leaves a position through an arc with an ordinal in
// [first, last], under the certificate's previous word and with the score x
// so far, ends with a score of at most `upper`.
struct Certificate {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  double upper = 0;

  friend bool operator==(const Certificate&, const Certificate&) = default;
};

// The certified search graph over a lattice of word arcs: for every position
// and previous word a guaranteed upper bound of the best score a path can
// still collect to the end, for any arc and any bundle of arcs leaving a
// position, in three layers (any allowed path, paths without a swap arc,
// paths that still need one). Built once per query; immutable afterwards and
// safe to read from several threads.
//
// Queries take positions up to n, ordinals below the number of arcs and
// bundle indices below the layer's bundle count; anything else is a caller
// error that stops the process.
class Graph {
 public:
  // Builds the graph over `positions` lattice positions (1 to 65535) from at
  // most 2,000,000 arcs numbered 0..N-1. Arcs whose mode has a bit outside
  // `mode_mask` stay in the list but are never used. The transition
  // intervals come from `bounds`, whose source is read for the words'
  // priors; `start_context` is the word before position 0 (absent at the
  // start of the text). `carry` is the caller's and stored unchanged.
  static Result<Graph> create(std::uint64_t positions, std::uint64_t carry, std::vector<Arc> arcs,
                              std::uint8_t mode_mask, proof_recent::QueryBounds bounds,
                              std::optional<std::uint32_t> start_context, const ImeQueryToken* token);

  // The bound of the best completion from the position under the previous
  // word; the empty bound at n.
  Result<proof_numeric::Suffix> state_suffix(std::uint64_t position, PreviousWord previous) const;
  // The bound of the best completion that starts with the arc, under the
  // previous word.
  Result<proof_numeric::Suffix> recent_pending(PreviousWord previous, std::uint64_t ordinal) const;
  // The bound of every completion through bundle node `index` of the
  // position, under the previous word, and the work the range query did.
  Result<std::pair<proof_numeric::Suffix, RangeStatistics>> context_bundle(std::uint64_t position,
                                                                           PreviousWord previous,
                                                                           std::uint64_t index) const;
  // The certificates of the bundle nodes from the position's root down to
  // the arc, each with the upper bound for a score x so far; empty when the
  // arc is the position's only usable arc.
  Result<std::vector<Certificate>> bundle_certificates(std::uint64_t position, PreviousWord previous,
                                                       std::uint64_t ordinal, double x) const;

  // The same questions of any layer.
  Result<std::optional<proof_numeric::Suffix>> qualified_suffix(LayerKind kind, std::uint64_t position,
                                                                PreviousWord previous) const;
  bool qualified_arc_supported(LayerKind kind, std::uint64_t ordinal) const;
  std::optional<Choice> qualified_choice(LayerKind kind, std::uint64_t position) const;
  Bundle qualified_bundle(LayerKind kind, std::uint64_t index) const;
  Result<proof_numeric::Suffix> qualified_pending(LayerKind kind, PreviousWord previous,
                                                  std::uint64_t ordinal) const;
  Result<proof_numeric::Suffix> qualified_context_bundle(LayerKind kind, std::uint64_t position,
                                                         PreviousWord previous, std::uint64_t index) const;

  // The arcs, sorted by ordinal.
  std::span<const Arc> arcs() const { return arcs_; }
  // Per position 0..n the allowed arcs leaving it, increasing by ordinal.
  std::span<const std::vector<std::uint64_t>> outgoing() const { return outgoing_; }
  // Per position whether an allowed path leads from it to n.
  const std::vector<bool>& reachable() const { return reachable_; }
  // Per position the kinds of path that complete from it: bit 3q + r says
  // that some allowed path to n uses arcs whose flags together are q and has
  // r arcs (r = 2 for two or more).
  std::span<const std::uint64_t> complete_support() const { return complete_support_; }
  const BoundLayer& layer(LayerKind kind) const;
  const QualifiedLayer& literal() const { return literal_; }
  const QualifiedLayer& need_swap() const { return need_swap_; }
  // The build statistics JSON.
  const std::string& statistics() const { return statistics_; }
  // The words that have a complete interval, increasing.
  std::span<const std::uint32_t> interval_words() const { return interval_words_; }
  // Per interval word its prior in the bounds' source (0 beyond it).
  const std::map<std::uint32_t, double>& word_defaults() const { return word_defaults_; }
  const std::map<proof_recent::ContextWord, proof_recent::ScoreInterval>& overrides() const {
    return overrides_;
  }
  std::uint64_t positions() const { return positions_; }
  std::uint64_t carry() const { return carry_; }
  // Allowed arcs whose end reaches n.
  std::uint64_t live_arcs() const { return live_arcs_; }

 private:
  class Builder;

  Graph() = default;
  // The arc's transition interval under the previous word where it differs
  // from the word's complete interval; null elsewhere.
  const proof_recent::ScoreInterval* override_of(PreviousWord previous, const Arc& arc) const;
  const Arc& arc_at(std::uint64_t ordinal) const;

  std::vector<Arc> arcs_;
  std::vector<std::vector<std::uint64_t>> outgoing_;
  std::vector<bool> reachable_;
  BoundLayer default_;
  std::vector<std::uint64_t> complete_support_;
  std::string statistics_;
  QualifiedLayer literal_{LayerKind::kLiteral, {}};
  QualifiedLayer need_swap_{LayerKind::kNeedSwap, {}};
  std::vector<std::uint32_t> interval_words_;
  std::uint64_t positions_ = 0;
  std::uint64_t carry_ = 0;
  std::uint64_t live_arcs_ = 0;
  std::map<proof_recent::ContextWord, proof_recent::ScoreInterval> overrides_;
  std::map<std::uint32_t, double> word_defaults_;
};

}  // namespace ime::proof_search
