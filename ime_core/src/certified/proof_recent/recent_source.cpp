/*
 * Keeps, per context, the words whose largest recorded value exceeds their prior. The rows lie end
 * to end in entries_, contexts_ names them and offsets_ marks their limits. create() sorts the
 * records, merges equal keys and appends rows in order; row() and upper() depend on that order for
 * their binary searches. A word without an entry falls back to its prior.
 */
#include "certified/proof_recent/recent_source.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "certified/proof_numeric/counter_json.h"
#include "certified/proof_numeric/outward.h"

namespace ime::proof_recent {
namespace {

Error cancellation() { return fail("cancelled"); }

bool same_key(const RecentRecord& a, const RecentRecord& b) {
  return a.context == b.context && a.word == b.word;
}

// The larger value, a NaN losing to a number.
double max_ignoring_nan(double best, double candidate) {
  if (std::isnan(best)) return candidate;
  if (std::isnan(candidate)) return best;
  return std::max(best, candidate);
}

}  // namespace

// upper_ copies the member prior_, as the parameter has already been moved from; prior_ must
// therefore be declared before upper_.
RecentSource::RecentSource(std::vector<double> prior, std::uint32_t default_context)
    : prior_(std::move(prior)), upper_(prior_), default_context_(default_context) {}

// Must run before the row's first entry is appended, because the current entry count becomes the
// row's start.
void RecentSource::open_row(std::uint32_t context) {
  contexts_.push_back(context);
  offsets_.push_back(entries_.size());
}

Result<RecentSource> RecentSource::create(std::vector<double> prior, std::uint32_t default_context,
                                          std::vector<RecentRecord> records, const ImeQueryToken* token) {
  const auto start = std::chrono::steady_clock::now();
  if (cancelled(token)) return cancellation();
  // Brings equal keys together, so the loop below meets each context and word as one run, and puts
  // rows and their words in search order. Order within a run is irrelevant, as only the largest
  // value is kept.
  std::sort(records.begin(), records.end(), [](const RecentRecord& a, const RecentRecord& b) {
    return a.context != b.context ? a.context < b.context : a.word < b.word;
  });
  if (cancelled(token)) return cancellation();
  RecentSource source(std::move(prior), default_context);
  const std::size_t vocabulary = source.prior_.size();

  for (std::size_t run = 0; run < records.size();) {
    if (cancelled(token)) return cancellation();
    const RecentRecord& head = records[run];
    double value = head.value;
    // Starting at the head itself makes next advance at least once, so the outer loop always moves
    // on.
    std::size_t next = run;
    for (; next < records.size() && same_key(records[next], head); ++next) {
      if (cancelled(token)) return cancellation();
      value = max_ignoring_nan(value, records[next].value);
    }
    // Must precede the first use of the word as an index into prior_.
    if (head.word >= vocabulary) return fail(kWordOutsideVocabulary);
    // Tested on the merged value: NaN and 2.0 under one key give 2.0 and pass, while a run of only
    // NaN is refused.
    if (!std::isfinite(value)) return fail(proof_numeric::kNonfinite);
    // A value at or below the prior needs no entry, because upper() returns the prior for a
    // missing word.
    if (value > source.prior_[head.word]) {
      source.upper_[head.word] = std::max(source.upper_[head.word], value);
      // A context gets a row only with its first kept entry. With priors of 0.5, the records (3,
      // 0, 0.7), (3, 1, 0.9) and (8, 1, 0.2) give contexts {3} and, after the closing offset,
      // offsets {0, 2}.
      if (source.contexts_.empty() || source.contexts_.back() != head.context) source.open_row(head.context);
      source.entries_.push_back({head.word, value});
    }
    run = next;
  }
  // row() reads the offset after the one it finds, so the last row needs a closing one.
  source.offsets_.push_back(source.entries_.size());

  RecentStatistics& stats = source.statistics_;
  stats.records = records.size();
  stats.record_capacity_bytes = 16 * records.capacity();
  const std::uint64_t contexts_bytes = 4 * source.contexts_.capacity();
  const std::uint64_t offsets_bytes = 8 * source.offsets_.capacity();
  const std::uint64_t entries_bytes = 16 * source.entries_.capacity();
  // Counts all arrays as alive together, plus one more buffer as large as the biggest of the four,
  // to allow for the old storage a growing vector still holds.
  stats.construction_arrays_peak_upper_bytes =
      contexts_bytes + stats.record_capacity_bytes +
      8 * (source.upper_.capacity() + source.prior_.capacity() + source.offsets_.capacity()) + entries_bytes +
      std::max({contexts_bytes, offsets_bytes, entries_bytes, stats.record_capacity_bytes});
  stats.finalize_ns = elapsed_nanoseconds(start);
  return source;
}

// Without a context the default one is looked up; an unknown context gives an empty span. With
// contexts {3, 8} and offsets {0, 2, 3}, key 8 has index 1 and yields the single entry at position
// 2. The span points into entries_, so it must not outlive the source.
std::span<const RecentEntry> RecentSource::row(std::optional<std::uint32_t> context) const {
  const std::uint32_t key = context.value_or(default_context_);
  const auto found = std::lower_bound(contexts_.begin(), contexts_.end(), key);
  if (found == contexts_.end() || *found != key) return {};
  const auto index = static_cast<std::size_t>(found - contexts_.begin());
  return std::span(entries_).subspan(offsets_[index], offsets_[index + 1] - offsets_[index]);
}

// A stored entry wins over the prior, which it exceeds by construction. A word outside the
// vocabulary gives 0.0 and no error.
double RecentSource::upper(std::optional<std::uint32_t> context, std::uint32_t word) const {
  const auto entries = row(context);
  const auto found =
      std::lower_bound(entries.begin(), entries.end(), word,
                       [](const RecentEntry& entry, std::uint32_t w) { return entry.word < w; });
  if (found != entries.end() && found->word == word) return found->value;
  return word < prior_.size() ? prior_[word] : 0.0;
}

// Counts reserved capacity, not used size, and leaves out the caller's records, which are gone
// after create().
std::uint64_t RecentSource::resident_bytes() const {
  return 4 * contexts_.capacity() + 8 * (upper_.capacity() + prior_.capacity() + offsets_.capacity()) +
         16 * entries_.capacity();
}

std::string RecentSource::json() const {
  const RecentStatistics& s = statistics_;
  // Row and entry counts come from the arrays themselves. create() leaves the group counters at
  // their initial values, and GroupedRecentSource does the same with the record capacity and the
  // finalize time.
  return proof_numeric::CounterJson()
      .add("recent_source_rows", contexts_.size())
      .add("recent_source_entries", entries_.size())
      .add("recent_source_records", s.records)
      .add("recent_record_capacity_bytes", s.record_capacity_bytes)
      .add("recent_resident_array_capacity_bytes", resident_bytes())
      .add("recent_group_index_build_capacity_bytes", s.group_index_build_capacity_bytes)
      .add("recent_group_index_capacity_bytes", s.group_index_capacity_bytes)
      .add("recent_group_scratch_capacity_bytes", s.group_scratch_capacity_bytes)
      .add("recent_group_touched_capacity_bytes", s.group_touched_capacity_bytes)
      .add("recent_construction_arrays_peak_upper_bytes", s.construction_arrays_peak_upper_bytes)
      .add_nanoseconds("recent_finalize_ns", s.finalize_ns)
      .add_nanoseconds("recent_grouped_aggregation_ns", s.grouped_aggregation_ns)
      .finish();
}

}  // namespace ime::proof_recent
