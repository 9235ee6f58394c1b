#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/zh_lattice/word_arc.h"
#include "engine/zh_realtime/word_arc.h"

namespace ime::zh_realtime {

inline constexpr const char* kInvalidGraph = "invalid realtime word graph";

// Lane of an arc or a path: its mode class (1 for mode 1, 2 for mode 3, else
// 0) plus 3 when it is swapped. Paths of one lane compete only among
// themselves.
inline constexpr std::size_t kLanes = 6;
std::size_t lane_of(std::uint8_t mode, std::uint8_t flags);

class KeptGraph;

// Numbers the arcs of a graph that holds only some of its query's arcs: each
// arc's position in the query's complete canonical list, which a frozen arc
// carries.
class ArcNumbering {
 public:
  virtual ~ArcNumbering() = default;
  virtual std::size_t number(const WordArc& arc) const = 0;
};

// The word arcs of one query by syllable position, with the arcs that
// survive pruning and the positions from which the end can be reached.
// Shared by the decoder and its caller, and changed only by the
// composition's `KeptGraph` between its queries.
class Graph {
 public:
  // Arcs beyond the 48 best of a (start, end, lane) group by `ranking` are
  // not kept unless their word is protected. Fails with "cancelled", a
  // non-finite bonus, or kInvalidGraph for an arc out of ordinal order or
  // with an empty, reversed or overlong span.
  static Result<std::shared_ptr<const Graph>> create(std::vector<WordArc> arcs, std::size_t positions,
                                                     std::size_t consumed, std::span<const double> ranking,
                                                     const std::set<std::uint32_t>& protected_ids,
                                                     const ImeQueryToken* token);

  const std::vector<WordArc>& arcs() const { return arcs_; }
  // The arc with copies of everything it borrows, numbered in its query's
  // complete list.
  proof_search::Arc freeze(std::size_t ordinal) const;
  // Each arc's input pieces; empty for a graph made by `create`.
  const std::vector<zh_lattice::SharedPieces>& pieces() const { return pieces_; }
  // Ordinals of the arcs starting at the position, ascending.
  const std::vector<std::size_t>& starting_at(std::size_t position) const { return by_start_[position]; }
  bool kept(std::size_t ordinal) const { return kept_[ordinal]; }
  // Some chain of arcs leads from the position to the last one.
  bool terminal_reachable(std::size_t position) const { return reachable_[position]; }
  std::size_t positions() const { return positions_; }
  // The raw key bytes the graph covers.
  std::size_t consumed() const { return consumed_; }
  // The furthest position that is no pending node which a chain of arcs
  // reaches from position 0; 0 when none is.
  std::size_t furthest_reach() const;

  // How often a `KeptGraph` changed the graph, and the leading positions
  // whose arcs, with those of every position before, are those the graph
  // held after `revision` changes: an arc ending there keeps its ordinal.
  std::size_t revision() const { return changed_from_.size(); }
  std::size_t unchanged_since(std::size_t revision) const;

 private:
  friend class KeptGraph;
  Graph() = default;
  // Marks the arcs from `first` on, kept or not by their (start, end,
  // lane) group, each group among its members from `first` on.
  Status mark_kept(std::size_t first, std::span<const double> ranking,
                   const std::function<bool(std::size_t ordinal)>& is_protected, const ImeQueryToken* token);
  Status mark_reachable(const ImeQueryToken* token);

  std::vector<WordArc> arcs_;
  std::vector<zh_lattice::SharedPieces> pieces_;
  // Of a graph a `KeptGraph` made: per end position it holds arcs at, the
  // position and the first of their ordinals, ascending.
  std::vector<std::pair<std::size_t, std::size_t>> ends_;
  std::vector<std::size_t> changed_from_;  // per change, the first position whose arcs it changed
  // What numbers the arcs when they do not carry their numbers themselves.
  std::shared_ptr<const ArcNumbering> numbering_;
  std::vector<std::vector<std::size_t>> by_start_;
  std::vector<bool> kept_;
  std::vector<bool> reachable_;
  std::size_t positions_ = 0;
  std::size_t consumed_ = 0;
};

}  // namespace ime::zh_realtime
