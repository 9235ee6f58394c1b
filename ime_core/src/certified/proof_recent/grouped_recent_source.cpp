/*
 * Gathers the records of one context in a dense array and writes them as a sorted row of a
 * RecentSource when the row closes. record() raises values in scratch_ and lists the raised words
 * in touched_; finish_row() moves them to the source and restores the prior. Rows are closed one
 * by one, and finish() comes last, when no raised word is pending. After a row closes
 * successfully, scratch_ equals the prior again and touched_ is empty.
 */
#include "certified/proof_recent/grouped_recent_source.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "certified/proof_numeric/outward.h"

namespace ime::proof_recent {
namespace {

Error cancellation() { return fail("cancelled"); }

}  // namespace

GroupedRecentSource::GroupedRecentSource(RecentSource source, std::vector<double> scratch)
    : source_(std::move(source)), start_(std::chrono::steady_clock::now()), scratch_(std::move(scratch)) {}

Result<GroupedRecentSource> GroupedRecentSource::create(std::vector<double> prior,
                                                        std::uint32_t default_context,
                                                        std::uint64_t index_capacity_bytes,
                                                        std::uint64_t index_build_capacity_bytes,
                                                        const ImeQueryToken* token) {
  if (cancelled(token)) return cancellation();
  // Must be copied before the prior is moved into the source. record() recognises an untouched
  // word by its scratch value being equal to the prior.
  std::vector<double> scratch = prior;
  RecentSource source(std::move(prior), default_context);
  RecentStatistics& stats = source.statistics_;
  stats.group_index_capacity_bytes = index_capacity_bytes;
  stats.group_index_build_capacity_bytes = index_build_capacity_bytes;
  stats.group_scratch_capacity_bytes = 8 * static_cast<std::uint64_t>(source.prior_.size());
  return GroupedRecentSource(std::move(source), std::move(scratch));
}

Status GroupedRecentSource::record(std::uint32_t word, double value) {
  if (word >= source_.prior_.size()) return fail(kWordOutsideVocabulary);
  if (!std::isfinite(value)) return fail(proof_numeric::kNonfinite);
  std::uint64_t& records = source_.statistics_.records;
  // Tested before the increment, so the counter never wraps to zero.
  if (records == std::numeric_limits<std::uint64_t>::max())
    return fail("recent source record count overflow");
  ++records;
  const double prior = source_.prior_[word];
  if (value > prior) {
    // Only the first raise lists the word, since the scratch value then stays above the prior.
    // With prior 1.0, the values 2.0, 3.0 and 2.5 list it once and leave 3.0.
    if (scratch_[word] == prior) touched_.push_back(word);
    scratch_[word] = std::max(scratch_[word], value);
  }
  return {};
}

Status GroupedRecentSource::finish_row(std::uint32_t context, const ImeQueryToken* token) {
  if (cancelled(token)) return cancellation();
  if (touched_.empty()) return {};
  // Records may come in any word order, but RecentSource::upper() searches a row by binary search
  // on the word.
  std::sort(touched_.begin(), touched_.end());
  if (cancelled(token)) return cancellation();
  // An equal context is refused too, since row() expects strictly increasing contexts. The test
  // comes before the source is changed.
  if (!source_.contexts_.empty() && source_.contexts_.back() >= context)
    return fail("recent source groups not increasing");
  source_.open_row(context);
  for (const std::uint32_t word : touched_) {
    if (cancelled(token)) return cancellation();
    const double value = scratch_[word];
    source_.upper_[word] = std::max(source_.upper_[word], value);
    source_.entries_.push_back({word, value});
    scratch_[word] = source_.prior_[word];
  }
  touched_.clear();
  return {};
}

Result<RecentSource> GroupedRecentSource::finish(const ImeQueryToken* token) && {
  // Taking the contents into a local uses the builder up on the error returns as well.
  GroupedRecentSource builder = std::move(*this);
  if (cancelled(token)) return cancellation();
  if (!builder.touched_.empty()) return fail("recent source final group not closed");
  RecentSource& source = builder.source_;
  // Row i spans offsets_[i] to offsets_[i + 1], so the last row needs this closing offset.
  source.offsets_.push_back(source.entries_.size());

  RecentStatistics& stats = source.statistics_;
  stats.group_touched_capacity_bytes = 4 * builder.touched_.capacity();
  const std::uint64_t contexts_bytes = 4 * source.contexts_.capacity();
  const std::uint64_t offsets_bytes = 8 * source.offsets_.capacity();
  const std::uint64_t entries_bytes = 16 * source.entries_.capacity();
  const std::uint64_t prior_elements = source.prior_.capacity();
  const std::uint64_t touched_bytes = stats.group_touched_capacity_bytes;
  // The larger of two stages: the prior beside the caller's index build, or all arrays together
  // plus a second buffer as large as the biggest of the growing ones, since a growing vector
  // briefly holds both its old and new storage.
  stats.construction_arrays_peak_upper_bytes =
      std::max(8 * prior_elements + stats.group_index_build_capacity_bytes,
               touched_bytes + contexts_bytes +
                   8 * (source.upper_.capacity() + prior_elements + source.offsets_.capacity()) +
                   entries_bytes + stats.group_index_capacity_bytes + stats.group_scratch_capacity_bytes +
                   std::max({contexts_bytes, offsets_bytes, entries_bytes, touched_bytes}));
  stats.grouped_aggregation_ns = elapsed_nanoseconds(builder.start_);
  return std::move(source);
}

}  // namespace ime::proof_recent
