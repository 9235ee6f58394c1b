#pragma once

#include <cstdint>
#include <string>

#include "base/nanoseconds.h"
#include "certified/proof_recent/recent_source.h"

namespace ime::proof_source_bounds {

// The engine's upper bounds of next-word probabilities over its whole
// language model, with what it took to build them.
struct SourceBounds {
  proof_recent::RecentSource recent;
  Nanoseconds prepare_ns = 0;
  std::uint64_t bi_rows = 0;
  std::uint64_t tri_rows = 0;
  std::uint64_t coefficients = 0;

  // One JSON object without white space; "source_unigrams" is the length of
  // the recent source's prior and "recent" its own statistics.
  std::string json() const;
};

}  // namespace ime::proof_source_bounds
