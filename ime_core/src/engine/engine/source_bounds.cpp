/*
 * Builds a source of word probabilities keyed by the nearest previous word, with trigram contexts
 * gathered under their nearer word. A count lexicon is expanded through the engine's probability
 * contexts into a list of records. A probability lexicon is read row by row, and the backoff is
 * worked out here, with checks on key order and row sums. That path feeds the builder one context
 * at a time in increasing order, the sentence start last, and closes each with finish_row. Both
 * start from the unigram prior and stop at the first error.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "certified/proof_numeric/counter_json.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_recent/grouped_recent_source.h"
#include "certified/proof_search/check.h"
#include "certified/proof_source_bounds/recent_groups.h"
#include "engine/engine/engine.h"

namespace ime::engine {
namespace {

using proof_source_bounds::SourceBounds;

// Fills a vector indexed by word id, so later code can use an id directly as the position. One
// value that is not finite fails the whole prior.
Result<std::vector<double>> unigram_prior(const Engine& engine, const ImeQueryToken* token) {
  // Word ids stay below 2^31: the top bit marks user words.
  std::vector<double> prior(engine.assets().lexicon.word_count());
  for (std::uint32_t w = 0; w < prior.size(); ++w) {
    IME_TRY(proof_search::check(token));
    prior[w] = engine.zh_uni_prob(static_cast<std::int32_t>(w));
    if (!std::isfinite(prior[w])) return fail(proof_numeric::kNonfinite);
  }
  return prior;
}

// Count lexicons: every word a context's rows name, with the context's
// probability of it over its unigram value.
Status record_context(const Engine& engine, std::optional<std::uint32_t> far,
                      std::optional<std::uint32_t> near, std::uint32_t context, ZhRowCache& cache,
                      std::vector<proof_recent::RecentRecord>& records, const ImeQueryToken* token) {
  auto built = engine.zh_probability_context_controlled(far, near, cache, token);
  if (!built) return fail(proof_search::kCancelled);
  const zh_probability::ZhProbabilityContext& probabilities = *built;
  const auto visit = [&](const zh_probability::ZhProbabilityRow& row) -> Status {
    for (const auto& [word, term] : row.probabilities) {
      IME_TRY(proof_search::check(token));
      // The recorded value is the context's full probability for the word, not the row's own term,
      // which only serves to name the word.
      const double p = probabilities.probability(word, engine.zh_uni_prob(static_cast<std::int32_t>(word)));
      if (!std::isfinite(p)) return fail(proof_numeric::kNonfinite);
      records.push_back({context, word, p});
    }
    return {};
  };
  // The lower row is visited before the context's own row. A word named by both is recorded twice
  // under the same context.
  if (probabilities.lower) IME_TRY(visit(*probabilities.lower));
  return visit(probabilities.context_row);
}

Result<SourceBounds> count_source_bounds(const Engine& engine, std::chrono::steady_clock::time_point start,
                                         const ImeQueryToken* token) {
  const format::Lexicon& lexicon = engine.assets().lexicon;
  IME_TRY_ASSIGN(prior, unigram_prior(engine, token));
  std::vector<proof_recent::RecentRecord> records;
  ZhRowCache cache;
  for (std::uint32_t j = 0; j < lexicon.bi_ctx_count(); ++j) {
    const std::uint32_t c = lexicon.bi_ctx_id_at(j);
    IME_TRY(record_context(engine, std::nullopt, c, c, cache, records, token));
  }
  // The sentence start has neither a far nor a near word, so its records need an explicit key.
  IME_TRY(record_context(engine, std::nullopt, std::nullopt, kSentenceStartId, cache, records, token));
  for (std::uint32_t t = 0; t < lexicon.tri_ctx_count(); ++t) {
    const format::ContextPair pair = lexicon.tri_ctx_at(t);
    // Contexts that differ only in the farther word share a key: (5, 9) and (7, 9) both add their
    // records to 9.
    IME_TRY(record_context(engine, pair.first, pair.second, pair.second, cache, records, token));
  }
  // Counted here because the records are moved away in the next statement.
  const std::uint64_t produced = records.size();
  IME_TRY_ASSIGN(recent, proof_recent::RecentSource::create(std::move(prior), kSentenceStartId,
                                                            std::move(records), token));
  return SourceBounds{std::move(recent), elapsed_nanoseconds(start), lexicon.bi_ctx_count(),
                      lexicon.tri_ctx_count(), produced};
}

// The weight the bigram context gives the unigram prior: 1 - mass / S, and
// at the sentence start, whose row counts half, 0.5 + 0.5 (1 - mass / S).
struct BigramWeight {
  double weight;
  double share;  // of the row's own probabilities
};

BigramWeight bigram_weight(std::uint32_t context, std::uint64_t mass, double scale) {
  const double share = context == kSentenceStartId ? 0.5 : 1.0;
  const double lambda = 1.0 - static_cast<double>(mass) / scale;
  // With mass 600 of scale 1000, lambda is 0.4, which is the weight of an ordinary context. At the
  // sentence start it becomes 0.5 + 0.4 * 0.5 = 0.7, and the row's 0.6 is halved to 0.3, so the
  // two parts still add up to 1.
  return {share == 1.0 ? lambda : (1.0 - share) + lambda * share, share};
}

bool unit_range(double x) { return std::isfinite(x) && x >= 0.0 && x <= 1.0; }

// Reads one stored row whose values must add up to `mass`, handing each
// (word, q) on in increasing word order.
template <class Visit>
Status read_row(const format::RowList& row, std::uint64_t mass, std::uint32_t vocabulary,
                const char* keys_error, const char* sum_error, std::uint64_t& coefficients,
                const ImeQueryToken* token, Visit visit) {
  std::uint64_t sum = 0;
  std::optional<std::uint32_t> last;
  for (const format::Row& entry : row) {
    IME_TRY(proof_search::check(token));
    // Strictly increasing ids also rule out duplicates: a row with ids 3, 3 fails at its second
    // entry, before that value is added or handed on.
    if (entry.word_id >= vocabulary || (last && entry.word_id <= *last)) return fail(keys_error);
    last = entry.word_id;
    sum += entry.value;
    proof_numeric::saturating_add(coefficients);
    IME_TRY(visit(entry.word_id, static_cast<double>(entry.value)));
  }
  // This test can only come after the visits, so the entries of a row with a wrong sum have
  // already been handed on. The error must therefore end the build, as both callers make it do.
  if (sum != mass) return fail(sum_error);
  return {};
}

Result<double> finite(double x) { return proof_numeric::finite(x); }

}  // namespace

Result<SourceBounds> Engine::proof_source_bounds(const ImeQueryToken* token) const {
  const auto start = std::chrono::steady_clock::now();
  const format::Lexicon& lexicon = assets().lexicon;
  if (!lexicon.is_probability()) return count_source_bounds(*this, start, token);
  const std::uint32_t scale_bits = *lexicon.prob_scale();
  // Masses and row values are divided by the scale below, so zero has to stop here.
  if (scale_bits == 0) return fail("domain_error: source scale zero");
  const double scale = scale_bits;
  IME_TRY_ASSIGN(prior, unigram_prior(*this, token));
  const std::uint32_t vocabulary = lexicon.word_count();

  IME_TRY_ASSIGN(groups, proof_source_bounds::RecentGroups::create(lexicon, token));
  IME_TRY_ASSIGN(builder,
                 proof_recent::GroupedRecentSource::create(
                     std::move(prior), kSentenceStartId,
                     8 * groups.offsets_capacity() + 4 * groups.contexts_capacity(), groups.bytes(), token));
  const MainIndexes& indexes = assets().indexes;
  const std::uint32_t bigram_count = lexicon.bi_ctx_count();
  std::uint64_t coefficients = 0;
  // Cursor into the stored bigram contexts, which the loop meets in its own order: word ids
  // ascending, then the sentence start.
  std::uint32_t next_bigram = 0;

  // The loop takes one step more than there are words. With a vocabulary of 3 the contexts are 0,
  // 1, 2 and then kSentenceStartId.
  for (std::uint64_t k = 0; k <= vocabulary; ++k) {
    IME_TRY(proof_search::check(token));
    // Stops before a word id could exceed the sentence start's, which would break the increasing
    // order of contexts.
    if (k > kSentenceStartId) return fail("source recent index overflow");
    const std::uint32_t context = k == vocabulary ? kSentenceStartId : static_cast<std::uint32_t>(k);

    if (next_bigram < bigram_count && lexicon.bi_ctx_id_at(next_bigram) == context) {
      const std::uint64_t mass = indexes.bigram_sums.at(next_bigram);
      // A mass above the scale would turn the weight negative: 1100 of 1000 gives a lambda of
      // -0.1.
      if (mass > scale_bits) return fail("domain_error: source retained mass");
      const BigramWeight w = bigram_weight(context, mass, scale);
      if (!unit_range(w.weight)) return fail("domain_error: source lambda");
      const auto row = lexicon.observed_bigram_rows_at(next_bigram);
      if (!row) return fail("domain_error: missing complete bi row");
      IME_TRY(read_row(*row, mass, vocabulary, "domain_error: bi row keys",
                       "domain_error: incomplete bi retained sum", coefficients, token,
                       [&](std::uint32_t word, double q) -> Status {
                         // With prior 0.01, weight 0.4, share 1 and q 200 of scale 1000, the
                         // result is 0.004 + 0.2 = 0.204.
                         IME_TRY_ASSIGN(p, finite(builder.prior(word) * w.weight + (q / scale) * w.share));
                         return builder.record(word, p);
                       }));
      ++next_bigram;
    }

    const std::span<const std::uint64_t> offsets = groups.offsets();
    // The two offsets bound the trigram contexts grouped under this one, and equal offsets mean
    // there are none. The sentence start uses position `vocabulary`, so the array needs vocabulary
    // + 2 offsets.
    if (offsets[k] != offsets[k + 1]) {
      // The bigram row of this previous word, which the trigram rows back
      // off to.
      const format::Position bigram = lexicon.bigram_idx(context);
      // Stays empty when the previous word has no bigram row; the trigram rows then back off
      // straight to the unigram prior.
      std::optional<BigramWeight> lower;
      format::RowList lower_row;
      if (bigram.found) {
        lower = bigram_weight(context, indexes.bigram_sums.at(bigram.index), scale);
        const auto row = lexicon.observed_bigram_rows_at(bigram.index);
        if (!row) return fail("missing recent bigram row");
        lower_row = *row;
      }
      for (std::uint64_t i = offsets[k]; i < offsets[k + 1]; ++i) {
        IME_TRY(proof_search::check(token));
        const std::uint32_t trigram = groups.contexts()[i];
        const std::uint64_t mass = indexes.trigram_sums.at(trigram);
        if (mass > scale_bits) return fail("domain_error: tri retained mass");
        // Trigram rows are not halved at the sentence start; that share applies only to the bigram
        // level.
        const double lambda = 1.0 - static_cast<double>(mass) / scale;
        if (!unit_range(lambda)) return fail("domain_error: tri lambda");
        const auto row = lexicon.observed_trigram_rows_at(trigram);
        if (!row) return fail("domain_error: missing complete tri row");
        IME_TRY(read_row(
            *row, mass, vocabulary, "domain_error: tri row keys", "domain_error: incomplete tri retained sum",
            coefficients, token, [&](std::uint32_t word, double q) -> Status {
              double p = 0;
              if (!lower) {
                IME_TRY_ASSIGN(value, finite(builder.prior(word) * lambda + q / scale));
                p = value;
              } else {
                // A word of the trigram row can be absent from the bigram row. It then adds 0
                // there but keeps its weighted prior.
                const double q_bi = lower_row.find(word).value_or(0);
                IME_TRY_ASSIGN(b,
                               finite(builder.prior(word) * lower->weight + (q_bi / scale) * lower->share));
                // Continuing with b = 0.204, a lambda of 0.5 and q 300 of scale 1000 give 0.102 +
                // 0.3 = 0.402.
                IME_TRY_ASSIGN(value, finite(b * lambda + q / scale));
                p = value;
              }
              return builder.record(word, p);
            }));
      }
    }
    // Called for each context, even one without rows, and only after its bigram and trigram
    // records have been handed over.
    IME_TRY(builder.finish_row(context, token));
  }
  // A stored context that is out of order or outside the ids walked above is not matched, which
  // leaves the cursor short of the count.
  if (next_bigram != bigram_count) return fail("domain_error: source bigram context order");

  IME_TRY_ASSIGN(recent, std::move(builder).finish(token));
  SourceBounds bounds{std::move(recent), elapsed_nanoseconds(start), bigram_count, lexicon.tri_ctx_count(),
                      coefficients};
  return bounds;
}

}  // namespace ime::engine
