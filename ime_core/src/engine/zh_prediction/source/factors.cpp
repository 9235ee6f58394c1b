// The mass of a context's words that strictly extend a prefix: summed with a
// bound per next character, or split by next character in either number
// system.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/saturating_add.h"
#include "certified/zh_prediction/check.h"
#include "certified/zh_prediction/numeric/exact_stats.h"
#include "certified/zh_prediction/numeric/scalar.h"
#include "engine/zh_prediction/source/source.h"
#include "text/utf8.h"

namespace ime::zh_prediction::source {

namespace {

constexpr const char* kProjectedSumOverflow = "projected coefficient sum overflow";

using Group = PrefixIndex::Group;
using numeric::Scalar;
using scaled::Interval;

// Copies both views, so the key does not depend on the caller's buffers. An absent filter stays
// distinct from a present but empty one.
PrefixFilter key_of(std::string_view prefix, std::optional<std::string_view> filter) {
  return {std::string(prefix), filter ? std::optional<std::string>(*filter) : std::nullopt};
}

// Tests before adding, because an unsigned sum would wrap silently. With the sum 2 below the
// maximum, a mass of 2 still fits and a mass of 3 fails, leaving the sum as it was.
Status add_to_sum(std::uint64_t& sum, std::uint64_t mass) {
  if (sum > std::numeric_limits<std::uint64_t>::max() - mass) return fail(kProjectedSumOverflow);
  sum += mass;
  return {};
}

// Replaces the value once the product has succeeded; on failure the old value stays.
template <class N>
Status multiply(N& value, const N& factor, numeric::Arithmetic& arithmetic) {
  IME_TRY_ASSIGN(product, Scalar<N>::times(factor, value, arithmetic));
  value = std::move(product);
  return {};
}

template <class N>
Status accumulate(N& value, const N& addend, numeric::Arithmetic& arithmetic) {
  IME_TRY_ASSIGN(sum, Scalar<N>::plus(value, addend, arithmetic));
  value = std::move(sum);
  return {};
}

}  // namespace

// Walks all words of the evidence row and passes on those that strictly extend the prefix, with
// the character right after it. Several words can share that character, so the visitor must add up
// rather than overwrite. A failing visit ends the walk.
Status Source::visit_evidence_words(const evidence::EvidenceRow& row, std::string_view prefix,
                                    std::optional<std::string_view> filter, const ImeQueryToken* token,
                                    const std::function<Status(char32_t, const mpz_class&)>& visit) {
  for (const auto& [word, numerator] : row.extra()) {
    IME_TRY(check(token));
    IME_TRY_ASSIGN(text, surface(word));
    // A word equal to the prefix has no next character and is left out: for the prefix "ab", "ab"
    // is skipped and "abc" is visited with c.
    if (text.size() <= prefix.size() || !text.starts_with(prefix)) continue;
    std::size_t offset = prefix.size();
    const char32_t character = utf8::next(text, offset);
    if (filter) {
      // The global block lists are asked about the whole word, while the filter check below sees
      // just the part after the prefix.
      if (global_blocked(text)) continue;
      IME_TRY_ASSIGN(legal, legal_surface_controlled(text.substr(prefix.size()), *filter, token));
      if (!legal) continue;
    }
    IME_TRY(visit(character, numerator));
  }
  return {};
}

// Gives the total mass and the largest single group of one row within the prefix, without the
// rejected words. It takes one of three ways: a direct pass when no projection is cached, a
// filtered projection when words are rejected, or the cached groups as they stand.
Result<Source::RowSums> Source::row_sums(const Row& row, const PrefixFilter& key,
                                         const FilteredPrefix& prefix, const ImeQueryToken* token) {
  RowSums sums;
  const auto add = [&sums](const Group& group) -> Status {
    IME_TRY(add_to_sum(sums.sum, group.mass));
    sums.largest = std::max(sums.largest, group.mass);
    return {};
  };

  // The lookup uses the prefix alone, without the filter, so a cached projection can still contain
  // rejected words and is used directly only when there are none.
  const ProjectedRow cached = row.cached_projection(key.prefix);
  if (!cached) {
    // One pass over the range, caching nothing: a bound asked once per
    // prefix should not fill the row's cache.
    std::uint64_t groups = 0;
    IME_TRY(group_range(row, key.prefix.size(), *prefix.index, prefix.rejected, token,
                        [&](const Group& group) -> Status {
                          ++groups;
                          return add(group);
                        }));
    saturating_add(stats_.sparse_groups, groups);
    return sums;
  }
  saturating_add(stats_.projection_cache_hits);
  if (!prefix.rejected.empty()) {
    // The projection takes the rejected words out of a copy.
    IME_TRY_ASSIGN(projected, project_row(row, key, prefix, token));
    for (const Group& group : *projected) {
      IME_TRY(check(token));
      IME_TRY(add(group));
    }
    return sums;
  }
  for (const Group& group : *cached) {
    IME_TRY(check(token));
    IME_TRY(add(group));
  }
  saturating_add(stats_.sparse_groups, cached->size());
  return sums;
}

Result<FactorSummary> Source::factor_summary(std::uint64_t evidence, const Context& context,
                                             std::string_view prefix, std::optional<std::string_view> filter,
                                             const ImeQueryToken* token) {
  IME_TRY(check(token));
  IME_TRY(check_context(context));
  const PrefixFilter key = key_of(prefix, filter);
  IME_TRY_ASSIGN(filtered, unigram_prefix(key, token));
  const PrefixIndex& range = *filtered->index;

  FactorSummary summary;
  summary.unigram_weight = Interval::one();
  // With an empty range no lexicon word lies under the prefix, so the rows are not loaded.
  // Evidence words may still extend the prefix and are added further down.
  if (range.lo < range.hi) {
    IME_TRY_ASSIGN(context_rows, rows(context, token));
    for (const std::shared_ptr<const Row>& row : {context_rows.bigram, context_rows.trigram}) {
      if (!row) continue;
      IME_TRY(check(token));
      IME_TRY_ASSIGN(backoff, Interval::ratio_u64(row->backoff(), row->total()));
      // What has been gathered so far belongs to the lower orders, so all three values are backed
      // off before this row's shares are added. The other order would discount the row's own
      // shares as well.
      summary.unigram_weight = Interval::mul(backoff, summary.unigram_weight);
      summary.mass = Interval::mul(backoff, summary.mass);
      summary.max_mass = Interval::mul(backoff, summary.max_mass);
      IME_TRY(check(token));
      IME_TRY_ASSIGN(sums, row_sums(*row, key, *filtered, token));
      IME_TRY_ASSIGN(sum_share, Interval::ratio_u64(sums.sum, row->total()));
      IME_TRY_ASSIGN(largest_share, Interval::ratio_u64(sums.largest, row->total()));
      summary.mass = Interval::add(summary.mass, sum_share);
      summary.max_mass = Interval::add(summary.max_mass, largest_share);
    }
  }

  IME_TRY_ASSIGN(evidence_row, catalog_.row(evidence));
  if (!evidence_row->is_neutral()) {
    // The interval steps need only the token; the integers of the evidence
    // are enclosed without an exact bit budget.
    numeric::ExactStats unbudgeted;
    numeric::Arithmetic arithmetic(unbudgeted, token);
    IME_TRY_ASSIGN(static_weight, evidence_row->static_weight<Interval>(arithmetic));
    // The static weight applies to the lexicon part, so it must be multiplied in before the
    // evidence words add their own weights.
    summary.unigram_weight = Interval::mul(summary.unigram_weight, static_weight);
    summary.mass = Interval::mul(summary.mass, static_weight);
    summary.max_mass = Interval::mul(summary.max_mass, static_weight);
    // Every evidence word counts towards the bound of one character: a
    // cheap upper bound without a per-character list.
    IME_TRY(visit_evidence_words(
        *evidence_row, prefix, filter, token, [&](char32_t, const mpz_class& numerator) -> Status {
          IME_TRY_ASSIGN(weight,
                         Scalar<Interval>::integer_ratio(numerator, evidence_row->denominator(), arithmetic));
          summary.mass = Interval::add(summary.mass, weight);
          summary.max_mass = Interval::add(summary.max_mass, weight);
          return {};
        }));
  }

  // These two stay plain counts, not yet multiplied by unigram_weight; the caller has to combine
  // them. The total comes from the filtered prefix, the largest group from the index under it.
  summary.unigram_mass = filtered->remaining;
  summary.unigram_max = range.max_group_mass;
  return summary;
}

// Follows the same recursion as factor_summary but keeps a mass per next character in the
// projection. A requested character narrows the projection alone: the mass still covers all
// characters. The unigram part is returned as a weight together with the filtered prefix, so that
// a caller such as buckets can add it later or skip it.
template <class N>
Result<NumericFactors<N>> Source::factors_numeric(std::uint64_t evidence, const Context& context,
                                                  std::string_view prefix,
                                                  std::optional<std::string_view> filter,
                                                  std::optional<char32_t> requested,
                                                  numeric::Arithmetic& arithmetic) {
  const ImeQueryToken* token = arithmetic.token();
  IME_TRY(arithmetic.check());
  saturating_add(stats_.factor_calls);
  IME_TRY(check_context(context));
  const PrefixFilter key = key_of(prefix, filter);
  IME_TRY_ASSIGN(filtered, unigram_prefix(key, token));
  const PrefixIndex& range = *filtered->index;

  // The shared pointer is copied, not moved, because range still refers to the index behind it and
  // project_row needs it below.
  NumericFactors<N> factors{numeric::Projection<N>(requested), filtered, Scalar<N>::one(), Scalar<N>::zero()};
  if (range.lo < range.hi) {
    IME_TRY_ASSIGN(context_rows, rows(context, token));
    for (const std::shared_ptr<const Row>& row : {context_rows.bigram, context_rows.trigram}) {
      if (!row) continue;
      IME_TRY(arithmetic.check());
      IME_TRY_ASSIGN(backoff, Scalar<N>::ratio(row->backoff(), row->total(), arithmetic));
      // Weight, mass and projection have to be scaled together and before this row is added, or
      // the projection would no longer agree with the mass.
      IME_TRY(multiply(factors.unigram_weight, backoff, arithmetic));
      IME_TRY(multiply(factors.mass, backoff, arithmetic));
      IME_TRY(factors.projection.scale(backoff, arithmetic));

      IME_TRY_ASSIGN(projected, project_row(*row, key, *filtered, token));
      std::uint64_t sum = 0;
      std::vector<typename numeric::Projection<N>::Entry> shares;
      for (const Group& group : *projected) {
        IME_TRY(arithmetic.check());
        // The sum is taken before the test for the requested character. With groups a 3 and b 5, a
        // total of 10 and b requested, the projection gains 0.5 for b while the mass gains 0.8.
        IME_TRY(add_to_sum(sum, group.mass));
        if (requested && group.character != *requested) continue;
        IME_TRY_ASSIGN(share, Scalar<N>::ratio(group.mass, row->total(), arithmetic));
        shares.push_back({group.character, std::move(share)});
      }
      // The loop keeps the order of the projected groups, which add_sorted depends on; anything
      // that reorders the shares must sort them again by character.
      IME_TRY(factors.projection.add_sorted(std::move(shares), arithmetic));
      // One ratio of the integer sum replaces adding up the shares, which also saves a rounding
      // per group when N is an interval.
      IME_TRY_ASSIGN(sum_share, Scalar<N>::ratio(sum, row->total(), arithmetic));
      IME_TRY(accumulate(factors.mass, sum_share, arithmetic));
    }
  }

  IME_TRY_ASSIGN(evidence_row, catalog_.row(evidence));
  if (!evidence_row->is_neutral()) {
    IME_TRY_ASSIGN(static_weight, evidence_row->template static_weight<N>(arithmetic));
    IME_TRY(multiply(factors.unigram_weight, static_weight, arithmetic));
    IME_TRY(multiply(factors.mass, static_weight, arithmetic));
    IME_TRY(factors.projection.scale(static_weight, arithmetic));
    IME_TRY(visit_evidence_words(
        *evidence_row, prefix, filter, token, [&](char32_t character, const mpz_class& numerator) -> Status {
          IME_TRY_ASSIGN(weight,
                         Scalar<N>::integer_ratio(numerator, evidence_row->denominator(), arithmetic));
          // The mass must take the weight first, since the next line moves it into the projection.
          IME_TRY(accumulate(factors.mass, weight, arithmetic));
          return factors.projection.add(character, std::move(weight), arithmetic);
        }));
  }

  // A zero backoff or static weight can leave entries with no mass. They are dropped before the
  // items are counted and before callers walk the projection.
  IME_TRY(factors.projection.remove_zeros(arithmetic));
  IME_TRY(arithmetic.check());
  saturating_add(stats_.factor_sparse_items, factors.projection.held_count());
  return factors;
}

// The template body lives in this source file while buckets and KernelAdapter call it from others,
// so both number systems are instantiated here; without this those calls would not link.
template Result<NumericFactors<scaled::Interval>> Source::factors_numeric<scaled::Interval>(
    std::uint64_t, const Context&, std::string_view, std::optional<std::string_view>, std::optional<char32_t>,
    numeric::Arithmetic&);
template Result<NumericFactors<numeric::Rational>> Source::factors_numeric<numeric::Rational>(
    std::uint64_t, const Context&, std::string_view, std::optional<std::string_view>, std::optional<char32_t>,
    numeric::Arithmetic&);

}  // namespace ime::zh_prediction::source
