#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/zh_lattice/word_arc.h"
#include "engine/zh_realtime/graph.h"
#include "engine/zh_realtime/word_arc.h"

namespace ime::zh_realtime {

// Where a span's arcs begin in the complete canonical list of a query.
struct SpanBase {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t base = 0;
};

// The arcs that end at one position, in canonical order, as the word graph
// takes them: each with its input pieces, its ranking within its group,
// whether its word is protected from pruning, and its number within its
// span's complete list.
struct Ending {
  std::vector<WordArc> arcs;
  std::vector<zh_lattice::SharedPieces> pieces;
  std::vector<double> ranking;
  std::vector<bool> protection;
  std::vector<std::size_t> in_span;
};

// The word graph of one composition, kept from key to key. Its arcs come
// by their end position, those of one end in canonical order, so an arc's
// ordinal is its place after every arc that ends earlier: a key that
// changes only the arcs ending at or after some position leaves the
// ordinals, kept marks and decoded hypotheses before it as they were, and
// only the arcs of the new end positions are made. Ordinals so compare as
// the canonical list's wherever two arcs start at one position, the only
// comparison a path or a sentence makes.
class KeptGraph {
 public:
  KeptGraph();

  // Drops the arcs that end at `from` or later.
  void pop(std::size_t from);
  // Appends the arcs ending at `end`, which lies after every end the graph
  // holds, and marks them kept or not within their groups. Fails with
  // "cancelled", a non-finite bonus, or kInvalidGraph for an empty or
  // reversed span, and then holds nothing.
  Status push(std::size_t end, Ending ending, const ImeQueryToken* token);
  // The graph's last position and the raw key bytes it covers, with the
  // positions from which the last one is reached; with `bases`, ascending
  // by (start, end), every arc numbered by its span's base.
  Status finish(std::size_t positions, std::size_t consumed, std::span<const SpanBase> bases,
                const ImeQueryToken* token);
  void clear();
  // The arcs are numbered by `numbering` when frozen, in place of the
  // numbers `finish` gives them from their span bases.
  void number_with(std::shared_ptr<const ArcNumbering> numbering);

  // The last position an arc ends at, 0 without arcs.
  std::size_t last_end() const;
  std::shared_ptr<const Graph> graph() const { return graph_; }

 private:
  std::shared_ptr<Graph> graph_;
  std::vector<std::size_t> in_span_;  // per arc
  // The first position changed since the last finish, or none.
  std::size_t changed_from_ = 0;
  bool changed_ = false;
};

}  // namespace ime::zh_realtime
