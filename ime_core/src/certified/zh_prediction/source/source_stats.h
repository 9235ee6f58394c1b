#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace ime::zh_prediction::source {

// The counters of one prediction source. Every addition saturates at the
// unsigned 64-bit maximum. The first four describe the source's making and
// survive a query reset; the others count the work of the current query.
struct SourceStats {
  std::uint64_t init_words = 0;          // V when this source built the static index, else 0
  std::uint64_t init_unigram_items = 0;  // the same
  std::uint64_t init_elapsed_ns = 0;     // the index's build time when this source built it, else 0
  std::uint64_t index_bytes = 0;         // the static index's memory
  std::uint64_t word_visits = 0;
  std::uint64_t unigram_items = 0;
  std::uint64_t word_id_calls = 0;
  std::uint64_t range_calls = 0;
  std::uint64_t range_comparisons = 0;
  std::uint64_t range_groups = 0;
  std::uint64_t prefix_cache_hits = 0;
  std::uint64_t prefix_cache_misses = 0;
  std::uint64_t prefix_cache_entries = 0;
  std::uint64_t uni_cache_hits = 0;
  std::uint64_t uni_cache_misses = 0;
  std::uint64_t uni_cache_entries = 0;
  std::uint64_t global_filter_hits = 0;
  std::uint64_t global_filter_misses = 0;
  std::uint64_t global_filter_entries = 0;
  std::uint64_t global_filter_reuses = 0;
  std::uint64_t conditional_added_ids = 0;
  std::uint64_t filter_cloned_ids = 0;
  std::uint64_t filter_cloned_characters = 0;
  std::uint64_t q_calls = 0;
  std::uint64_t q_cache_hits = 0;
  std::uint64_t q_cache_misses = 0;
  std::uint64_t q_cache_entries = 0;
  std::uint64_t bucket_calls = 0;
  std::uint64_t bucket_results = 0;
  std::uint64_t bucket_result_items = 0;
  std::uint64_t bucket_result_payload_bytes = 0;
  std::uint64_t filter_frequency_items = 0;
  std::uint64_t factor_calls = 0;
  std::uint64_t factor_sparse_items = 0;
  std::uint64_t bi_row_lookups = 0;
  std::uint64_t tri_row_lookups = 0;
  std::uint64_t row_cache_hits = 0;
  std::uint64_t row_cache_misses = 0;
  std::uint64_t row_cache_entries = 0;
  std::uint64_t materialized_rows = 0;
  std::uint64_t materialized_items = 0;
  std::uint64_t retained_reads = 0;
  std::uint64_t sparse_items = 0;
  std::uint64_t sparse_groups = 0;
  std::uint64_t projection_cache_hits = 0;
  std::uint64_t projection_cache_misses = 0;
  std::uint64_t projection_cache_entries = 0;
  std::uint64_t projection_removed_items = 0;
  std::uint64_t filter_history_visits = 0;
  std::uint64_t filter_target_visits = 0;
  std::uint64_t filtered_word_ids = 0;
  std::uint64_t legal_surface_calls = 0;
  std::uint64_t reference_calls = 0;
  std::uint64_t cache_payload_bytes = 0;  // bytes added to the per-query caches

  // Every counter by its name; iterates in the byte order of the names.
  std::map<std::string, std::uint64_t> snapshot() const;
  // Zeroes the per-query counters; the four of the making stay.
  void reset_query_counters();
};

}  // namespace ime::zh_prediction::source
