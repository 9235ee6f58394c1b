#pragma once

#include <cstdint>
#include <optional>
#include <span>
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

// What the stages of a bounded completion left out as unable to reach the
// page: the best of it by rank (an empty word when unknown, which ties
// against every word), the best of what matched the typed text directly,
// the best of the direct matches whose words were not known, the best of
// the rest, and the largest count of a left-out word that began with the
// typed text. No stage leaves out a strong word.
struct LeftOut {
  void note(double score, std::string_view word, bool direct, std::optional<std::uint32_t> prefix_weight);

  bool any = false;
  ScoredView best;
  std::optional<ScoredView> best_direct;
  std::optional<ScoredView> best_unnamed_direct;
  std::optional<ScoredView> best_other;
  std::optional<std::uint32_t> prefix_weight;
};

// The typed text's first characters (its heads) and the words that begin
// with each, each head searched for within the words of the next shorter
// one, and kept for the query.
class QueryHeads {
 public:
  QueryHeads(const format::Lexicon& lexicon, std::string_view q);

  // The characters of the typed text.
  std::size_t size() const { return ends().size() - 1; }
  // The byte length of the first `chars` characters.
  std::size_t end(std::size_t chars) const { return ends()[chars]; }
  std::string_view head(std::size_t chars) const { return q_.substr(0, end(chars)); }
  // The words that begin with the head (every word for the empty one).
  format::IdRange range(std::size_t chars);
  // The head's own word id, when it is a lexicon word.
  std::optional<std::uint32_t> word(std::size_t chars);
  // The words a text that begins with the head is found among: none to
  // search them all, where the text goes on with a character from U+F000
  // up, which may sort beyond the head's words.
  std::optional<format::IdRange> window(std::string_view text, std::size_t chars);

 private:
  // The byte offset after each character, found when first asked for (a
  // long query's stages may never ask).
  const std::vector<std::size_t>& ends() const {
    if (ends_.empty()) find_ends();
    return ends_;
  }
  void find_ends() const;

  const format::Lexicon& lexicon_;
  std::string_view q_;
  mutable std::vector<std::size_t> ends_;
  std::vector<std::optional<format::IdRange>> ranges_;
};

// The working state of one completion: the typed text, how words are
// scored, and the candidate map with the marks that decide the leading rows.
// Nothing of it outlives the call.
struct CompletionQuery {
  CompletionQuery(const Engine& engine, std::string_view query, const QueryScoring& scoring,
                  const ImeQueryToken* token)
      : engine(engine),
        assets(engine.assets()),
        q(query),
        heads(assets.lexicon, q),
        scoring(scoring),
        token(token) {}

  bool on(std::uint32_t recall_switch) const { return (engine.recall_flags() & recall_switch) != 0; }
  bool stopped() const { return cancelled(token); }
  const std::vector<std::string>& tokens() const { return scoring.tokens(); }
  std::string_view word(std::uint32_t id) const { return assets.lexicon.word(id); }
  // A lexicon word's id, none for any other text.
  std::optional<std::uint32_t> word_id(std::string_view text) const { return assets.lexicon.word_id(text); }
  // Whether a prefix bucket lists its words by falling score, so that the
  // rest of a bucket scores no higher than the word reached.
  bool buckets_by_score() const { return bounded && assets.lexicon.cont_total() == 0; }

  const Engine& engine;
  const EngineAssets& assets;
  std::string_view q;
  QueryHeads heads;
  const QueryScoring& scoring;
  const ZhPersonalRoot* root = nullptr;
  const ImeQueryToken* token;

  // The rows asked for.
  std::uint32_t count = 0;
  // Whether the text as typed began with a capital letter.
  bool typed_capital = false;
  // Whether stages may leave out what cannot reach the page: only when no
  // context, personal evidence or model can raise a word after its stage.
  bool bounded = false;
  LeftOut left_out;
  // The candidates, marked with `kDirectMatch`, `kStrongWord`,
  // `kExactPrefix` and `kFuzzyOnly`.
  CandidateMap candidates;
  // Word ids of one lookup at a time.
  std::vector<std::uint32_t> ids;
};

// Completion with its stages bounded by the page where nothing but their own
// scores can change it, or (`bounded` false) with every source read whole.
// Both give the same rows: a bounded page that cannot be proven the same is
// made again unbounded.
Result<CandidateList, QueryCancelled> complete_query(const Engine& engine, std::string_view query,
                                                     std::span<const std::string> context,
                                                     std::uint32_t count, const ImeQueryToken* token,
                                                     bool bounded);

// A word that matches the typed text directly: the first two rows go to
// such words.
inline constexpr std::uint8_t kDirectMatch = 1;
// A word that may take the first row.
inline constexpr std::uint8_t kStrongWord = 2;
// A lexicon word that begins with the typed text, in any case.
inline constexpr std::uint8_t kExactPrefix = 4;
// A word that only a fuzzy prefix found.
inline constexpr std::uint8_t kFuzzyOnly = 8;

// How many words beyond the page a bounded stage takes from one list, so
// that blocked words among its best rarely leave the page short.
inline constexpr std::size_t kBlockedSpare = 4;

// The forms of the typed text that lexicon words may begin with: as typed,
// with a capital first letter (the lower-case form capitalised) and in
// lower case; `all` holds each distinct form once, in that order.
struct CaseForms {
  std::string lower;
  std::string capital;
  std::vector<std::string> all;
};
CaseForms case_forms(std::string_view query);
// Whether the text's first letter is a capital (lower-casing changes it).
bool starts_with_capital(std::string_view text);
// The share of its score a word keeps when it begins with the typed text in
// another case than the typist's.
inline constexpr double kOtherCaseFactor = 0.999;

// The score a candidate must beat to change the page of `count` rows: the
// lowest score among the best rows that may be shown, or 0 when the map
// holds too few. None for an unbounded completion.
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
