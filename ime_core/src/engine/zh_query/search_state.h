#pragma once

#include <cstddef>

namespace ime::engine {

// What a word search reused and did; a session's tests read it to see that
// the keys it already walked were not walked again.
struct ZhSearchReuse {
  std::size_t reused_nodes = 0;  // graph nodes whose walk was kept from the previous search
  std::size_t taken_states = 0;  // walk states taken by this search
};

// The walk of a word search over one syllable graph, kept so that the next
// search over a graph that shares its beginning walks only what changed.
class ZhSearchState {
 public:
  const ZhSearchReuse& reuse() const { return reuse_; }
  bool operator==(const ZhSearchState& other) const;

 private:
  friend class ZhSearchWalk;
  ZhSearchReuse reuse_;
};

}  // namespace ime::engine
