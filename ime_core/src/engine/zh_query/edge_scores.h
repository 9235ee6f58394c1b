#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>

#include "chinese/pinyin/syl_dag.h"

namespace ime::engine {

// What matching a syllable edge costs a Chinese word, in natural-log units:
// the same for the word search and for words laid again over a later graph.
inline constexpr double kFuzzyPenalty = -1.05;
inline constexpr double kAbbreviatedPenalty = -3.5;
inline constexpr double kCorrectedPenalty = -4.5;
inline constexpr double kSwapPenalty = -4.5;
// Per completed word and per code byte a completion adds; a single key is
// almost always an unfinished syllable, so it is charged less.
inline constexpr double kCompletionPenalty = -2.0;
inline constexpr double kOneKeyCompletionPenalty = -0.7;

// The edge's penalties added in a fixed order: fuzzy, abbreviated,
// corrected, then a swap the edge makes (the right half of a crossed pair
// was paid for by its left half).
inline double zh_edge_penalty(const pinyin::SylEdge& edge) {
  double penalty = 0.0;
  if (edge.fuzzy) penalty += kFuzzyPenalty;
  if (edge.abbreviated) penalty += kAbbreviatedPenalty;
  if (edge.corrected) penalty += kCorrectedPenalty;
  if (edge.swap == pinyin::kSwapLegal || edge.swap == pinyin::kSwapCrossLeft) penalty += kSwapPenalty;
  return penalty;
}

// Every key of the edge was typed as an explicit letter.
inline bool zh_explicit_edge(const pinyin::SylDag& graph, const pinyin::SylEdge& edge) {
  if (graph.is_pending(edge.from) || graph.is_pending(edge.to)) return false;
  const std::size_t first = graph.clean_at(edge.from);
  const std::size_t end = graph.clean_at(edge.to);
  return first < end && std::all_of(graph.literal.begin() + static_cast<std::ptrdiff_t>(first),
                                    graph.literal.begin() + static_cast<std::ptrdiff_t>(end),
                                    [](std::uint8_t l) { return l == 1; });
}

inline double zh_completion_penalty(const pinyin::SylDag& graph) {
  return graph.keys.size() == 1 ? kOneKeyCompletionPenalty : kCompletionPenalty;
}

// The code bytes a completion of `typed` into a code is charged for: those
// past the first byte it adds, and that first byte too when the typed last
// syllable is already complete, so that a syllable typed in full is not
// outranked by a longer one (ni before nin). A last syllable typed as its
// initial alone is charged no byte: like the same key read as an
// abbreviation, an initial tells no more of a short syllable it begins than
// of a long one (yhm: 用户名 as likely as 氧化膜). Made once per typed code,
// as how its last syllable was typed is the same for every completion.
class ZhCompletionCharge {
 public:
  ZhCompletionCharge(const pinyin::SyllableTable& table, std::string_view typed)
      : free_until_(free_until(table, typed)) {}

  std::size_t extra(std::string_view code) const { return code.size() > free_until_ ? code.size() - free_until_ : 0; }

 private:
  static std::size_t free_until(const pinyin::SyllableTable& table, std::string_view typed) {
    const std::string_view last = typed.substr(typed.rfind('\'') + 1);
    if (table.sid_of(last)) return typed.size();
    if (!table.ids_by_initial(last).empty()) return std::numeric_limits<std::size_t>::max();
    return typed.size() + 1;
  }

  std::size_t free_until_;
};

inline std::size_t zh_completion_extra(const pinyin::SyllableTable& table, std::string_view typed,
                                       std::string_view code) {
  return ZhCompletionCharge(table, typed).extra(code);
}

}  // namespace ime::engine
