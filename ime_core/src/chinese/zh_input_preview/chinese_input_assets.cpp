/*
 * Finds the best-scoring path through the syllable graph of the keys and turns it into a
 * composition. compose relaxes the nodes in ascending order, scoring whole edges with edge_cost
 * and unfinished endings with best_completion, and stores one back link per node. It then follows
 * the links from the end node to 0, reverses the pieces and gives them to from_trace, which checks
 * them against the keys. Without a graph or a complete path the keys stay raw.
 */
#include "chinese/zh_input_preview/chinese_input_assets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "chinese/zh_composition/composition_json.h"

namespace ime::zh_input_preview {
namespace {

// Marks a node not reached yet. A sum with it stays minus infinity and cannot beat another one, so
// an impossible ending leaves no link.
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// Costs of an edge's markers, on top of the syllable's prior.
constexpr double kFuzzyCost = -1.05;
// These are added to log priors and the highest sum wins: an abbreviated syllable with prior -2
// scores -5.5 and beats a corrected one with prior -1.5, which scores -6.
constexpr double kAbbreviatedCost = -3.5;
constexpr double kCorrectedCost = -4.5;
constexpr double kSwapCost = -4.5;  // legal swaps and the left half of a cross swap
// What each key an open tail still lacks costs: little when only one key was
// typed, so a lone letter reads as the start of its likeliest syllable.
constexpr double kSingleKeyMissingCost = -0.7;
constexpr double kMissingCost = -2.0;

struct EdgeLink {
  // Points into the graph, which therefore has to outlive the back links.
  const pinyin::SylEdge* edge;
};
struct TailLink {
  std::string expansion;
  std::size_t from;
};
using BackLink = std::variant<std::monostate, EdgeLink, TailLink>;

double edge_cost(const pinyin::SylEdge& edge, double from_score, double prior) {
  // The right half of a cross swap is not charged, so a crossed pair pays for its swap once.
  const bool swap = edge.swap == pinyin::kSwapLegal || edge.swap == pinyin::kSwapCrossLeft;
  // Added in this order, so equal graphs give equal bits.
  return (edge.fuzzy ? kFuzzyCost : 0.0) + (edge.abbreviated ? kAbbreviatedCost : 0.0) +
         (edge.corrected ? kCorrectedCost : 0.0) + (swap ? kSwapCost : 0.0) + (from_score + prior);
}

// The weight per missing key can change the winner. Take priors -3 with one key missing and -1
// with three: at -2.0 a key they score -5 and -7, at -0.7 they score -3.7 and -3.1.
double best_completion(const InputPrior::Completions& completions, std::string_view expansion,
                       double per_missing) {
  const auto it = completions.find(expansion);
  if (it == completions.end()) return kMinusInfinity;
  double best = kMinusInfinity;
  for (const Completion& completion : it->second)
    best = std::max(best, completion.prior + static_cast<double>(completion.remaining) * per_missing);
  return best;
}

bool has_two_key_bytes(std::string_view keys) {
  return std::count_if(keys.begin(), keys.end(), [](char c) { return c != '\''; }) >= 2;
}

}  // namespace

pinyin::DagBuild input_graph(const pinyin::SyllableTable& table, std::string_view keys,
                             const InputComposeOptions& options, const ImeQueryToken* token) {
  const std::uint8_t typo_mode = options.edit_enabled ? pinyin::kTypoAll : pinyin::kTypoNone;
  return pinyin::build_dag_options_controlled(table, keys, options.layout, options.fuzzy_mask,
                                              has_two_key_bytes(keys), typo_mode, token);
}

Result<zh_composition::ZhComposition> ChineseInputAssets::compose(std::string_view keys,
                                                                  const InputComposeOptions& options,
                                                                  const ImeQueryToken* token) const {
  using zh_composition::ZhComposition;
  if (cancelled(token)) return fail("cancelled");
  if (options.layout >= pinyin::kLayoutCount) return fail("unknown Chinese input layout");
  auto built = input_graph(*table_, keys, options, token);
  // Two layers: a failed build is a cancellation, while a successful one may still hold no graph.
  if (!built) return fail("cancelled");
  if (!built->has_value()) return ZhComposition::raw(keys, token);
  const pinyin::SylDag& dag = **built;

  const std::size_t n = dag.end_node();
  if (n == 0) return ZhComposition::raw(keys, token);
  std::vector<double> score(n + 1, kMinusInfinity);
  std::vector<BackLink> back(n + 1);
  score[0] = 0;
  const double per_missing = dag.keys.size() == 1 ? kSingleKeyMissingCost : kMissingCost;

  // Ascending order suffices because edges lead to higher nodes, so a node's score is final when
  // its turn comes.
  for (std::size_t node = 0; node < n; ++node) {
    if (cancelled(token)) return fail("cancelled");
    if (!std::isfinite(score[node])) continue;
    for (const pinyin::SylEdge& edge : dag.edges_from(node)) {
      if (cancelled(token)) return fail("cancelled");
      const double cost = edge_cost(edge, score[node], prior_.syllable_priors[edge.sid]);
      // Strictly better only: among equal scores the first relaxed wins.
      if (cost > score[edge.to]) {
        score[edge.to] = cost;
        back[edge.to] = EdgeLink{&edge};
      }
    }
    // An open tail runs from this node to the end of the keys, so it competes for the end node
    // alone. On a tie, an edge already stored there stays.
    for (std::string& expansion : pinyin::tail_expansions(*table_, dag, node)) {
      if (cancelled(token)) return fail("cancelled");
      const double cost = score[node] + best_completion(prior_.completions, expansion, per_missing);
      if (cost > score[n]) {
        score[n] = cost;
        back[n] = TailLink{std::move(expansion), node};
      }
    }
  }

  std::vector<zh_composition::InputPiece> pieces;
  for (std::size_t node = n; node != 0;) {
    if (cancelled(token)) return fail("cancelled");
    if (const auto* link = std::get_if<EdgeLink>(&back[node])) {
      pieces.push_back(dag.input_of(*link->edge));
      node = link->edge->from;
    } else if (const auto* tail = std::get_if<TailLink>(&back[node])) {
      pieces.push_back(dag.open_input(*table_, tail->from, tail->expansion));
      node = tail->from;
    } else {
      // Every reached node other than 0 has a link, so this happens just at the end node, before a
      // piece was collected.
      return ZhComposition::raw(keys, token);
    }
  }
  // from_trace needs key order, with a crossed head directly before its tail.
  std::reverse(pieces.begin(), pieces.end());
  return ZhComposition::from_trace(keys, pieces, token);
}

Result<std::string> ChineseInputAssets::compose_json(std::string_view keys,
                                                     const InputComposeOptions& options,
                                                     const ImeQueryToken* token) const {
  IME_TRY_ASSIGN(composition, compose(keys, options, token));
  auto json = zh_composition::zh_composition_json_controlled(composition, token);
  if (!json) return fail("cancelled");
  return std::move(json).value();
}

}  // namespace ime::zh_input_preview
