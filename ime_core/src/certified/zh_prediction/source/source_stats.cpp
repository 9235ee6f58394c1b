/*
 * Keeps one table that pairs each counter's name with a pointer to its field, and drives both the
 * named snapshot and the query reset from it. The table's order matters to the reset, which skips
 * a leading run of entries, but not to the snapshot, whose map sorts by name. A compile-time size
 * check ties the table to the struct.
 */
#include "certified/zh_prediction/source/source_stats.h"

#include <array>
#include <cstddef>

namespace ime::zh_prediction::source {

namespace {

// The member pointer lets one loop read or zero the field in whichever SourceStats object it is
// applied to.
struct Counter {
  const char* name;
  std::uint64_t SourceStats::*field;
};

// Text and member pointer come from the same argument, so a name cannot drift from its field:
// q_calls gives "q_calls" and &SourceStats::q_calls.
#define IME_SOURCE_COUNTER(name) \
  Counter { #name, &SourceStats::name }

// In the order of the fields: the first kInitCounters survive a reset.
constexpr std::array kCounters = {
    IME_SOURCE_COUNTER(init_words),
    IME_SOURCE_COUNTER(init_unigram_items),
    IME_SOURCE_COUNTER(init_elapsed_ns),
    IME_SOURCE_COUNTER(index_bytes),
    IME_SOURCE_COUNTER(word_visits),
    IME_SOURCE_COUNTER(unigram_items),
    IME_SOURCE_COUNTER(word_id_calls),
    IME_SOURCE_COUNTER(range_calls),
    IME_SOURCE_COUNTER(range_comparisons),
    IME_SOURCE_COUNTER(range_groups),
    IME_SOURCE_COUNTER(prefix_cache_hits),
    IME_SOURCE_COUNTER(prefix_cache_misses),
    IME_SOURCE_COUNTER(prefix_cache_entries),
    IME_SOURCE_COUNTER(uni_cache_hits),
    IME_SOURCE_COUNTER(uni_cache_misses),
    IME_SOURCE_COUNTER(uni_cache_entries),
    IME_SOURCE_COUNTER(global_filter_hits),
    IME_SOURCE_COUNTER(global_filter_misses),
    IME_SOURCE_COUNTER(global_filter_entries),
    IME_SOURCE_COUNTER(global_filter_reuses),
    IME_SOURCE_COUNTER(conditional_added_ids),
    IME_SOURCE_COUNTER(filter_cloned_ids),
    IME_SOURCE_COUNTER(filter_cloned_characters),
    IME_SOURCE_COUNTER(q_calls),
    IME_SOURCE_COUNTER(q_cache_hits),
    IME_SOURCE_COUNTER(q_cache_misses),
    IME_SOURCE_COUNTER(q_cache_entries),
    IME_SOURCE_COUNTER(bucket_calls),
    IME_SOURCE_COUNTER(bucket_results),
    IME_SOURCE_COUNTER(bucket_result_items),
    IME_SOURCE_COUNTER(bucket_result_payload_bytes),
    IME_SOURCE_COUNTER(filter_frequency_items),
    IME_SOURCE_COUNTER(factor_calls),
    IME_SOURCE_COUNTER(factor_sparse_items),
    IME_SOURCE_COUNTER(bi_row_lookups),
    IME_SOURCE_COUNTER(tri_row_lookups),
    IME_SOURCE_COUNTER(row_cache_hits),
    IME_SOURCE_COUNTER(row_cache_misses),
    IME_SOURCE_COUNTER(row_cache_entries),
    IME_SOURCE_COUNTER(materialized_rows),
    IME_SOURCE_COUNTER(materialized_items),
    IME_SOURCE_COUNTER(retained_reads),
    IME_SOURCE_COUNTER(sparse_items),
    IME_SOURCE_COUNTER(sparse_groups),
    IME_SOURCE_COUNTER(projection_cache_hits),
    IME_SOURCE_COUNTER(projection_cache_misses),
    IME_SOURCE_COUNTER(projection_cache_entries),
    IME_SOURCE_COUNTER(projection_removed_items),
    IME_SOURCE_COUNTER(filter_history_visits),
    IME_SOURCE_COUNTER(filter_target_visits),
    IME_SOURCE_COUNTER(filtered_word_ids),
    IME_SOURCE_COUNTER(legal_surface_calls),
    IME_SOURCE_COUNTER(reference_calls),
    IME_SOURCE_COUNTER(cache_payload_bytes),
};

#undef IME_SOURCE_COUNTER

// Covers table indexes 0 to 3, init_words to index_bytes. An entry placed before or among them
// moves this boundary, so the number must change with it.
constexpr std::size_t kInitCounters = 4;

// Works because the struct holds nothing but 64-bit counters: 54 entries of 8 bytes make 432. Only
// sizes are compared, so each field must still be listed exactly once.
static_assert(kCounters.size() * sizeof(std::uint64_t) == sizeof(SourceStats),
              "every counter of the source has a name");

}  // namespace

std::map<std::string, std::uint64_t> SourceStats::snapshot() const {
  std::map<std::string, std::uint64_t> named;
  // Values are copied, so later counting does not alter a snapshot already taken.
  for (const Counter& counter : kCounters) named.emplace(counter.name, this->*counter.field);
  return named;
}

void SourceStats::reset_query_counters() {
  // The first counter zeroed is word_visits, at index 4.
  for (std::size_t i = kInitCounters; i < kCounters.size(); ++i) this->*kCounters[i].field = 0;
}

}  // namespace ime::zh_prediction::source
