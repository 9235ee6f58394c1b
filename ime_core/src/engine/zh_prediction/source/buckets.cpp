// The whole mass of a context's continuations of a prefix by next character.

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string_view>

#include "base/saturating_add.h"
#include "certified/zh_prediction/check.h"
#include "certified/zh_prediction/numeric/exact_stats.h"
#include "engine/zh_prediction/source/source.h"

namespace ime::zh_prediction::source {

namespace {

// What the statistics charge for one bucket handed out.
constexpr std::uint64_t kBucketBytes = 40;

}  // namespace

// Takes the interval factors with no requested character, so the projection covers every next
// character. factors_numeric leaves the share of the plain word frequencies out of that
// projection, as a weight; add_unigram spreads it over the filtered prefix afterwards.
Result<std::map<char32_t, scaled::Interval>> Source::buckets(std::uint64_t evidence, const Context& context,
                                                             std::string_view prefix,
                                                             std::optional<std::string_view> filter,
                                                             const ImeQueryToken* token) {
  saturating_add(stats_.bucket_calls);
  numeric::ExactStats unbudgeted;
  numeric::Arithmetic arithmetic(unbudgeted, token);
  IME_TRY_ASSIGN(factors, factors_numeric<scaled::Interval>(evidence, context, prefix, filter, std::nullopt,
                                                            arithmetic));
  // The weight is a product of backoffs and the static weight. If one of them is exactly zero,
  // word frequencies add nothing and the pass over the prefix can be skipped.
  if (!scaled::Interval::is_zero(factors.unigram_weight)) {
    IME_TRY(add_unigram(factors.projection, *factors.prefix, factors.unigram_weight, false, arithmetic));
  }
  IME_TRY(check(token));

  const auto& entries = factors.projection.entries();
  saturating_add(stats_.bucket_results);
  saturating_add(stats_.bucket_result_items, entries.size());
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  // The division tests for overflow before multiplying; a product too large for 64 bits is booked
  // as the maximum instead of wrapping.
  saturating_add(stats_.bucket_result_payload_bytes,
                 entries.size() > kMost / kBucketBytes ? kMost : kBucketBytes * entries.size());
  std::map<char32_t, scaled::Interval> buckets;
  // The hint makes insertion cheap when entries arrive in ascending character order; the map comes
  // out right without that order too.
  for (const auto& entry : entries) buckets.emplace_hint(buckets.end(), entry.character, entry.mass);
  return buckets;
}

}  // namespace ime::zh_prediction::source
