#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/query_token.h"
#include "base/result.h"
#include "engine/engine/candidate_map.h"
#include "engine/engine/engine.h"

namespace ime::engine {

// How prediction differs for Chinese. A count lexicon runs the common
// pipeline with the four steps below at fixed points of it; `tokens` are the
// segmented context tokens. A lexicon of probability coefficients predicts
// with `zh_source_prediction` alone.

// The language model's scores after the last word, weighed by how often that
// word has any successor at all (a word seen only at the end of text gives
// them 0); then the rest of every lexicon word that the context begins is
// raised in, and the block words are taken out. Needs a context.
void zh_rescale_base(const Engine& engine, std::span<const std::string> tokens, CandidateMap& candidates);

// Drops block words, words blocked after the last token, and the attached
// user model's block words and blocked associations.
void zh_filter(const Engine& engine, std::span<const std::string> tokens, CandidateMap& candidates);

// Mixes the personal pairs after the last token into the scores, the scores
// counting as 7/3 pairs' worth of evidence; nothing without a context or
// without a usable pair among the candidates.
void zh_personal_blend(const Engine& engine, std::span<const std::string> tokens, CandidateMap& candidates);

// While the recency cache is used and holds anything: every score becomes
// its share of the scores' sum, mixed with the word's share of the cache
// scores by the cache gamma.
void zh_cache_blend(const Engine& engine, std::span<const std::string> tokens, CandidateMap& candidates);

// The whole prediction of a lexicon of probability coefficients: the model's
// words after the context, the most probable words, the words the context
// begins, the personal and the recent words, less everything excluded
// (block lists, rejected candidates), with the model's probability mass,
// the personal evidence and the cache mixed. `normalised` is the context
// before segmentation, which the personal evidence matches against. Stops
// between stages once the token fired.
Result<CandidateList, QueryCancelled> zh_source_prediction(const Engine& engine,
                                                           std::span<const std::string> normalised,
                                                           std::span<const std::string> tokens,
                                                           std::uint32_t count, const ImeQueryToken* token);

}  // namespace ime::engine
