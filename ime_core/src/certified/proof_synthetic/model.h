#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_numeric/envelope.h"
#include "certified/proof_recent/recent_source.h"
#include "certified/proof_recent/score_bounds.h"
#include "certified/proof_search/transition.h"

namespace ime::proof_synthetic {

// The context id of the start of the text in rows and records.
inline constexpr std::uint32_t kStartMarker = 0xFFFFFFFE;

struct RowEntry {
  std::uint32_t word;
  std::uint32_t count;
};

// The counts of the words seen in one context.
struct Row {
  std::vector<RowEntry> entries;
  std::uint64_t retained = 0;  // the sum of the counts

  // Words below V, each once, counts at most `total`, summing to `retained`.
  Status validate(std::uint64_t vocabulary, std::uint32_t total) const;
};

struct BigramRow {
  std::uint32_t context;  // a word or kStartMarker
  Row row;
};

struct TrigramRow {
  std::uint32_t older;  // a word or kStartMarker
  std::uint32_t previous;
  Row row;
};

struct PersonalWord {
  std::uint32_t word;
  double weight;
};

struct PersonalPair {
  std::uint32_t previous;
  std::uint32_t word;
  double weight;
};

struct Alias {
  std::uint32_t word;
  std::uint32_t canonical;
};

struct WordPair {
  std::uint32_t previous;
  std::uint32_t word;
};

// Per word an interval of its log-probability in every context, and the
// probability bounds it came from.
struct ModelBounds {
  std::map<std::uint32_t, proof_recent::ScoreInterval> intervals;
  std::vector<double> uppers;
};

// A small, fully explicit language model with the ingredients of the
// engine's Chinese model (unigrams, bigram and trigram count rows
// interpolated over them, personal evidence with aliases and blocks, a
// probability floor), so that a certified search can be checked against
// probabilities recomputed by hand. Word ids are 0..V-1 with V the size of
// `unigram`; lists are searched in order and the first match counts. Every
// operation but validate assumes a model that validate accepted.
struct Model final : proof_search::Transition {
  std::vector<double> unigram;
  std::vector<BigramRow> bigram_rows;
  std::vector<TrigramRow> trigram_rows;
  std::vector<PersonalWord> personal_unigram;
  std::vector<PersonalPair> personal_pair;
  std::vector<Alias> aliases;
  std::vector<std::uint32_t> canonical_block;  // canonical words without personal evidence
  std::vector<WordPair> canonical_pair_block;  // canonical pairs whose pair weight is ignored
  std::vector<std::uint32_t> root_excluded;    // no personal evidence in a root transition
  std::vector<std::uint32_t> root_unpaired;    // no pair evidence in a root transition
  std::optional<std::uint32_t> root_previous;  // the previous word of pairs in a root transition
  double probability_floor = 1e-9;
  double personal_mass = 0;    // personal weights are divided by personal_mass + 10
  double personal_weight = 0;  // the share of personal evidence in the mixture
  std::uint32_t total = 1;     // the denominator of all counts
  // Counted through shared references; a model serves one thread at a time.
  mutable std::uint64_t transition_calls = 0;

  static Status word(std::uint64_t vocabulary, std::uint32_t id);
  Status validate() const;
  std::uint32_t canonical(std::uint32_t word) const;
  // The probability of the word after the context, never below the floor.
  Result<double> fused(proof_search::TransitionContext context, std::uint32_t word, bool root) const;
  Result<ModelBounds> bounds(const proof_numeric::Envelope& envelope) const;
  // The probabilities the rows raise above the unigrams, by previous word,
  // with the start marker as the default context.
  Result<proof_recent::RecentSource> recent_source(const ImeQueryToken* token) const;
  // Per word the largest personal share it can receive.
  std::map<std::uint32_t, double> weighted_personal() const;

  Result<proof_search::RecentFactorization> factor_recent(std::optional<std::uint32_t> previous,
                                                          std::span<const std::uint32_t> candidates,
                                                          const ImeQueryToken* token) const override;
  Result<std::vector<std::uint32_t>> factor_context(proof_search::TransitionContext context,
                                                    std::uint32_t word,
                                                    std::span<const std::uint32_t> candidates,
                                                    const ImeQueryToken* token) const override;
  Result<double> factor_lower_probability(std::optional<std::uint32_t> context, std::uint32_t word,
                                          const ImeQueryToken* token) const override;
  Result<double> transition(proof_search::TransitionContext context, std::uint32_t word, bool root,
                            const ImeQueryToken* token) const override;
};

// The probability bounds of a query over a recent source: its prior plus the
// personal bound of every word as defaults, its per-word maxima plus the
// personal bound as globals, and every row value plus the personal bound
// under its context (the default context's row under the absent context).
Result<proof_recent::ProbabilityBounds> additive_probability_bounds(const proof_recent::RecentSource& source,
                                                                    std::map<std::uint32_t, double> personal,
                                                                    const ImeQueryToken* token);

}  // namespace ime::proof_synthetic
