#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "engine/zh_realtime/word_arc.h"

namespace ime::zh_realtime {

inline constexpr const char* kInvalidGraph = "invalid realtime word graph";

// Lane of an arc or a path: its mode class (1 for mode 1, 2 for mode 3, else
// 0) plus 3 when it is swapped. Paths of one lane compete only among
// themselves.
inline constexpr std::size_t kLanes = 6;
std::size_t lane_of(std::uint8_t mode, std::uint8_t flags);

// The word arcs of one query by syllable position, with the arcs that
// survive pruning and the positions from which the end can be reached.
// Immutable once built and shared by the decoder and its caller.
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
  // Ordinals of the arcs starting at the position, ascending.
  const std::vector<std::size_t>& starting_at(std::size_t position) const { return by_start_[position]; }
  bool kept(std::size_t ordinal) const { return kept_[ordinal]; }
  // Some chain of arcs leads from the position to the last one.
  bool terminal_reachable(std::size_t position) const { return reachable_[position]; }
  std::size_t positions() const { return positions_; }
  // The raw key bytes the graph covers.
  std::size_t consumed() const { return consumed_; }

 private:
  Graph() = default;

  std::vector<WordArc> arcs_;
  std::vector<std::vector<std::size_t>> by_start_;
  std::vector<bool> kept_;
  std::vector<bool> reachable_;
  std::size_t positions_ = 0;
  std::size_t consumed_ = 0;
};

}  // namespace ime::zh_realtime
