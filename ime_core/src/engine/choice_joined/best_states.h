#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ime::choice_joined {

// Keeps one state per key, the best scored: of states with equal keys the
// earliest made wins unless a later one scores strictly higher. The
// survivors come in ascending key order. `compare` orders two states by
// their keys alone (a `std::strong_ordering`); states have a `score`.
template <class State, class Compare>
void keep_best_per_key(std::vector<State>& states, const Compare& compare) {
  std::stable_sort(states.begin(), states.end(),
                   [&](const State& a, const State& b) { return compare(a, b) < 0; });
  std::vector<State> kept;
  for (std::size_t first = 0; first < states.size();) {
    std::size_t best = first;
    std::size_t end = first + 1;
    for (; end < states.size() && compare(states[first], states[end]) == 0; ++end)
      if (states[end].score > states[best].score) best = end;
    kept.push_back(std::move(states[best]));
    first = end;
  }
  states = std::move(kept);
}

}  // namespace ime::choice_joined
