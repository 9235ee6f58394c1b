#pragma once

// What a decode keeps for the next decode of the same composition: a key
// changes only the arcs near the end of the word graph, so the hypotheses
// of the positions before them are those the next decode would make again.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/zh_realtime/graph.h"
#include "engine/zh_realtime/path.h"

namespace ime::zh_realtime {

// The best hypothesis that reached a position: its last word and score.
struct PositionBest {
  std::optional<std::uint32_t> previous;
  double lm_score = 0;
};

struct KeptDecode {
  std::shared_ptr<const Graph> graph;                      // none before the first decode
  std::size_t revision = 0;                                // the graph's, when it was decoded
  std::vector<std::vector<SharedPath>> hypotheses;         // per position before the last, in path order
  std::vector<std::optional<PositionBest>> position_best;  // per position before the last
  std::vector<std::optional<double>> arc_forward;          // per arc of the graph
  std::vector<std::size_t> binds;                          // per position, of the paths entering it
  std::size_t kept_positions = 0;                          // of the last decode, taken from the one before
};

// How many leading positions of `now` have the hypotheses they had over
// `before`: those up to the last position whose arcs ending at it, and at
// every position before it, are alike in both graphs (kept marks too),
// short of the last position of either, whose hypotheses are final.
std::size_t agreeing_positions(const Graph& before, const Graph& now);

}  // namespace ime::zh_realtime
