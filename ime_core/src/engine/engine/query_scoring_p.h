#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "data/zh_probability/probability_row.h"
#include "engine/engine/engine.h"

namespace ime::engine {

// A step of a query runs to its end, or stops when the query's token fired.
using StageOutcome = Result<void, QueryCancelled>;

// What completion and correction score a word with: the context tokens, the
// numeric-context flag, the language model's next-word scores and, for a
// Chinese lexicon of probability coefficients, the probability context of
// the tokens. Built once per query; read-only afterwards.
class QueryScoring {
 public:
  // `tokens` are the normalised (and, for a probability lexicon, segmented)
  // context tokens. Only the probability context can be cancelled.
  static Result<QueryScoring, QueryCancelled> prepare(const Engine& engine, std::vector<std::string> tokens,
                                                      const ImeQueryToken* token);

  const std::vector<std::string>& tokens() const { return tokens_; }
  bool numeric() const { return numeric_; }
  bool has_probability_context() const { return probability_.has_value(); }
  const std::unordered_map<std::string, double>& model_scores() const { return model_; }

  // P(w): the word's unigram probability, gated by the numeric context.
  double p(std::uint32_t id) const { return engine_->p_uni_gated(id, numeric_); }
  // P of a text; 0 for a text that is not a lexicon word.
  double p_text(std::string_view text) const;
  // The word's value in the model-score map, if it holds the word.
  std::optional<double> model_value(std::string_view word) const;
  // The score of a lexicon word with a base value: the model's score unless
  // the base is larger (or the model's score is NaN), the base (at least 0)
  // when the model has none; with a probability context, the context's
  // probability of the word over its unigram share, the base unused.
  double lexicon_score(std::uint32_t id, double base) const;
  // The probability context's value of a word over its unigram share.
  double context_probability(std::uint32_t id) const;

 private:
  QueryScoring(const Engine& engine, std::vector<std::string> tokens)
      : engine_(&engine), tokens_(std::move(tokens)) {}

  const Engine* engine_;
  std::vector<std::string> tokens_;
  bool numeric_ = false;
  std::unordered_map<std::string, double> model_;
  std::optional<zh_probability::ZhProbabilityContext> probability_;
};

// The context strings each normalised as a word is.
std::vector<std::string> normalised_context(const Engine& engine, std::span<const std::string> context);

// The normalised context cut into vocabulary words, as a Chinese engine
// needs it (every other engine keeps it as it is). An engine that cannot cut
// it (a probability lexicon without its segmentation table, which no opened
// folder lacks) keeps it uncut rather than failing the query.
Result<std::vector<std::string>, QueryCancelled> vocabulary_context(const Engine& engine,
                                                                    std::vector<std::string> normalised,
                                                                    const ImeQueryToken* token);

// Whether the numbers after a context token count as after a number: only
// with a raw-suffix table, for a last token that holds an ASCII letter or
// digit (not the empty token, not "<s>") or is a number.
bool numeric_context(const EngineAssets& assets, std::span<const std::string> tokens);

// Whether a Chinese engine's lexicon holds probability coefficients, the
// engines whose queries use a probability context and the personal root.
bool uses_probability_context(const EngineAssets& assets);

}  // namespace ime::engine
