// The certified search graph of random synthetic models and lattices,
// checked against brute force: every complete path is scored as a search
// would score it, and no bound, pending bound or bundle certificate of any
// layer may lie below the score of a path it covers. A best-first search
// driven by the certificates must report paths in the brute-force ranking
// wherever its certificate proves the order.

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <queue>
#include <string>
#include <vector>

#include "certified/proof_numeric/envelope.h"
#include "certified/proof_search/graph.h"
#include "certified/proof_search/search_order.h"
#include "statistics_check.h"
#include "synthetic_case.h"

namespace ime::proof_search {
namespace {

using proof_numeric::Suffix;
using proof_synthetic::kStartMarker;
using tolv::tools::SyntheticCase;

// Cases in the normal run; IME_SEARCH_PROPERTY_CASES asks for more.
std::uint64_t case_count() {
  if (const char* wanted = std::getenv("IME_SEARCH_PROPERTY_CASES"))
    return std::strtoull(wanted, nullptr, 10);
  return 3000;
}

// The context of each step of a path: the start context before the first
// arc, then the words of the arcs; the word before the start is the start
// marker when the text has no context.
struct StepContext {
  TransitionContext context;
  bool root;
};

StepContext next_context(const StepContext& at, std::uint32_t word) {
  return {{at.context.previous.value_or(kStartMarker), word}, false};
}

StepContext first_context(const SyntheticCase& drawn) { return {{std::nullopt, drawn.start_context}, true}; }

// A complete path scored step by step in doubles, as a search adds its
// terms, and exactly.
struct ScoredPath {
  std::vector<std::uint64_t> arcs;
  std::vector<StepContext> contexts;  // before each arc
  std::vector<double> prefix;         // the double score before each arc
  std::vector<mpq_class> exact_rest;  // the exact sum of the terms from each arc on
  double score = 0;
  bool swap_from(std::size_t step, const Graph& graph) const {
    return std::any_of(arcs.begin() + step, arcs.end(),
                       [&](std::uint64_t a) { return graph.arcs()[a].is_swap(); });
  }
};

double step_score(const SyntheticCase& drawn, const Arc& arc, const StepContext& at, double x,
                  mpq_class* exact) {
  auto t = drawn.model.transition(at.context, arc.word, at.root, nullptr);
  if (!t.ok()) ADD_FAILURE() << t.error().message;
  if (exact) *exact = mpq_class(*t) + mpq_class(arc.bonus);
  x = x + *t;
  return x + arc.bonus;
}

void enumerate(const Graph& graph, const SyntheticCase& drawn, std::uint64_t position, StepContext at,
               ScoredPath& path, std::vector<ScoredPath>& out) {
  if (position == graph.positions()) {
    ScoredPath done = path;
    done.exact_rest.assign(done.arcs.size() + 1, 0);
    double x = 0;
    for (std::size_t i = done.arcs.size(); i-- > 0;) {
      mpq_class term;
      step_score(drawn, graph.arcs()[done.arcs[i]], done.contexts[i], 0, &term);
      done.exact_rest[i] = done.exact_rest[i + 1] + term;
    }
    for (std::size_t i = 0; i < done.arcs.size(); ++i) {
      done.prefix.push_back(x);
      x = step_score(drawn, graph.arcs()[done.arcs[i]], done.contexts[i], x, nullptr);
    }
    done.score = x;
    out.push_back(std::move(done));
    return;
  }
  for (const std::uint64_t ordinal : graph.outgoing()[position]) {
    const Arc& arc = graph.arcs()[ordinal];
    if (!graph.reachable()[arc.end]) continue;
    path.arcs.push_back(ordinal);
    path.contexts.push_back(at);
    enumerate(graph, drawn, arc.end, next_context(at, arc.word), path, out);
    path.arcs.pop_back();
    path.contexts.pop_back();
  }
}

// upper must hold x plus the exact rest, and the double total too.
void expect_bounds(double upper, const ScoredPath& path, std::size_t step, const char* what) {
  const mpq_class exact = mpq_class(path.prefix[step]) + path.exact_rest[step];
  EXPECT_GE(mpq_class(upper), exact) << what << " at step " << step;
  EXPECT_GE(upper, path.score) << what << " at step " << step;
}

double upper_of(const Result<Suffix>& bound, double x) {
  if (!bound.ok()) {
    ADD_FAILURE() << bound.error().message;
    return 0;
  }
  auto upper = bound->upper(x);
  if (!upper.ok()) ADD_FAILURE() << upper.error().message;
  return upper.ok() ? *upper : 0;
}

// Walks a layer's bundle tree from the position's root to the arc, checking
// every node's contextual bound.
void expect_layer_walk(const Graph& graph, LayerKind kind, const ScoredPath& path, std::size_t step) {
  const Arc& arc = graph.arcs()[path.arcs[step]];
  const PreviousWord previous = path.contexts[step].context.previous;
  const double x = path.prefix[step];
  auto choice = graph.qualified_choice(kind, arc.start);
  ASSERT_TRUE(choice) << "no choice at " << arc.start;
  while (!choice->is_arc()) {
    const Bundle node = graph.qualified_bundle(kind, choice->index);
    ASSERT_LE(node.first, arc.ordinal);
    ASSERT_GE(node.last, arc.ordinal);
    expect_bounds(upper_of(graph.qualified_context_bundle(kind, arc.start, previous, choice->index), x), path,
                  step, "qualified bundle");
    const std::uint64_t left_last =
        node.left.is_arc() ? node.left.index : graph.qualified_bundle(kind, node.left.index).last;
    choice = left_last < arc.ordinal ? node.right : node.left;
  }
  EXPECT_EQ(choice->index, arc.ordinal);
}

void check_path(const Graph& graph, const ScoredPath& path) {
  for (std::size_t step = 0; step < path.arcs.size(); ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const Arc& arc = graph.arcs()[path.arcs[step]];
    const PreviousWord previous = path.contexts[step].context.previous;
    const double x = path.prefix[step];

    auto certificates = graph.bundle_certificates(arc.start, previous, arc.ordinal, x);
    ASSERT_TRUE(certificates.ok()) << certificates.error().message;
    for (const Certificate& certificate : *certificates) {
      EXPECT_LE(certificate.first, arc.ordinal);
      EXPECT_GE(certificate.last, arc.ordinal);
      expect_bounds(certificate.upper, path, step, "certificate");
    }
    expect_bounds(upper_of(graph.recent_pending(previous, arc.ordinal), x), path, step, "pending");
    expect_bounds(upper_of(graph.state_suffix(arc.start, previous), x), path, step, "state");

    // Any path fits the default layer; the rest of the path decides which of
    // the two qualified layers must cover it as well.
    const LayerKind qualified = path.swap_from(step, graph) ? LayerKind::kNeedSwap : LayerKind::kLiteral;
    for (const LayerKind kind : {LayerKind::kDefault, qualified}) {
      SCOPED_TRACE("layer " + std::to_string(static_cast<int>(kind)));
      auto suffix = graph.qualified_suffix(kind, arc.start, previous);
      ASSERT_TRUE(suffix.ok()) << suffix.error().message;
      ASSERT_TRUE(*suffix);
      expect_bounds(upper_of(**suffix, x), path, step, "qualified suffix");
      ASSERT_TRUE(graph.qualified_arc_supported(kind, arc.ordinal));
      expect_bounds(upper_of(graph.qualified_pending(kind, previous, arc.ordinal), x), path, step,
                    "qualified pending");
      expect_layer_walk(graph, kind, path, step);
    }
  }
}

// A best-first search over the default layer: bundle nodes and arcs wait in
// a max-priority queue under their certified upper bounds, complete paths
// under their scores. A path leaves the queue in proven order when its score
// exceeds every bound still waiting.
struct Pending {
  enum class Kind { kChoice, kComplete } kind = Kind::kChoice;
  Choice choice;
  std::uint64_t position = 0;
  StepContext context;
  std::vector<std::uint64_t> arcs;
  double x = 0;
};

struct Reported {
  CompletePath path;
  bool proven;
};

class CertifiedSearch {
 public:
  CertifiedSearch(const Graph& graph, const SyntheticCase& drawn) : graph_(graph), drawn_(drawn) {}

  std::vector<Reported> run() {
    std::vector<Reported> reported;
    if (const auto root = graph_.qualified_choice(LayerKind::kDefault, 0); root && graph_.reachable()[0])
      push_choice(*root, 0, first_context(drawn_), {}, 0);
    while (!queue_.empty()) {
      Item<Pending> item = queue_.top();
      queue_.pop();
      ++metrics_.heap_pops;
      Pending& at = item.payload;
      if (at.kind == Pending::Kind::kComplete) {
        ++metrics_.complete_paths_seen;
        const bool proven = queue_.empty() || item.priority > queue_.top().priority;
        if (proven) ++metrics_.F;
        reported.push_back({{at.arcs, item.priority}, proven});
      } else if (!at.choice.is_arc()) {
        ++metrics_.bundle_expansions;
        const Bundle& node = graph_.layer(LayerKind::kDefault).bundle[at.choice.index];
        for (const Choice& child : {node.left, node.right})
          push_choice(child, at.position, at.context, at.arcs, at.x);
      } else {
        take_arc(at);
      }
    }
    return reported;
  }

  const Metrics& metrics() const { return metrics_; }

 private:
  void take_arc(const Pending& at) {
    ++metrics_.prefix_expansions;
    ++metrics_.J;
    const Arc& arc = graph_.arcs()[at.choice.index];
    const double score = step_score(drawn_, arc, at.context, at.x, nullptr);
    std::vector<std::uint64_t> arcs = at.arcs;
    arcs.push_back(arc.ordinal);
    if (arc.end == graph_.positions()) {
      Pending complete;
      complete.kind = Pending::Kind::kComplete;
      complete.arcs = std::move(arcs);
      queue_.push({std::move(complete), score, sequence_++});
      return;
    }
    const auto root = graph_.qualified_choice(LayerKind::kDefault, arc.end);
    ASSERT_TRUE(root);
    push_choice(*root, arc.end, next_context(at.context, arc.word), std::move(arcs), score);
  }

  void push_choice(const Choice& choice, std::uint64_t position, const StepContext& context,
                   std::vector<std::uint64_t> arcs, double x) {
    ++metrics_.bound_evaluations;
    Result<Suffix> bound = Suffix{};
    if (choice.is_arc()) {
      ++metrics_.pending_arcs_created;
      bound = graph_.recent_pending(context.context.previous, choice.index);
    } else {
      ++metrics_.bundle_items_created;
      auto contextual = graph_.context_bundle(position, context.context.previous, choice.index);
      ASSERT_TRUE(contextual.ok()) << contextual.error().message;
      metrics_.range_queries += contextual->second.range_queries;
      metrics_.range_binary_comparisons += contextual->second.range_binary_comparisons;
      metrics_.range_nodes_read += contextual->second.range_nodes_read;
      metrics_.range_field_max_operations += contextual->second.range_field_max_operations;
      bound = contextual->first;
    }
    const double priority = upper_of(bound, x);
    queue_.push({Pending{Pending::Kind::kChoice, choice, position, context, std::move(arcs), x}, priority,
                 sequence_++});
  }

  const Graph& graph_;
  const SyntheticCase& drawn_;
  std::priority_queue<Item<Pending>> queue_;
  std::uint64_t sequence_ = 0;
  Metrics metrics_;
};

void check_search(const Graph& graph, const SyntheticCase& drawn, const std::vector<ScoredPath>& paths,
                  std::uint64_t& proven_reports) {
  CertifiedSearch search(graph, drawn);
  const std::vector<Reported> reported = search.run();
  ASSERT_EQ(reported.size(), paths.size());
  std::vector<CompletePath> all;
  for (const ScoredPath& path : paths) all.push_back({path.arcs, path.score});
  std::vector<const CompletePath*> seen;
  for (std::size_t i = 0; i < reported.size(); ++i) {
    const CompletePath& path = reported[i].path;
    const auto same =
        std::find_if(all.begin(), all.end(), [&](const CompletePath& p) { return p.path == path.path; });
    ASSERT_NE(same, all.end());
    EXPECT_EQ(same->score, path.score) << "the search scores a path as brute force does";
    if (i > 0) {
      EXPECT_LE(path.score, reported[i - 1].path.score);
    }
    if (reported[i].proven) {
      ++proven_reports;
      // Every path that ranks before a proven one was reported before it.
      for (const CompletePath& other : all) {
        if (rank(other, path) >= 0) continue;
        const bool earlier = std::any_of(reported.begin(), reported.begin() + static_cast<std::ptrdiff_t>(i),
                                         [&](const Reported& r) { return r.path.path == other.path; });
        EXPECT_TRUE(earlier) << "a better path was still waiting";
      }
    }
  }
  const auto metrics = nlohmann::json::parse(search.metrics().json());
  EXPECT_EQ(metrics["complete_paths_seen"], paths.size());
  EXPECT_EQ(metrics["heap_pops"], search.metrics().heap_pops);
}

TEST(GraphProperty, CertificatesHoldAndProvenOrdersAgreeWithBruteForce) {
  const auto envelope = proof_numeric::Envelope::create();
  ASSERT_TRUE(envelope.ok());
  std::uint64_t paths_checked = 0;
  std::uint64_t proven_reports = 0;
  std::uint64_t sparse_rows = 0;
  const std::uint64_t cases = case_count();
  for (std::uint64_t seed = 1; seed <= cases; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    tolv::tools::CaseShape shape;
    shape.max_words = 2 + static_cast<std::uint32_t>(seed % 3) * 3;
    const SyntheticCase drawn = tolv::tools::draw_case(seed, shape);
    auto graph = tolv::tools::build_graph(drawn, seed, *envelope, nullptr);
    ASSERT_TRUE(graph.ok()) << graph.error().message;
    EXPECT_EQ(graph->carry(), seed);
    testing::expect_statistics_agree(*graph);
    for (const StateMap& here : graph->layer(LayerKind::kDefault).recent_states) {
      for (const auto& entry : here) sparse_rows += entry.second.sparse_len > 0 ? 1 : 0;
    }

    std::vector<ScoredPath> paths;
    if (graph->reachable()[0]) {
      ScoredPath path;
      enumerate(*graph, drawn, 0, first_context(drawn), path, paths);
    }
    for (const ScoredPath& path : paths) check_path(*graph, path);
    paths_checked += paths.size();
    check_search(*graph, drawn, paths, proven_reports);
    if (::testing::Test::HasFailure()) break;
  }
  RecordProperty("paths_checked", std::to_string(paths_checked));
  RecordProperty("sparse_rows", std::to_string(sparse_rows));
  RecordProperty("proven_reports", std::to_string(proven_reports));
  // The cases must reach the interesting parts: many paths, overridden
  // intervals in sparse rows, and orders the certificates prove.
  EXPECT_GT(paths_checked, cases);
  EXPECT_GT(sparse_rows, cases / 10);
  EXPECT_GT(proven_reports, cases / 2);
}

}  // namespace
}  // namespace ime::proof_search
