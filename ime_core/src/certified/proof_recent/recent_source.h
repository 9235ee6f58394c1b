#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/nanoseconds.h"
#include "base/query_token.h"
#include "base/result.h"

namespace ime::proof_recent {

inline constexpr const char* kWordOutsideVocabulary = "recent source word outside vocabulary";

// One input observation: under `context`, `word` may reach `value`.
struct RecentRecord {
  std::uint32_t context;
  std::uint32_t word;
  double value;
};

struct RecentEntry {
  std::uint32_t word;
  double value;

  friend bool operator==(const RecentEntry&, const RecentEntry&) = default;
};

// How a recent source was built; the byte counts multiply reserved element
// counts by the element sizes (4 for contexts and touched words, 8 for doubles
// and offsets, 16 for entries and input records).
struct RecentStatistics {
  Nanoseconds finalize_ns = 0;
  Nanoseconds grouped_aggregation_ns = 0;
  std::uint64_t records = 0;
  std::uint64_t record_capacity_bytes = 0;
  std::uint64_t group_index_build_capacity_bytes = 0;
  std::uint64_t group_index_capacity_bytes = 0;
  std::uint64_t group_scratch_capacity_bytes = 0;
  std::uint64_t group_touched_capacity_bytes = 0;
  std::uint64_t construction_arrays_peak_upper_bytes = 0;
};

// Context-dependent upper bounds of a fixed vocabulary 0..V-1, the context
// being the previous word: a prior bound per word, and one row per context
// that raises some words above their prior. Rows live in one flat array with
// offsets and are found by binary search; immutable once built.
class RecentSource {
 public:
  // Builds the rows from an unsorted batch; the largest value of a (context,
  // word) wins and values at or below the word's prior are dropped.
  static Result<RecentSource> create(std::vector<double> prior, std::uint32_t default_context,
                                     std::vector<RecentRecord> records, const ImeQueryToken* token);

  // The row of the context (the default context when none is given); empty
  // when it has none.
  std::span<const RecentEntry> row(std::optional<std::uint32_t> context) const;
  // The row's value of the word, else its prior, else 0 beyond the vocabulary.
  double upper(std::optional<std::uint32_t> context, std::uint32_t word) const;
  // The statistics object, without white space.
  std::string json() const;

  std::span<const double> prior() const { return prior_; }
  // Per word the maximum of its prior and all its row values.
  std::span<const double> uppers() const { return upper_; }
  // The contexts that have a row, strictly increasing.
  std::span<const std::uint32_t> contexts() const { return contexts_; }
  // Row i is entries()[offsets()[i], offsets()[i + 1]).
  std::span<const std::uint64_t> offsets() const { return offsets_; }
  std::span<const RecentEntry> entries() const { return entries_; }
  std::uint32_t default_context() const { return default_context_; }
  const RecentStatistics& statistics() const { return statistics_; }

 private:
  friend class GroupedRecentSource;

  RecentSource(std::vector<double> prior, std::uint32_t default_context);
  std::uint64_t resident_bytes() const;
  // Opens the row of a new, larger context at the current end of `entries_`.
  void open_row(std::uint32_t context);

  std::vector<double> prior_;
  std::vector<double> upper_;
  std::vector<std::uint32_t> contexts_;
  std::vector<std::uint64_t> offsets_;
  std::vector<RecentEntry> entries_;
  std::uint32_t default_context_;
  RecentStatistics statistics_;
};

}  // namespace ime::proof_recent
