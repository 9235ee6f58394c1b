#include "engine/engine/query_scoring_p.h"

#include <algorithm>
#include <cmath>

#include "data/zh_probability/context_token.h"

namespace ime::engine {

Result<QueryScoring, QueryCancelled> QueryScoring::prepare(const Engine& engine,
                                                           std::vector<std::string> tokens,
                                                           const ImeQueryToken* token) {
  QueryScoring scoring(engine, std::move(tokens));
  const EngineAssets& assets = engine.assets();
  scoring.model_ = engine.model_scores(scoring.tokens_);
  if (uses_probability_context(assets)) {
    const ZhContextIds ids = engine.zh_context_ids(scoring.tokens_);
    ZhRowCache rows;
    IME_TRY_ASSIGN(context, engine.zh_probability_context_controlled(ids.far, ids.near, rows, token));
    scoring.probability_ = std::move(context);
  }
  scoring.numeric_ = numeric_context(assets, scoring.tokens_);
  return scoring;
}

double QueryScoring::p_text(std::string_view text) const {
  const auto id = engine_->assets().lexicon.word_id(text);
  return id ? p(*id) : 0.0;
}

std::optional<double> QueryScoring::model_value(std::string_view word) const {
  if (model_.empty()) return std::nullopt;
  // The map is keyed by strings; one buffer per thread spares a new string
  // for every word looked up.
  thread_local std::string key;
  key.assign(word);
  const auto found = model_.find(key);
  if (found == model_.end()) return std::nullopt;
  return found->second;
}

double QueryScoring::context_probability(std::uint32_t id) const {
  const format::Lexicon& lexicon = engine_->assets().lexicon;
  const double share = (id & 0x80000000u) != 0
                           ? 0.0
                           : static_cast<double>(lexicon.unigram(id)) /
                                 static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));
  return probability_->probability(id, share);
}

double QueryScoring::lexicon_score(std::uint32_t id, double base) const {
  if (probability_) return context_probability(id);
  // Without model scores the word's text is not needed.
  if (model_.empty()) return std::max(base, 0.0);
  const std::optional<double> model = model_value(engine_->assets().lexicon.word(id));
  if (!model) return std::max(base, 0.0);
  if (base > *model || std::isnan(*model)) return base;
  return *model;
}

std::vector<std::string> normalised_context(const Engine& engine, std::span<const std::string> context) {
  std::vector<std::string> out;
  out.reserve(context.size());
  for (const std::string& word : context) out.push_back(engine.norm_token(word));
  return out;
}

Result<std::vector<std::string>, QueryCancelled> vocabulary_context(const Engine& engine,
                                                                    std::vector<std::string> normalised,
                                                                    const ImeQueryToken* token) {
  if (!engine.assets().zh) return normalised;
  auto cut = engine.zh_context_tokens_controlled(normalised, token);
  if (cut.ok()) return std::move(cut).value();
  if (cancelled(token)) return QueryCancelled{};
  return normalised;
}

bool numeric_context(const EngineAssets& assets, std::span<const std::string> tokens) {
  if (tokens.empty() || assets.suffixes.suffix_raw.empty()) return false;
  const std::string& last = tokens.back();
  return zh_probability::is_foreign_ctx(last) || zh_probability::is_num_ctx(last);
}

bool uses_probability_context(const EngineAssets& assets) {
  return assets.zh.has_value() && assets.lexicon.is_probability();
}

}  // namespace ime::engine
