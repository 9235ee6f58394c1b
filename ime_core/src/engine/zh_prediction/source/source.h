#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <gmpxx.h>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/kernel/kernel_scalar.h"
#include "certified/zh_prediction/kernel/lattice.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/projection.h"
#include "certified/zh_prediction/numeric/rational.h"
#include "certified/zh_prediction/scaled/interval.h"
#include "certified/zh_prediction/source/factors.h"
#include "certified/zh_prediction/source/filtered_prefix.h"
#include "certified/zh_prediction/source/row.h"
#include "certified/zh_prediction/source/source_stats.h"
#include "certified/zh_prediction/source/static_index.h"
#include "certified/zh_prediction/source/word_id.h"
#include "data/zh_probability/probability_row.h"
#include "engine/zh_prediction/evidence/evidence_catalog.h"

namespace ime::engine {
class Engine;
}

namespace ime::zh_prediction::source {

inline constexpr const char* kMissingStaticIndex = "missing_static_index";
inline constexpr const char* kInvalidTargetWordId = "invalid_target_word_id";
inline constexpr const char* kStaticTargetRequired = "q requires a static target word ID";

// Where a text falls in the byte-sorted vocabulary: the index of the first
// word not below it, and whether that word is the text itself.
struct VocabularyPosition {
  bool found = false;
  std::uint32_t position = 0;

  friend bool operator==(const VocabularyPosition&, const VocabularyPosition&) = default;
};

// The language-model side of one Chinese next-word prediction: the engine's
// version-5 lexicon with its unigram index shared by every source over the
// same assets, the block lists, and the query's evidence catalog of the
// user's words. One query owns the source and uses it from one thread; the
// engine must outlive it.
class Source {
 public:
  // Builds the engine's static index when no source did before (checking the
  // lexicon on the way), looks up the blocked words and collects the
  // catalog's external words. Fails with the static index's texts,
  // "missing_static_index", the catalog's texts or "cancelled"; a failed or
  // cancelled build leaves nothing in the engine.
  static Result<Source> create(const engine::Engine& engine, const ImeQueryToken* token);

  // The lexicon word of that text, else the catalog's external word, else
  // none. Fails only with "cancelled".
  Result<std::optional<WordId>> vocabulary_id(std::string_view text, const ImeQueryToken* token);
  // A binary search over the word bytes; fails only with "cancelled".
  Result<VocabularyPosition> word_id_controlled(std::string_view text, const ImeQueryToken* token);
  VocabularyPosition word_id(std::string_view text);

  // The text of a vocabulary index below V.
  std::string_view word(std::uint32_t index);
  // The text of a lexicon or external word: "invalid_external_word_id" past
  // the external words, "invalid_target_word_id" past the vocabulary and for
  // the context markers.
  Result<std::string_view> surface(WordId word);

  // The catalog's evidence row of the context, built on first demand.
  Result<std::size_t> evidence_at(std::string_view context, const ImeQueryToken* token) {
    return evidence_at_with_digit(context, false, token);
  }
  Result<std::size_t> evidence_at_with_digit(std::string_view context, bool digit,
                                             const ImeQueryToken* token);

  // The bigram row of the context's last word and the trigram row of its two
  // words, each read, checked and cached once per query. A sentence start
  // without a bigram row has no trigram row either. Fails with the texts of
  // `surface` for the context words, those of `bigram` and
  // `materialize_row`, "missing observed trigram row" or "cancelled"; a
  // failing context caches nothing.
  Result<ContextRows> rows(const Context& context, const ImeQueryToken* token);
  // The row of a context word id (a vocabulary index, 0xFFFFFFFF for the
  // sentence start, 0xFFFFFFFE for a word outside the lexicon), none when the
  // lexicon has none. The sentence start's row counts half: its total is
  // twice the scale.
  Result<std::shared_ptr<const Row>> bigram(std::uint32_t context, const ImeQueryToken* token);
  // A row over lexicon entries after checking them in one pass against the
  // retained mass, the scale and the vocabulary.
  Result<std::shared_ptr<const Row>> materialize_row(const format::RowList& entries, std::uint64_t retained,
                                                     std::uint64_t total, const ImeQueryToken* token);

  // The probability of the target after the context under the evidence
  // row: static weight × the interpolated n-gram probability + the target's
  // evidence weight, or the static part alone for a neutral row; an external
  // target has no static part. Cached per query by (context, evidence id,
  // target); a failed or cancelled computation caches nothing. Fails with
  // "invalid_target_word_id" (also for a marker as target),
  // "invalid_external_word_id", "invalid_evidence_id", the texts of `rows`,
  // of the interval operations and of the evidence weights, or "cancelled".
  Result<scaled::Interval> q(std::uint64_t evidence, const Context& context, WordId target,
                             const ImeQueryToken* token);
  // The same value exactly, through the arithmetic's token and bit budget;
  // not cached.
  Result<numeric::Rational> q_numeric(std::uint64_t evidence, const Context& context, WordId target,
                                      numeric::Arithmetic& arithmetic);

  // The row's coefficient mass of the words that strictly extend the key's
  // prefix, by the character after it, without the filtered prefix's
  // rejected words. `prefix` must be what the source's unigram prefix gave
  // for the same key. The unfiltered projection is cached in the row per
  // prefix text and returned uncopied when nothing is rejected from it.
  // Fails with "cancelled" or a text naming how the range, the row and the
  // rejected words disagree; a projection finished before such a failure
  // stays cached.
  Result<ProjectedRow> project_row(const Row& row, const PrefixFilter& key, const FilteredPrefix& prefix,
                                   const ImeQueryToken* token);

  // The unigram mass of the words that begin with the character, 0 when
  // none does.
  std::uint64_t first_frequency(char32_t character) const;

  // Whether a block list of the engine or of the attached user model holds
  // exactly this text.
  bool global_blocked(std::string_view text) const;
  // Whether the word may be offered after the filter text: no block list
  // holds it, the user did not reject it as a candidate, and no context
  // entry matching the end of the filter text blocks it. Fails only with
  // "cancelled".
  Result<bool> legal_surface_controlled(std::string_view word, std::string_view filter,
                                        const ImeQueryToken* token);
  bool legal_surface(std::string_view word, std::string_view filter);
  // Adds the vocabulary index of the word prefix + remainder to `rejected`
  // when the range [lo, hi) holds it. Fails with "cancelled" or, for a range
  // that is no part of the vocabulary, "invalid prefix range".
  Status reject_remainder(std::string_view prefix, std::string_view remainder, std::uint32_t lo,
                          std::uint32_t hi, std::set<std::uint32_t>& rejected, const ImeQueryToken* token);
  // Takes the unigram count of a rejected strict extension of a prefix of
  // `prefix_length` bytes out of `remaining` and books it under the
  // character after the prefix in `removed`, which must stay within that
  // character's group mass. On failure both may already have changed.
  Status subtract_word_frequency(std::size_t prefix_length, std::span<const PrefixIndex::Group> groups,
                                 std::uint32_t index, std::map<char32_t, std::uint64_t>& removed,
                                 std::uint64_t& remaining, const ImeQueryToken* token);

  // The strict extensions of the key's prefix grouped by their next
  // character, without the words that may not follow the key's filter text
  // (nothing is taken out without one). Per query, the prefix's range, its
  // block-list filter and the answer are cached apart, so filter texts share
  // the first two. Fails with "cancelled", "strict prefix range contained an
  // exact word", "prefix group did not advance", "duplicate conditional
  // filter increment" or the texts of `reject_remainder` and
  // `subtract_word_frequency`; the step that fails caches nothing.
  Result<std::shared_ptr<const FilteredPrefix>> unigram_prefix(const PrefixFilter& key,
                                                               const ImeQueryToken* token);

  // The n-gram and evidence mass of the context's words that strictly
  // extend the prefix (without the words the filter rejects), with the
  // weight by which the unigram level enters: the product of the rows'
  // backoff/total and the evidence row's static weight. The unigram level
  // itself is left to `add_unigram`. `factor_summary` is the cheap bound:
  // the total, an upper bound of the mass behind any one next character,
  // and the prefix's unigram masses; it caches no row projection of its
  // own. `factors_numeric` splits the mass by next character, over every
  // character or for the requested one only (its `mass` still covers all).
  // Both fail with "cancelled", "invalid_evidence_id", "projected
  // coefficient sum overflow", the texts of `surface`, `unigram_prefix`,
  // `rows`, `project_row`, `legal_surface_controlled`, of the evidence
  // weights and of the arithmetic (a row whose total is 0 fails the interval
  // form with "numerically_unproven: denominator lower bound is zero").
  Result<FactorSummary> factor_summary(std::uint64_t evidence, const Context& context,
                                       std::string_view prefix, std::optional<std::string_view> filter,
                                       const ImeQueryToken* token);
  template <class N>
  Result<NumericFactors<N>> factors_numeric(std::uint64_t evidence, const Context& context,
                                            std::string_view prefix, std::optional<std::string_view> filter,
                                            std::optional<char32_t> requested,
                                            numeric::Arithmetic& arithmetic);

  // Adds weight × (the character's remaining unigram mass / the stored
  // unigram total) to the projection. Without `update_existing`, for every
  // character of the prefix with remaining mass (a single projection only
  // when its character has some). With it, first inserting every character
  // the filter took mass from, then for every entry held, so that held
  // characters carry their whole mass and the others stay implicit. Fails
  // with "cancelled" or the arithmetic's texts; the projection may then hold
  // some of the additions.
  template <class N>
  Status add_unigram(numeric::Projection<N>& projection, const FilteredPrefix& prefix, const N& weight,
                     bool update_existing, numeric::Arithmetic& arithmetic);

  // The whole mass (n-gram, evidence and unigram) of the context's strict
  // extensions of the prefix by next character, not normalised. Fails as
  // `factors_numeric` does.
  Result<std::map<char32_t, scaled::Interval>> buckets(std::uint64_t evidence, const Context& context,
                                                       std::string_view prefix,
                                                       std::optional<std::string_view> filter,
                                                       const ImeQueryToken* token);

  // The engine's own double-precision probability of the lexicon word after
  // the context, the reference against which the certified numbers are
  // read. Fails with "cancelled", the texts of `surface` for the context and
  // "q requires a static target word ID" for a target past the vocabulary.
  Result<double> existing_q(const Context& context, std::uint32_t target, const ImeQueryToken* token);

  // Back to the state after construction for a new query on the same
  // engine: the observation, the catalog's rows, the n-gram row, prefix and
  // probability caches and the per-query counters go; the external words,
  // blocked indexes, static index and the counters of the making stay.
  void reset_query();

  // The prediction kernel alone reads and writes the slot.
  std::optional<kernel::Observation>& observation_slot() { return observation_; }

  const engine::Engine& engine() const { return *engine_; }
  const evidence::EvidenceCatalog& catalog() const { return catalog_; }
  const SourceStats& stats() const { return stats_; }
  const std::vector<std::uint64_t>& prefix_sums() const { return *prefix_sums_; }
  // The lexicon's stored unigram total, which the construction checked to
  // be the sum of all counts and not zero.
  std::uint64_t total_unigram_frequency() const { return prefix_sums_->back(); }
  const std::vector<char32_t>& first_chars() const { return *first_chars_; }
  const std::shared_ptr<const PrefixIndex>& root() const { return root_; }
  // The first characters with non-zero mass by descending mass, ties by
  // ascending character; the same list on every call.
  std::shared_ptr<const std::vector<PrefixIndex::Group>> first_descending() const {
    return first_descending_;
  }
  // The extensions of a prefix that has none, with nothing filtered.
  const std::shared_ptr<const FilteredPrefix>& empty_filtered() const { return empty_filtered_; }
  std::uint64_t scale() const { return scale_; }
  std::uint64_t bmp_groups() const { return bmp_groups_; }
  std::uint64_t astral_groups() const { return astral_groups_; }
  // The vocabulary indexes of words a block list names.
  const std::set<std::uint32_t>& blocked_ids() const { return blocked_ids_; }

 private:
  Source(const engine::Engine& engine, evidence::EvidenceCatalog catalog)
      : engine_(&engine), catalog_(std::move(catalog)) {}

  Result<std::shared_ptr<const Row>> trigram(std::uint32_t far, std::uint32_t near,
                                             const ImeQueryToken* token);

  // Steps of `q` and `q_numeric` after their cache and entry checks.
  template <class N>
  Result<N> conditional(std::uint64_t evidence, const Context& context, WordId target,
                        numeric::Arithmetic& arithmetic);
  // The character after the first `prefix_length` bytes of the word;
  // `exact_word` when the word is no longer than that.
  Result<char32_t> next_character(std::uint32_t index, std::size_t prefix_length, const char* exact_word);

  std::uint32_t vocabulary_size() const { return static_cast<std::uint32_t>(first_chars_->size()); }
  // Whether each word of the context that names a word has a text: the
  // earlier one first, then the last; the markers pass unchecked.
  Status check_context(const Context& context);
  // The id under which the lexicon keeps the word as a context: its index,
  // the sentence start's id, or the id of any word outside the lexicon.
  static std::uint32_t context_id(WordId word);

  // The groups of the row's entries in the prefix's range by next
  // character, skipping zero coefficients and the `skipped` indexes, each
  // handed to `close_group` once complete; counts `sparse_items`.
  Status group_range(const Row& row, std::size_t prefix_length, const PrefixIndex& range,
                     const std::set<std::uint32_t>& skipped, const ImeQueryToken* token,
                     const std::function<Status(const PrefixIndex::Group&)>& close_group);
  // The sum and the largest group of the row's mass over the prefix's next
  // characters, without the rejected words; no projection is cached here.
  struct RowSums {
    std::uint64_t sum = 0;
    std::uint64_t largest = 0;
  };
  Result<RowSums> row_sums(const Row& row, const PrefixFilter& key, const FilteredPrefix& prefix,
                           const ImeQueryToken* token);
  // Hands each (next character, extra numerator) of the evidence row's
  // words that strictly extend the prefix and pass the filter to `visit`,
  // in ascending word order.
  Status visit_evidence_words(const evidence::EvidenceRow& row, std::string_view prefix,
                              std::optional<std::string_view> filter, const ImeQueryToken* token,
                              const std::function<Status(char32_t, const mpz_class&)>& visit);
  // The first vocabulary index in [lo, hi) whose word is not below the text
  // (hi when none), counting each probe; fails only with "cancelled".
  Result<std::uint32_t> lower_bound_controlled(std::string_view text, std::uint32_t lo, std::uint32_t hi,
                                               const ImeQueryToken* token);

  // The range and character groups of the strict extensions of a prefix.
  Result<std::shared_ptr<const PrefixIndex>> prefix_index(const std::string& prefix,
                                                          const ImeQueryToken* token);
  // The end of the words in [lo, hi) that begin with the text, which must
  // all lie at the start of that range; counts each probe.
  Result<std::uint32_t> prefix_end_controlled(std::string_view text, std::uint32_t lo, std::uint32_t hi,
                                              const ImeQueryToken* token);
  // The prefix's extensions without the block-listed words and the
  // block-listed words' continuations of the prefix.
  Result<std::shared_ptr<const FilteredPrefix>> global_filter(const std::string& prefix,
                                                              const std::shared_ptr<const PrefixIndex>& index,
                                                              const ImeQueryToken* token);
  // The global filter, further without the continuations that the context
  // entries matching the filter text block; the global filter itself when
  // those add nothing.
  Result<std::shared_ptr<const FilteredPrefix>> conditional_filter(
      const std::string& prefix, std::string_view filter, const std::shared_ptr<const FilteredPrefix>& global,
      const ImeQueryToken* token);

  const engine::Engine* engine_;
  evidence::EvidenceCatalog catalog_;
  std::optional<kernel::Observation> observation_;
  std::shared_ptr<const std::vector<std::uint64_t>> prefix_sums_;
  std::shared_ptr<const std::vector<char32_t>> first_chars_;
  std::shared_ptr<const PrefixIndex> root_;
  std::shared_ptr<const std::vector<PrefixIndex::Group>> first_descending_;
  std::shared_ptr<const FilteredPrefix> empty_filtered_;
  std::uint64_t scale_ = 0;
  std::uint64_t bmp_groups_ = 0;
  std::uint64_t astral_groups_ = 0;
  std::set<std::uint32_t> blocked_ids_;
  // Per query; a null row caches the answer that the lexicon has none.
  std::unordered_map<std::uint32_t, std::shared_ptr<const Row>> bigram_rows_;
  std::unordered_map<std::uint64_t, std::shared_ptr<const Row>> trigram_rows_;  // far << 32 | near
  struct QKeyHash {
    std::size_t operator()(const kernel::QKey& key) const;
  };
  std::unordered_map<kernel::QKey, scaled::Interval, QKeyHash> q_cache_;  // per query
  // Per query, by prefix text; prefixes without strict extensions are only
  // named, since they all share the empty filtered prefix.
  std::unordered_map<std::string, std::shared_ptr<const PrefixIndex>> prefix_cache_;
  std::unordered_set<std::string> empty_prefixes_;
  std::unordered_map<std::string, std::shared_ptr<const FilteredPrefix>> global_filter_cache_;
  std::unordered_map<PrefixFilter, std::shared_ptr<const FilteredPrefix>, PrefixFilterHash> uni_cache_;
  // Per query: the engine's worked-out rows of previous words for
  // `existing_q`, a null row caching that the lexicon has none.
  std::unordered_map<std::uint32_t, std::shared_ptr<const zh_probability::ZhProbabilityRow>> owned_rows_;
  SourceStats stats_;
};

}  // namespace ime::zh_prediction::source
