// The observed n-gram rows of a prediction source.

#include <limits>
#include <optional>

#include "base/saturating_add.h"
#include "certified/zh_prediction/check.h"
#include "engine/engine/engine.h"
#include "engine/zh_prediction/source/source.h"

namespace ime::zh_prediction::source {

namespace {

// What the statistics charge for one cache entry and for one row.
constexpr std::uint64_t kCacheEntryBytes = 16;
constexpr std::uint64_t kRowBytes = 88;

}  // namespace

// Words outside the lexicon and the no-context marker both end at the unknown-word id, so they
// share one cached bigram row.
std::uint32_t Source::context_id(WordId word) {
  switch (word.kind) {
    case WordId::Kind::kLexicon:
      return word.index;
    case WordId::Kind::kSentenceStart:
      return engine::kSentenceStartId;
    // The lexicon keeps one context for every word it has no entry for.
    case WordId::Kind::kExternal:
    case WordId::Kind::kNoContext:
      break;
  }
  return engine::kUnknownWordId;
}

// A null row in the result is a normal answer: the lexicon holds no such row, or that level was
// not looked up. Real failures travel through the Result instead.
Result<ContextRows> Source::rows(const Context& context, const ImeQueryToken* token) {
  IME_TRY(check_context(context));
  ContextRows rows;
  IME_TRY_ASSIGN(bigram_row, bigram(context_id(context.near), token));
  rows.bigram = std::move(bigram_row);
  // A sentence start without its own row stands for no context at all.
  if (context.near.kind == WordId::Kind::kSentenceStart && !rows.bigram) return rows;
  // The trigram level needs both words. It is tried even when the bigram row is null, as long as
  // the near context is a lexicon, external or no-context one.
  if (!context.far) return rows;
  IME_TRY_ASSIGN(trigram_row, trigram(context_id(*context.far), context_id(context.near), token));
  rows.trigram = std::move(trigram_row);
  return rows;
}

Result<std::shared_ptr<const Row>> Source::trigram(std::uint32_t far, std::uint32_t near,
                                                   const ImeQueryToken* token) {
  // Far fills the upper 32 bits and near the lower ones, so two pairs never collide: far 2 and
  // near 5 give 8589934597. Without the widening first, a 32-bit value would be shifted by its
  // whole width, which C++ leaves undefined.
  const std::uint64_t key = std::uint64_t{far} << 32 | near;
  if (const auto cached = trigram_rows_.find(key); cached != trigram_rows_.end()) {
    saturating_add(stats_.row_cache_hits);
    return cached->second;
  }
  saturating_add(stats_.row_cache_misses);
  saturating_add(stats_.tri_row_lookups);
  const engine::EngineAssets& assets = engine_->assets();
  std::shared_ptr<const Row> row;
  // When the search finds nothing the row stays null, and that null is cached below as well, so
  // the next request for this pair is a hit and skips the search.
  if (const format::Position at = assets.lexicon.trigram_idx(far, near); at.found) {
    saturating_add(stats_.retained_reads);
    // One index addresses both the sum table and the row lists, so the two must stay parallel;
    // materialize_row fails if their contents disagree.
    const std::uint64_t retained = assets.indexes.trigram_sums.at(at.index);
    const auto entries = assets.lexicon.observed_trigram_rows_at(at.index);
    if (!entries) return fail(kMissingTrigramRow);
    IME_TRY_ASSIGN(made, materialize_row(*entries, retained, scale_, token));
    row = std::move(made);
  }
  // Checked before the cache is touched, so a request that fails here leaves no entry behind.
  IME_TRY(check(token));
  trigram_rows_.emplace(key, row);
  saturating_add(stats_.row_cache_entries);
  saturating_add(stats_.cache_payload_bytes, kCacheEntryBytes);
  return row;
}

Result<std::shared_ptr<const Row>> Source::bigram(std::uint32_t context, const ImeQueryToken* token) {
  IME_TRY(check(token));
  if (const auto cached = bigram_rows_.find(context); cached != bigram_rows_.end()) {
    saturating_add(stats_.row_cache_hits);
    return cached->second;
  }
  saturating_add(stats_.row_cache_misses);
  saturating_add(stats_.bi_row_lookups);
  const engine::EngineAssets& assets = engine_->assets();
  std::shared_ptr<const Row> row;
  if (const format::Position at = assets.lexicon.bigram_idx(context); at.found) {
    saturating_add(stats_.retained_reads);
    const std::uint64_t retained = assets.indexes.bigram_sums.at(at.index);
    const auto entries = assets.lexicon.observed_bigram_rows_at(at.index);
    if (!entries) return fail(kMissingBigramRow);
    // The sentence start works with twice the scale. With a scale of 1000 and 600 retained, its
    // row keeps 1400 for backoff, where another context keeps 400.
    const std::uint64_t total = context == engine::kSentenceStartId ? 2 * scale_ : scale_;
    IME_TRY_ASSIGN(made, materialize_row(*entries, retained, total, token));
    row = std::move(made);
  }
  IME_TRY(check(token));
  bigram_rows_.emplace(context, row);
  saturating_add(stats_.row_cache_entries);
  saturating_add(stats_.cache_payload_bytes, kCacheEntryBytes);
  return row;
}

// Validates the whole list in one pass before building the row. Entries (3, 40) and (7, 20) with
// retained 60 and total 100 pass and leave 40 as the third argument of the row.
Result<std::shared_ptr<const Row>> Source::materialize_row(const format::RowList& entries,
                                                           std::uint64_t retained, std::uint64_t total,
                                                           const ImeQueryToken* token) {
  IME_TRY(check(token));
  // Measured against the scale and not the total, so the doubled total of a sentence start does
  // not loosen this limit.
  if (retained > scale_) return fail(kRetainedExceedsScale);
  const std::uint32_t words = vocabulary_size();
  std::uint64_t sum = 0;
  std::optional<std::uint32_t> previous;
  for (const format::Row entry : entries) {
    if (previous) IME_TRY(check(token));
    saturating_add(stats_.materialized_items);
    if (entry.word_id >= words) return fail(kNonVocabularyTarget);
    // Equal ids fail too, so a row that passes is strictly ascending and holds no word twice.
    if (previous && entry.word_id <= *previous) return fail(kUnorderedTarget);
    // Compares with the room left, because the unsigned addition itself would wrap silently.
    if (entry.value > std::numeric_limits<std::uint64_t>::max() - sum) return fail(kCoefficientSumOverflow);
    sum += entry.value;
    previous = entry.word_id;
  }
  // An empty list passes only with a retained sum of zero.
  if (sum != retained) return fail(kRetainedMismatch);
  // Keeps the unsigned subtraction below from wrapping to a huge value.
  if (total < retained) return fail(kNegativeBackoff);
  saturating_add(stats_.materialized_rows);
  saturating_add(stats_.cache_payload_bytes, kRowBytes);
  return std::make_shared<const Row>(entries, total, total - retained);
}

}  // namespace ime::zh_prediction::source
