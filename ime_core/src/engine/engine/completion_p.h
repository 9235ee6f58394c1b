#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "engine/engine/candidate_map.h"
#include "engine/engine/engine.h"
#include "engine/engine/query_scoring_p.h"
#include "engine/engine/zh_personal_root.h"

namespace ime::engine {

// The working state of one completion: the typed text, how words are
// scored, and the candidate map with the marks that decide the leading rows.
// Nothing of it outlives the call.
struct CompletionQuery {
  CompletionQuery(const Engine& engine, std::string query, QueryScoring scoring, const ImeQueryToken* token)
      : engine(engine),
        assets(engine.assets()),
        q(std::move(query)),
        scoring(std::move(scoring)),
        token(token) {}

  bool on(std::uint32_t recall_switch) const { return (engine.recall_flags() & recall_switch) != 0; }
  bool stopped() const { return cancelled(token); }
  const std::vector<std::string>& tokens() const { return scoring.tokens(); }
  std::string_view word(std::uint32_t id) const { return assets.lexicon.word(id); }
  // A lexicon word's id, none for any other text.
  std::optional<std::uint32_t> word_id(std::string_view text) const { return assets.lexicon.word_id(text); }

  const Engine& engine;
  const EngineAssets& assets;
  std::string q;
  QueryScoring scoring;
  std::optional<ZhPersonalRoot> root;
  const ImeQueryToken* token;

  // The rows asked for.
  std::uint32_t count = 0;
  // Whether the text as typed began with a capital letter.
  bool typed_capital = false;
  // The candidates, marked with `kDirectMatch`, `kStrongWord`,
  // `kExactPrefix` and `kFuzzyOnly`.
  CandidateMap candidates;
};

// A word that matches the typed text directly: the first two rows go to
// such words.
inline constexpr std::uint8_t kDirectMatch = 1;
// A word that may take the first row.
inline constexpr std::uint8_t kStrongWord = 2;
// A lexicon word that begins with the typed text, in any case.
inline constexpr std::uint8_t kExactPrefix = 4;
// A word that only a fuzzy prefix found.
inline constexpr std::uint8_t kFuzzyOnly = 8;

// The forms of the typed text that lexicon words may begin with: as typed,
// in lower case and with a capital first letter, each once.
std::vector<std::string> case_forms(std::string_view query);
// Whether the text's first letter is a capital (lower-casing changes it).
bool starts_with_capital(std::string_view text);
// The share of its score a word keeps when it begins with the typed text in
// another case than the typist's.
inline constexpr double kOtherCaseFactor = 0.999;

// The score a candidate must beat to change the page of `count` rows: the
// lowest score among the best rows that may be shown, or 0 when the map
// holds too few. None when personal evidence, the context or a model may
// still raise a candidate after its stage, so nothing can be skipped.
std::optional<double> page_floor(const CompletionQuery& c, std::uint32_t count);

// The case rule of traditional Mongolian Latin codes: an ASCII-letter query
// with an upper-case letter keeps its case only when some code table knows
// it as typed, and is lowered otherwise.
std::string mvf_code_case(const Engine& engine, std::string query);

// The source stages, in the order completion runs them.
StageOutcome stage_lexicon_prefix(CompletionQuery& c);
StageOutcome stage_model_words(CompletionQuery& c);
StageOutcome stage_personal_words(CompletionQuery& c);
StageOutcome stage_stem_suffixes(CompletionQuery& c);
StageOutcome stage_phrases(CompletionQuery& c);
StageOutcome stage_abbreviations(CompletionQuery& c);
StageOutcome stage_exact_codes(CompletionQuery& c);
StageOutcome stage_code_prefix_bucket(CompletionQuery& c);
StageOutcome stage_code_morphology(CompletionQuery& c);
StageOutcome stage_whitelist(CompletionQuery& c);
StageOutcome stage_variation_forms(CompletionQuery& c);
StageOutcome stage_tibetan_first_syllable(CompletionQuery& c);
StageOutcome stage_fuzzy_prefixes(CompletionQuery& c);
StageOutcome stage_overlays(CompletionQuery& c);

}  // namespace ime::engine
