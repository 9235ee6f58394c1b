// The Chinese probability contexts of an engine and the unigram values that
// every language backs off to.

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/total_order.h"
#include "engine/engine/engine.h"

namespace ime::engine {
namespace {

using zh_probability::RowMode;
using zh_probability::RowSource;
using zh_probability::ZhProbabilityContext;
using zh_probability::ZhProbabilityContextView;
using zh_probability::ZhProbabilityRow;
using zh_probability::ZhProbabilityRowView;

// The sentence-start row counts half: it stands in for a previous word that
// is not there.
constexpr double kSentenceStartFactor = 0.5;

// Selects the table, context sums, statistics and discount that build_row reads together; mixing
// levels would pair a row with another table's total.
enum class Level { kBigram, kTrigram };

// The back-off weight of a row entered with factor f; exactly f = 1 leaves
// lambda untouched rather than rounding it through f × lambda + (1 − f).
double factored_weight(double lambda, double factor) {
  // With lambda 0.2 and factor 0.5 the weight is 0.5 × 0.2 + 0.5 = 0.6: the row's own share falls
  // from 0.8 to 0.4, and the back-off takes the rest.
  return factor == 1.0 ? lambda : factor * lambda + (1.0 - factor);
}

// The row of context `index` of one level, read in place.
Result<ZhProbabilityRowView, QueryCancelled> build_row(const EngineAssets& assets, Level level,
                                                       std::uint32_t index, double factor,
                                                       const ImeQueryToken* token) {
  const format::Lexicon& lexicon = assets.lexicon;
  const bool bigram = level == Level::kBigram;
  const format::RowTable table = bigram ? lexicon.bigram_table() : lexicon.trigram_table();
  const std::uint64_t context_total =
      bigram ? assets.indexes.bigram_sums.at(index) : assets.indexes.trigram_sums.at(index);
  ZhProbabilityRowView row;
  row.scale = factor;
  // A lexicon with a probability scale is finished inside this branch; the discounting and plain
  // counts below are for lexicons without one.
  if (const auto scale = lexicon.prob_scale()) {
    row.pairs = lexicon.observed_rows_at(table, index).value_or(std::span<const format::Row>{});
    row.source = RowSource::kSortedCounts;
    row.total = *scale;
    row.mode = RowMode::kInterpolate;
    // Not clamped: a row stores at most its scale.
    const double lambda = 1.0 - static_cast<double>(context_total) / static_cast<double>(*scale);
    // With a scale of 1000 and a context total of 800, lambda is 0.2, the share the row leaves to
    // the back-off.
    row.weight = factored_weight(lambda, factor);
    if (cancelled(token)) return QueryCancelled{};
    return row;
  }

  row.pairs = lexicon.rows_at(table, index);
  // At least 1, so that an empty context cannot make the denominator zero.
  const double total = static_cast<double>(std::max<std::uint64_t>(context_total, 1));
  const std::uint32_t r = (bigram ? lexicon.bi_ctx_stats(index) : lexicon.tri_ctx_stats(index)).total;
  // A context whose statistics total is zero is read as plain counts even when the lexicon has
  // Kneser-Ney data.
  if (lexicon.has_kneser_ney() && r != 0) {
    const double discount = bigram ? lexicon.bi_discount() : lexicon.tri_discount();
    bool below_discount = false;
    double kept = 0.0;
    for (const format::Row& pair : row.pairs) {
      if (cancelled(token)) return QueryCancelled{};
      const double count = static_cast<double>(pair.value);
      // One count under the discount rules out the closed form below, which would subtract more
      // from that pair than it holds.
      below_discount = below_discount || count < discount;
      kept += std::max(count - discount, 0.0);
    }
    // When every count covers the discount, the kept mass is the total less one discount per pair.
    // Counts 3 and 2 with discount 0.75 keep 5 − 1.5 = 3.5, the same as 2.25 + 1.25. Otherwise the
    // clamped sum from the loop stands.
    if (!below_discount) kept = std::max(total - static_cast<double>(row.pairs.size()) * discount, 0.0);
    row.source = RowSource::kDiscountedCounts;
    row.discount = discount;
    // The larger of the two totals divides. With 3.5 kept, a total of 5 and r = 7, the denominator
    // is 7 and lambda is 1 − 3.5 / 7 = 0.5.
    row.denominator = std::max(total, static_cast<double>(r));
    row.mode = RowMode::kInterpolate;
    const double lambda = std::min(std::max(1.0 - kept / row.denominator, 0.0), 1.0);
    row.weight = factored_weight(lambda, factor);
  } else {
    row.source = RowSource::kCounts;
    row.denominator = total;
    // Plain counts have no back-off mass of their own. Only a bigram row with a reduced factor is
    // interpolated, giving up 1 − factor; a row at full factor replaces the lower level.
    if (bigram && factor < 1.0) {
      row.mode = RowMode::kInterpolate;
      row.weight = 1.0 - factor;
    } else {
      row.mode = RowMode::kReplace;
    }
  }
  if (cancelled(token)) return QueryCancelled{};
  return row;
}

Result<std::shared_ptr<const ZhProbabilityRowView>, QueryCancelled> bigram_view(const EngineAssets& assets,
                                                                                std::uint32_t word,
                                                                                double factor,
                                                                                const ImeQueryToken* token) {
  const format::Position at = assets.lexicon.bigram_idx(word);
  // A word without a row is a success holding a null pointer, distinct from a cancelled build.
  // Callers must test the pointer before using the row.
  if (!at.found) return std::shared_ptr<const ZhProbabilityRowView>();
  IME_TRY_ASSIGN(row, build_row(assets, Level::kBigram, at.index, factor, token));
  return std::make_shared<const ZhProbabilityRowView>(std::move(row));
}

Result<std::shared_ptr<const ZhProbabilityRow>, QueryCancelled> owned_bigram(const EngineAssets& assets,
                                                                             std::uint32_t word,
                                                                             double factor,
                                                                             const ImeQueryToken* token) {
  // Starts from the in-place row, so the owned form gets its mode, weight and denominator from the
  // same rules as the view.
  IME_TRY_ASSIGN(view, bigram_view(assets, word, factor, token));
  if (!view) return std::shared_ptr<const ZhProbabilityRow>();
  IME_TRY_ASSIGN(row, view->materialize_controlled(token));
  return std::make_shared<const ZhProbabilityRow>(std::move(row));
}

// What both forms of a context decide before their rows are filled.
struct ContextPlan {
  bool sentence_start = false;  // the sentence-start row stands in for the previous word
  std::optional<std::uint32_t> trigram;
};

ContextPlan plan_context(const format::Lexicon& lexicon, std::optional<std::uint32_t> far,
                         std::optional<std::uint32_t> near) {
  ContextPlan plan;
  // An explicit sentence-start id counts as such only in a probability lexicon; in a count lexicon
  // it is looked up like an ordinary word, at full factor. When this is false, `near` is known to
  // hold a value.
  plan.sentence_start = !near || (lexicon.is_probability() && *near == kSentenceStartId);
  // Decided apart from the sentence start, so a context can have both the sentence-start row and a
  // trigram row.
  if (far && near) {
    const format::Position at = lexicon.trigram_idx(*far, *near);
    if (at.found) plan.trigram = at.index;
  }
  return plan;
}

// The cached row of `near`, built on a miss; a cancelled build caches
// nothing.
template <class Row, class Build>
Result<std::shared_ptr<const Row>, QueryCancelled> cached_row(
    std::unordered_map<std::uint32_t, std::shared_ptr<const Row>>& cache, std::uint32_t near, Build build) {
  // A hit may be a null row, which records that the word has none and saves a second search. The
  // key is the word alone, so one cache must serve only rows built with the same factor and from
  // the same lexicon.
  if (const auto hit = cache.find(near); hit != cache.end()) return hit->second;
  IME_TRY_ASSIGN(row, build());
  cache.emplace(near, row);
  return row;
}

}  // namespace

Result<ZhProbabilityContextView, QueryCancelled> Engine::zh_probability_context_view_controlled(
    std::optional<std::uint32_t> far, std::optional<std::uint32_t> near, ZhRowViewCache& cache,
    const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  const EngineAssets& assets = *assets_;
  const ContextPlan plan = plan_context(assets.lexicon, far, near);
  ZhProbabilityContextView context;
  if (plan.sentence_start) {
    // Cheap to read in place, so never cached.
    IME_TRY_ASSIGN(row, bigram_view(assets, kSentenceStartId, kSentenceStartFactor, token));
    context.lower = std::move(row);
  } else {
    // Dereferencing `near` is allowed here because the plan marks a missing previous word as a
    // sentence start. Rows in this cache have factor 1.
    IME_TRY_ASSIGN(row, cached_row(cache, *near, [&] { return bigram_view(assets, *near, 1.0, token); }));
    context.lower = std::move(row);
  }
  if (plan.trigram) {
    // Trigram rows are built anew on each call; only the lower row goes through the cache.
    IME_TRY_ASSIGN(row, build_row(assets, Level::kTrigram, *plan.trigram, 1.0, token));
    context.context_row = row;
  }
  if (cancelled(token)) return QueryCancelled{};
  // Set only when the sentence-start row itself is missing. After a real word without a row,
  // `lower` is null but `skip` stays false.
  context.skip = plan.sentence_start && !context.lower;
  context.direct = assets.lexicon.is_probability();
  return context;
}

Result<ZhProbabilityContext, QueryCancelled> Engine::zh_probability_context_controlled(
    std::optional<std::uint32_t> far, std::optional<std::uint32_t> near, ZhRowCache& cache,
    const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  const EngineAssets& assets = *assets_;
  const ContextPlan plan = plan_context(assets.lexicon, far, near);
  ZhProbabilityContext context;
  if (plan.sentence_start) {
    // Kept with the assets instead of in the caller's cache, so later calls on the same assets
    // share it. A null `start` means not stored yet, while a stored entry with a null `row` means
    // the lexicon has no such row.
    std::shared_ptr<const ZhSentenceStartRow> start = assets.zh_sentence_start.get();
    if (!start) {
      IME_TRY_ASSIGN(row, owned_bigram(assets, kSentenceStartId, kSentenceStartFactor, token));
      // Checked before the row is published, so a query cancelled by now stores nothing.
      if (cancelled(token)) return QueryCancelled{};
      // Of two threads racing here the first stored row wins.
      start = assets.zh_sentence_start.store(std::make_shared<const ZhSentenceStartRow>(std::move(row)));
    }
    context.lower = start->row;
  } else {
    IME_TRY_ASSIGN(row, cached_row(cache, *near, [&] { return owned_bigram(assets, *near, 1.0, token); }));
    context.lower = std::move(row);
  }
  if (plan.trigram) {
    IME_TRY_ASSIGN(view, build_row(assets, Level::kTrigram, *plan.trigram, 1.0, token));
    // Materializing can be cancelled too; the context is then dropped and no trigram row reaches
    // the caller.
    IME_TRY_ASSIGN(row, view.materialize_controlled(token));
    context.context_row = std::move(row);
  }
  if (cancelled(token)) return QueryCancelled{};
  context.skip = plan.sentence_start && !context.lower;
  context.direct = assets.lexicon.is_probability();
  return context;
}

double Engine::zh_uni_prob(std::int32_t word) const {
  // Negative ids stand for no word and get probability 0; the test must precede the unsigned cast,
  // which would turn −1 into a huge id.
  if (word < 0) return 0.0;
  const format::Lexicon& lexicon = assets_->lexicon;
  return static_cast<double>(lexicon.unigram(static_cast<std::uint32_t>(word))) /
         static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));
}

double Engine::p_uni_gated(std::uint32_t word, bool after_numeric) const {
  const format::Lexicon& lexicon = assets_->lexicon;
  std::uint32_t count = lexicon.unigram(word);
  const auto& raw = assets_->suffixes.suffix_raw;
  // After a number, a word's suffix count replaces its unigram count where there is one. Other
  // words keep theirs, and the divisor stays the unigram total.
  if (after_numeric && !raw.empty()) {
    if (const auto it = raw.find(word); it != raw.end()) count = it->second;
  }
  const double p = static_cast<double>(count) / static_cast<double>(lexicon.uni_total());
  if (!lexicon.has_kneser_ney()) return p;
  const double continuation = lexicon.cont_total() == 0 ? 0.0
                                                        : static_cast<double>(lexicon.cont_uni(word)) /
                                                              static_cast<double>(lexicon.cont_total());
  // The continuation share wins unless it falls below a tenth of the plain probability. With p =
  // 0.02 the floor is 0.002: a continuation of 0.001 yields 0.002, one of 0.01 yields 0.01.
  const double tenth = 0.1 * p;
  if (std::isnan(continuation)) return tenth;
  return std::max(tenth, continuation);
}

double Engine::p_uni_str(std::string_view word, bool after_numeric) const {
  const std::optional<std::uint32_t> id = assets_->lexicon.word_id(word);
  // Text that is not a lexicon word scores 0 instead of failing.
  return id ? p_uni_gated(*id, after_numeric) : 0.0;
}

double Engine::zh_probability_mass(const std::unordered_map<std::string, double>& scores) {
  std::vector<double> values;
  values.reserve(scores.size());
  // The map's iteration order is unspecified and a floating-point sum depends on order, so the
  // scores are gathered first and not added up in this loop.
  for (const auto& [word, score] : scores) values.push_back(score);
  return ascending_sum(std::move(values));
}

}  // namespace ime::engine
