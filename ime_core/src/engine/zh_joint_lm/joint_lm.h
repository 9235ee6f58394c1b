#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ordered_chunks/ordered_chunks.h"
#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_search/transition.h"
#include "engine/engine/engine.h"
#include "engine/zh_personal_evidence/evidence_provider.h"
#include "user/signed_choice/signed_choice_state.h"

namespace ime::zh_joint_lm {

inline constexpr const char* kNegativeStaticProbability = "negative composing static probability";
inline constexpr const char* kNonfiniteSignedParameter = "nonfinite signed choice parameter";

// The two-word context every context cache keys on. Its normal form keeps
// the word before the previous one only where the lexicon has a trigram row
// for the pair.
struct JointContext {
  std::optional<std::uint32_t> previous_but_one;
  std::optional<std::uint32_t> previous;

  JointContext normalized(const format::Lexicon& lexicon) const;
  friend auto operator<=>(const JointContext&, const JointContext&) = default;
};

// What scoring one word needs of it, looked up once.
struct PreparedWord {
  std::string text;
  double static_probability = 0;
  double dictionary_count = 0;
  double word_weight = 0;
  std::uint32_t id = 0;
};

// What scoring after one context needs of it.
struct PreparedLmContext {
  std::optional<std::string> previous_text;
  std::shared_ptr<const zh_probability::ZhProbabilityContextView> view;
  std::shared_ptr<const zh_personal_evidence::ZhEvidenceRow> row;
  // The signed weights of the words after the previous word, if it has any.
  const signed_choice::SignedChoiceState::Row* pair_weights = nullptr;
};

// The words that a context may raise above a plain back-off: those of its
// signed pair weights, with the context's view and row.
struct PreparedLmSupport {
  std::vector<std::uint32_t> supported;
  std::shared_ptr<const zh_probability::ZhProbabilityContextView> view;
  const engine::Engine* engine = nullptr;
  std::shared_ptr<const zh_personal_evidence::ZhEvidenceRow> row;
};

// ln max(p, 1e-12) by the certified logarithm: at least ln 1e-12.
Result<double> static_base(double p);

// The first half of a query's language model: the context, the personal
// evidence and the signed weights.
class QueryLm {
 public:
  using WordCache = std::unordered_map<std::uint32_t, std::pair<std::string, double>>;

  // The context's ids and last token come from its tokens; the personal
  // evidence from its texts.
  static Result<QueryLm> from_tokens(const engine::Engine& engine, std::span<const std::string> texts,
                                     std::span<const std::string> tokens, const ImeQueryToken* token);

  // static_base(p) plus the signed weight of the word and of the pair after
  // `previous`; with `skip` the base alone. Fills the word cache.
  static Result<double> signed_transition(const engine::Engine& engine, bool skip, WordCache& word_cache,
                                          std::optional<std::string_view> previous, double p,
                                          std::uint32_t word);

  const std::optional<std::string>& last_token() const { return last_token_; }
  const JointContext& context() const { return context_; }
  const engine::Engine& engine() const { return *engine_; }
  const zh_personal_evidence::ZhEvidenceProvider& evidence() const { return evidence_; }
  zh_personal_evidence::ZhEvidenceProvider& evidence() { return evidence_; }
  WordCache& word_cache() { return word_cache_; }
  bool no_signed_parameters() const { return no_signed_parameters_; }
  bool no_word_weights() const { return no_word_weights_; }

 private:
  QueryLm(std::optional<std::string> last_token, JointContext context, const engine::Engine& engine,
          zh_personal_evidence::ZhEvidenceProvider evidence, bool no_signed_parameters, bool no_word_weights)
      : last_token_(std::move(last_token)),
        context_(context),
        engine_(&engine),
        evidence_(std::move(evidence)),
        no_signed_parameters_(no_signed_parameters),
        no_word_weights_(no_word_weights) {}

  std::optional<std::string> last_token_;
  JointContext context_;
  const engine::Engine* engine_;
  zh_personal_evidence::ZhEvidenceProvider evidence_;
  WordCache word_cache_;
  bool no_signed_parameters_;
  bool no_word_weights_;
};

// The language model of one Chinese query: the lexicon's n-gram model, the
// user's personal evidence as two posterior steps and the signed choice
// weights, joined into one natural-log score per transition. Lives for one
// query on one thread; caches only grow.
class ProofLm : public proof_search::Transition {
 public:
  // The model after the context before the caret (texts oldest first), cut
  // into the lexicon's words as the engine segments contexts.
  static Result<ProofLm> create(const engine::Engine& engine, std::span<const std::string> context,
                                const ImeQueryToken* token);
  // The same over tokens already cut from the texts.
  static Result<ProofLm> from_tokens(const engine::Engine& engine, std::span<const std::string> texts,
                                     std::span<const std::string> tokens, const ImeQueryToken* token);

  PreparedWord prepare_word(std::uint32_t id) const;
  static Result<double> score_word(const zh_personal_evidence::ZhEvidenceProvider& evidence,
                                   bool no_word_weights, const PreparedLmContext& context,
                                   const PreparedWord& word, const ImeQueryToken* token);

  // The context's view, previous text, pair weights and evidence row;
  // `start` marks the first word of the decoded text, after the query's
  // last token. The key must be normalised by the caller.
  Result<PreparedLmContext> prepare_context(const JointContext& key, bool start, const ImeQueryToken* token);
  Result<double> prepared_transition(const PreparedLmContext& context, std::uint32_t word,
                                     const ImeQueryToken* token);
  // Scores word-major (word i, context j at i × contexts + j), the words cut
  // into at most `workers` consecutive chunks scored in parallel; the same
  // values whatever the worker count.
  Result<std::vector<double>> score_rectangle(std::span<const PreparedLmContext* const> contexts,
                                              std::span<const std::uint32_t> words,
                                              const ImeQueryToken* token,
                                              unsigned workers = ordered_chunks::workers()) const;
  Result<PreparedLmSupport> prepare_conditional_support(const PreparedLmContext& context,
                                                        const ImeQueryToken* token) const;
  // The candidates (ascending, distinct) whose transition is more than a
  // plain back-off: observed by the view, paired by a signed weight, or
  // counted by the personal row.
  static Result<std::vector<std::uint32_t>> intersect_support(const PreparedLmSupport& support,
                                                              std::span<const std::uint32_t> candidates,
                                                              const ImeQueryToken* token);

  // The certified search's view of the model. Contexts keep the older word
  // only where the lexicon has a trigram row for it and the previous word.
  proof_search::TransitionContext cache_context(proof_search::TransitionContext context) const override;
  // The candidates, in their order, split by what the previous word changes:
  // the variant and weight of the back-off to the previous word's row (head:
  // its weight, then the floor weight 0.15), the candidates that row lists,
  // and the candidates that the previous word's personal evidence row or
  // signed pair weights lift.
  Result<proof_search::RecentFactorization> factor_recent(std::optional<std::uint32_t> previous,
                                                          std::span<const std::uint32_t> candidates,
                                                          const ImeQueryToken* token) const override;
  // The candidates, in their order, that the trigram row of the context
  // reached by taking `word` after `context` lists: the ones whose score there
  // is more than the back-off to the bigram row of `word`.
  Result<std::vector<std::uint32_t>> factor_context(proof_search::TransitionContext context,
                                                    std::uint32_t word,
                                                    std::span<const std::uint32_t> candidates,
                                                    const ImeQueryToken* token) const override;
  // The word's n-gram probability after the context word alone: no trigram
  // row, no personal evidence, no floor.
  Result<double> factor_lower_probability(std::optional<std::uint32_t> context, std::uint32_t word,
                                          const ImeQueryToken* token) const override;
  // The score `prepared_transition` gives after the context's normal form;
  // `root` selects the query's last token and the root evidence row.
  Result<double> transition(proof_search::TransitionContext context, std::uint32_t word, bool root,
                            const ImeQueryToken* token) const override;

  const QueryLm& query() const { return query_; }
  // The view already built for a normalised context key, or null: a score
  // read back from the model must not build what the decoding never used.
  std::shared_ptr<const zh_probability::ZhProbabilityContextView> cached_view(const JointContext& key) const;

 private:
  explicit ProofLm(QueryLm query) : query_(std::move(query)) {}

  using SharedView = std::shared_ptr<const zh_probability::ZhProbabilityContextView>;

  Result<SharedView> view_of(const JointContext& key, const ImeQueryToken* token) const;
  Result<PreparedLmContext> context_of(const JointContext& key, bool start, const ImeQueryToken* token) const;

  QueryLm query_;
  // Views and their rows, built on first use for each context key; they only
  // grow, so the const operations of the certified search may fill them.
  mutable engine::ZhRowViewCache row_cache_;
  mutable std::map<JointContext, SharedView> view_cache_;
  std::optional<PreparedWord> word_memo_;
};

}  // namespace ime::zh_joint_lm
