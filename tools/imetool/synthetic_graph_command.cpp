// imetool synthetic-graph SEED [options]: draws the synthetic model and
// lattice that SEED names, builds their certified search graph and prints
// the graph's build statistics JSON, or with --summary what the graph holds.

#include <iostream>
#include <string>

#include "certified/proof_numeric/envelope.h"
#include "certified/proof_search/graph.h"
#include "command.h"
#include "synthetic_case.h"

namespace imetool {
namespace {

// Parses a seed and size limits, draws a synthetic case from them, builds its search graph and
// writes either the graph's statistics or a readable summary to standard output. All arguments are
// checked before the numeric envelope is created, and the envelope has to exist before build_graph
// can take it. The summary needs both the graph and the drawn case, because the word count comes
// from the case and the other figures from the graph.
constexpr const char* kUsage =
    "synthetic-graph SEED [--words N] [--positions N] [--arcs N] [--span N] [--summary]   certified search "
    "graph of a seeded synthetic model";

void print_summary(const ime::proof_search::Graph& graph, const tolv::tools::SyntheticCase& drawn) {
  using ime::proof_search::LayerKind;
  std::uint64_t usable_positions = 0;
  // reachable() is indexed by position and marks the positions from which the end can be reached,
  // so its entry 0 answers the question for the start.
  for (std::uint64_t p = 0; p < graph.positions(); ++p) usable_positions += graph.reachable()[p] ? 1 : 0;
  std::cout << "seed " << graph.carry() << '\n'
            << "words " << drawn.model.unigram.size() << '\n'
            << "positions " << graph.positions() << '\n'
            << "arcs " << graph.arcs().size() << '\n'
            << "live arcs " << graph.live_arcs() << '\n'
            << "start reaches end " << (graph.reachable()[0] ? "yes" : "no") << '\n'
            << "positions reaching end " << usable_positions << '\n'
            << "override intervals " << graph.overrides().size() << '\n';
  const std::pair<const char*, LayerKind> layers[] = {{"default", LayerKind::kDefault},
                                                      {"literal", LayerKind::kLiteral},
                                                      {"need_swap", LayerKind::kNeedSwap}};
  for (const auto& [name, kind] : layers) {
    const ime::proof_search::BoundLayer& layer = graph.layer(kind);
    std::cout << name << " layer: states " << layer.state_count() << ", bundles " << layer.bundle.size()
              << ", sparse entries " << layer.sparse_index.size() << '\n';
  }
}

int run_synthetic_graph(const std::vector<std::string>& args) {
  std::uint64_t seed = 0;
  // Seed 0 is a usable seed, so a flag of its own records whether one was given.
  bool have_seed = false;
  bool summary = false;
  tolv::tools::CaseShape shape{12, 16, 80, 4};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option that stands last has no value, so it matches none of the value branches and ends
    // in the unexpected-argument error, as in "7 --words".
    const bool has_value = i + 1 < args.size();
    if (arg == "--summary") {
      summary = true;
    } else if (arg == "--words" && has_value) {
      // The increment consumes the value, so the loop goes on behind it: in "--words 5 7" the 5 is
      // the limit and the 7 becomes the seed.
      if (!parse_number(args[++i], shape.max_words) || shape.max_words == 0)
        return fail("synthetic-graph: --words needs a positive number");
    } else if (arg == "--positions" && has_value) {
      if (!parse_number(args[++i], shape.max_positions) || shape.max_positions == 0 ||
          shape.max_positions > 65535)
        return fail("synthetic-graph: --positions needs a number from 1 to 65535");
    } else if (arg == "--arcs" && has_value) {
      // Zero is accepted here, unlike for the other three limits, so a case may be asked for with
      // no arcs.
      if (!parse_number(args[++i], shape.max_arcs) || shape.max_arcs > 2'000'000)
        return fail("synthetic-graph: --arcs needs a number up to 2000000");
    } else if (arg == "--span" && has_value) {
      if (!parse_number(args[++i], shape.max_span) || shape.max_span == 0)
        return fail("synthetic-graph: --span needs a positive number");
    } else if (!arg.starts_with("--") && !have_seed) {
      // Only the first bare argument is the seed; a second one falls through to the error below. A
      // text such as "-5" has a single dash, so it also comes here and is left to parse_number to
      // judge.
      if (!parse_number(arg, seed))
        return fail("synthetic-graph: the seed must be an unsigned 64-bit number");
      have_seed = true;
    } else {
      return fail("synthetic-graph: unexpected argument '" + arg + "'; usage: " + kUsage);
    }
  }
  if (!have_seed) return fail(std::string("synthetic-graph: no seed; usage: ") + kUsage);

  auto envelope = ime::proof_numeric::Envelope::create();
  if (!envelope) return fail("synthetic-graph: " + envelope.error().message);
  const tolv::tools::SyntheticCase drawn = tolv::tools::draw_case(seed, shape);
  auto graph = tolv::tools::build_graph(drawn, seed, *envelope, nullptr);
  if (!graph) return fail("synthetic-graph: " + graph.error().message);
  if (summary) {
    print_summary(*graph, drawn);
  } else {
    std::cout << graph->statistics() << '\n';
  }
  return 0;
}

const Registration kRegistration{{"synthetic-graph", kUsage, run_synthetic_graph}};

}  // namespace
}  // namespace imetool
