/*
 * Compares two word graphs position by position, by the arcs that end at each, to find how many
 * leading positions hold the same hypotheses in both. The arcs are bucketed by end and compared
 * pairwise in ordinal order, so the same arcs in another order count as a difference.
 */
#include "engine/zh_realtime/kept_decode.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace ime::zh_realtime {
namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Alike in everything a decode reads, the ordinal and the published number
// aside.
bool alike(const Graph& a_graph, const WordArc& a, const Graph& b_graph, const WordArc& b) {
  const auto fields = [](const WordArc& arc) {
    return std::tie(arc.text, arc.start, arc.end, arc.syllable_ends, arc.word, arc.raw_start, arc.raw_end, arc.exact,
                    arc.narrow, arc.lexical, arc.unedited, arc.start_pending, arc.end_pending, arc.mode, arc.flags);
  };
  if (fields(a) != fields(b) || !same_bits(a.bonus, b.bonus)) return false;
  if (a.reading.get() != b.reading.get() && (!a.reading || !b.reading || *a.reading != *b.reading)) return false;
  // Each graph is asked with its own arc's ordinal, since the two may differ for arcs that are
  // otherwise alike.
  return a_graph.kept(a.ordinal) == b_graph.kept(b.ordinal);
}

std::vector<std::vector<std::size_t>> by_end(const Graph& graph) {
  std::vector<std::vector<std::size_t>> ending(graph.positions() + 1);
  for (const WordArc& arc : graph.arcs()) ending[arc.end].push_back(arc.ordinal);
  return ending;
}

}  // namespace

std::size_t agreeing_positions(const Graph& before, const Graph& now) {
  const std::size_t last = std::min(before.positions(), now.positions());
  const auto before_ending = by_end(before);
  const auto now_ending = by_end(now);
  std::size_t agreed = 0;
  for (std::size_t position = 1; position <= last; ++position) {
    const auto& x = before_ending[position];
    const auto& y = now_ending[position];
    if (x.size() != y.size()) break;
    bool same = true;
    for (std::size_t i = 0; same && i < x.size(); ++i)
      same = alike(before, before.arcs()[x[i]], now, now.arcs()[y[i]]);
    if (!same) break;
    agreed = position;
  }
  // Position 0 always holds the same start; the last positions of both
  // hold final paths, which are neither kept nor taken.
  return std::min({agreed + 1, before.positions(), now.positions()});
}

}  // namespace ime::zh_realtime
