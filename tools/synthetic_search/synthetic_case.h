#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_numeric/envelope.h"
#include "certified/proof_search/arc.h"
#include "certified/proof_search/graph.h"
#include "certified/proof_synthetic/model.h"

// Random synthetic models and lattices drawn from a seed, for the certified
// search's property tests, imetool and the benchmarks.
namespace tolv::tools {

// A stream of random numbers from one seed (SplitMix64): the same stream on
// every platform and standard library, so that a seed names one case.
class SeededDraws {
 public:
  explicit SeededDraws(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next();
  // Uniform in [0, bound); bound > 0.
  std::uint64_t below(std::uint64_t bound);
  bool chance(unsigned percent) { return below(100) < percent; }
  // Uniform in [0, 1) with 53 random bits.
  double unit();

 private:
  std::uint64_t state_;
};

// The largest sizes a drawn case may have.
struct CaseShape {
  std::uint32_t max_words = 8;
  std::uint64_t max_positions = 6;
  std::uint64_t max_arcs = 14;
  std::uint64_t max_span = 3;  // positions an arc covers at most
  // Draw exactly max_positions positions and max_arcs arcs, for measurements.
  bool exact_size = false;
};

// A model and a lattice over it, ready for Graph::create.
struct SyntheticCase {
  ime::proof_synthetic::Model model;
  std::vector<ime::proof_search::Arc> arcs;  // canonical: ordinals 0..N-1
  std::uint64_t positions = 1;
  std::uint8_t mode_mask = 3;
  std::optional<std::uint32_t> start_context;
};

// The case a seed names. The model always passes validation; the lattice
// may leave positions unreachable or hold arcs the mode mask refuses.
SyntheticCase draw_case(std::uint64_t seed, const CaseShape& shape);

// The graph of a case: the model's recent source and personal bounds give
// the probability bounds, which become score intervals above the model's
// floor. The seed is stored as the graph's carry.
ime::Result<ime::proof_search::Graph> build_graph(const SyntheticCase& drawn, std::uint64_t seed,
                                                  const ime::proof_numeric::Envelope& envelope,
                                                  const ime::ImeQueryToken* token);

}  // namespace tolv::tools
