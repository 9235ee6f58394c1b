#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "chinese/zh_lattice/zh_cand.h"
#include "engine/zh_realtime/complete_filter.h"

namespace ime::realtime_product {

// A decoded sentence: the class of its mode (1 for mode 1, 3 for mode 3,
// else 0) and the ordinals of its arcs.
struct SentenceOrigin {
  std::uint8_t mode_class = 0;
  std::vector<std::size_t> path;
  friend bool operator==(const SentenceOrigin&, const SentenceOrigin&) = default;
};

// One word over the whole input: its index among the decoder's first words.
struct WholeOrigin {
  std::size_t first_index = 0;
  friend bool operator==(const WholeOrigin&, const WholeOrigin&) = default;
};

using Origin = std::variant<SentenceOrigin, WholeOrigin>;

// A candidate row the decoder can publish, with how it was found and the
// scores that rank it.
struct Explanation {
  zh_lattice::ZhCand candidate;
  Origin origin;
  double rank_score = 0;   // higher is better
  double raw_score = 0;    // before the terminal terms
  std::uint8_t flags = 0;  // marker bits: swapped, cross left, inexact, corrected
  std::uint8_t mode = 0;

  // Less comes first: the higher rank score (IEEE total order), a sentence
  // before a whole, then the smaller class and path, or first index.
  static std::strong_ordering compare(const Explanation& a, const Explanation& b);
  static bool before(const Explanation& a, const Explanation& b) { return compare(a, b) < 0; }

  bool matches(const zh_realtime::CompleteFilter& filter, std::uint32_t layout) const;
};

// Puts the explanations in `Explanation::before` order, equals as they came,
// moving each once.
void sort_explanations(std::vector<Explanation>& explanations);

}  // namespace ime::realtime_product
