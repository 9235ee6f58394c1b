// The certified search graph on seeded synthetic lattices of growing size:
// building it (expected to grow linearly with positions and arcs) and
// asking the certificate chain of every arc under every admitted previous
// word (one contextual bundle query per tree level).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "certified/proof_numeric/envelope.h"
#include "certified/proof_recent/query_bounds.h"
#include "certified/proof_search/graph.h"
#include "synthetic_case.h"

namespace {

using ime::proof_search::Graph;
using ime::proof_search::LayerKind;

// The same seed draws the lattice and is passed on when the graph is created, so repeated runs at
// one size work on the same input.
constexpr std::uint64_t kSeed = 7121;

tolv::tools::SyntheticCase lattice(std::uint64_t positions) {
  tolv::tools::CaseShape shape;
  shape.max_words = 64;
  shape.max_positions = positions;
  // The arc limit is tied to the positions, 64 arcs for 16 positions and 16384 for 4096, so both
  // grow by the same factor from one size to the next.
  shape.max_arcs = 4 * positions;
  shape.max_span = 4;
  shape.exact_size = true;
  tolv::tools::SyntheticCase drawn = tolv::tools::draw_case(kSeed, shape);
  // Set after the draw, so it replaces whatever mask the case came with and stays equal across
  // sizes.
  drawn.mode_mask = 3;
  return drawn;
}

// Built on the first call and shared by both benchmarks; each calls it before its timed loop, so
// its construction is not measured.
const ime::proof_numeric::Envelope& envelope() {
  static const ime::proof_numeric::Envelope built = *ime::proof_numeric::Envelope::create();
  return built;
}

void BM_GraphBuild(benchmark::State& state) {
  const auto drawn = lattice(static_cast<std::uint64_t>(state.range(0)));
  const auto& model = drawn.model;
  auto source = model.recent_source(nullptr);
  auto probabilities =
      ime::proof_synthetic::additive_probability_bounds(*source, model.weighted_personal(), nullptr);
  const auto scores = std::move(*probabilities).into_scores(model.probability_floor, envelope(), nullptr);
  std::uint64_t states = 0;
  for (auto _ : state) {
    // Graph::create takes the bounds by move, so each iteration needs new ones and their cost is
    // part of the measured time.
    auto bounds = ime::proof_recent::QueryBounds::create(*source, *scores, nullptr);
    auto graph = Graph::create(drawn.positions, kSeed, drawn.arcs, drawn.mode_mask, std::move(*bounds),
                               drawn.start_context, nullptr);
    if (!graph.ok()) {
      state.SkipWithError(graph.error().message.c_str());
      return;
    }
    states = graph->layer(LayerKind::kDefault).state_count();
    benchmark::DoNotOptimize(graph);
  }
  state.counters["arcs"] = static_cast<double>(drawn.arcs.size());
  state.counters["states"] = static_cast<double>(states);
  // Counted in arcs, so a build that grows linearly shows about the same items per second at every
  // size.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(drawn.arcs.size()));
}
BENCHMARK(BM_GraphBuild)->RangeMultiplier(4)->Range(16, 4096)->Unit(benchmark::kMicrosecond);

void BM_BundleCertificates(benchmark::State& state) {
  const auto drawn = lattice(static_cast<std::uint64_t>(state.range(0)));
  auto graph = tolv::tools::build_graph(drawn, kSeed, envelope(), nullptr);
  if (!graph.ok()) {
    state.SkipWithError(graph.error().message.c_str());
    return;
  }
  struct Query {
    std::uint64_t position;
    ime::proof_search::PreviousWord previous;
    std::uint64_t ordinal;
  };
  // The queries are listed before timing, so the loop below measures the certificate calls without
  // the walk over states and arcs. A position with 3 previous words and 4 supported outgoing arcs
  // adds 12 entries.
  std::vector<Query> queries;
  const auto& states = graph->layer(LayerKind::kDefault).recent_states;
  for (std::uint64_t p = 0; p < graph->positions(); ++p) {
    for (const auto& entry : states[p]) {
      for (const std::uint64_t ordinal : graph->outgoing()[p]) {
        if (graph->qualified_arc_supported(LayerKind::kDefault, ordinal))
          queries.push_back({p, entry.first, ordinal});
      }
    }
  }
  for (auto _ : state) {
    for (const Query& query : queries) {
      auto certificates = graph->bundle_certificates(query.position, query.previous, query.ordinal, -1.0);
      benchmark::DoNotOptimize(certificates);
    }
  }
  state.counters["queries"] = static_cast<double>(queries.size());
  // One iteration runs the whole list, so the rate is in single queries and sizes can be compared.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(queries.size()));
}
BENCHMARK(BM_BundleCertificates)->RangeMultiplier(4)->Range(16, 4096)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
