#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_personal_evidence/evidence_row.h"

namespace ime::engine {
class Engine;
}

namespace ime::zh_personal_evidence {

using engine::Engine;

inline constexpr const char* kDictionaryExceedsUsage = "personal dictionary mass exceeds usage history";

// The personal evidence of one Chinese query: how likely the user is to
// write a word here. A word's model probability first meets the dictionary
// row (the usage counts of the user's own Chinese words, whose prior also
// carries the usage outside them), then the row of the context or of the
// previous word:
//   p1 = (d + (7/3 + U - D) p) / (7/3 + U),   p2 = (c + 7/3 p1) / (7/3 + E)
// with U the usage total, D the dictionary total, E the row's total.
// The usage and dictionary rows are built once per user-model snapshot and
// kept in its evidence caches; without a model they are rebuilt per query.
class ZhEvidenceProvider {
 public:
  using SharedRow = std::shared_ptr<const ZhEvidenceRow>;

  // The evidence caches of the user model this provider fills.
  static constexpr std::size_t kUsageSlot = 0;
  static constexpr std::size_t kDictionarySlot = 1;

  // Validates the personal counts (once per snapshot), builds the root row of
  // the context and the dictionary row. The engine must outlive the
  // provider.
  static Result<ZhEvidenceProvider> create(const Engine& engine, std::span<const std::string> context,
                                           const ImeQueryToken* token);

  // The root row when `at_root`; otherwise the row after the previous word
  // (one row for every call without a previous word), built on first use and
  // kept for the query.
  // Not safe to call from two threads at once.
  Result<SharedRow> row(bool has_previous, std::uint32_t previous, bool at_root,
                        const ImeQueryToken* token) const;
  // The same without building: null when not built yet.
  const ZhEvidenceRow* observed_row(bool has_previous, std::uint32_t previous, bool at_root) const;

  const SharedRow& root() const { return root_; }
  const SharedRow& unigram() const { return unigram_; }
  const SharedRow& dictionary() const { return dictionary_; }

  // Whether the dictionary or, for a conditioned row, the row holds counts.
  bool has_counts(const ZhEvidenceRow& row) const;
  // The word's count in the dictionary row (0 while it is empty or masks the
  // word).
  double dictionary_count(std::string_view word) const;
  // The personal probability of a word whose model probability is p: the
  // dictionary row's posterior and then the row's, each raising a word it
  // counts (never below what it was) and passing every other word on.
  Result<double> probability(const ZhEvidenceRow& row, std::string_view word, double p) const;
  // The same with a given dictionary count.
  Result<double> probability_with_dictionary_count(const ZhEvidenceRow& row, std::string_view word, double p,
                                                   double dictionary_count) const;

 private:
  ZhEvidenceProvider(const Engine& engine, SharedRow root, SharedRow unigram, SharedRow dictionary)
      : engine_(&engine),
        root_(std::move(root)),
        unigram_(std::move(unigram)),
        dictionary_(std::move(dictionary)) {}

  const Engine* engine_;
  SharedRow root_;
  SharedRow unigram_;
  SharedRow dictionary_;
  // Rows after previous words, built on first use; only ever grows, so the
  // query's const readers may fill it.
  mutable std::map<std::optional<std::uint32_t>, SharedRow> previous_rows_;
};

}  // namespace ime::zh_personal_evidence
