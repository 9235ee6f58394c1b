#pragma once

#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <gmpxx.h>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_numeric/posterior.h"

namespace ime::zh_personal_evidence {

// The weight of the static model against the user's counts in every
// personal posterior: 7/3 as a double (bits 0x4002AAAAAAAAAAAB).
inline constexpr double kPersonalPriorWeight = 7.0 / 3.0;

inline constexpr const char* kPersonalCount = "domain_error: personal count";
inline constexpr const char* kPersonalTarget = "domain_error: personal target";
inline constexpr const char* kPersonalMassOverflow = "domain_error: personal mass overflow";

// What a row is conditioned on, in this order: nothing (the usage and
// dictionary rows, or a root without context), a context matched in the
// personal history, a Chinese context the history does not know (no counts),
// and a previous word with its evidence key (none without a word).
struct Unconditioned {
  bool operator==(const Unconditioned&) const = default;
};
struct HistoryContext {
  std::string context;
  bool operator==(const HistoryContext&) const = default;
};
struct NoHistoryContext {
  bool operator==(const NoHistoryContext&) const = default;
};
struct PreviousWord {
  std::optional<std::string> key;
  bool operator==(const PreviousWord&) const = default;
};
using ZhEvidenceCondition = std::variant<Unconditioned, HistoryContext, NoHistoryContext, PreviousWord>;

using ZhCountMap = std::map<std::string, double, std::less<>>;
using ZhMaskSet = std::set<std::string, std::less<>>;

// The exact value of a non-negative count in units of 2^-1074 (every finite
// double is a whole number of them); the sign is not looked at.
mpz_class mass_units(double count);
// N × 2^-1074 rounded to the nearest double, ties to even; "domain_error:
// personal mass overflow" beyond the largest finite double.
Result<double> rounded_mass(const mpz_class& mass);

// The user's own counts over words in one conditioning situation. The total
// is summed exactly and rounded once, so it and every probability drawn from
// it do not depend on the order a hash map yields its entries in. Masked
// words read as 0 but stay in the total. Immutable; derived rows share the
// count map.
class ZhEvidenceRow {
 public:
  // Entries are (word, count) pairs of a map. Zero counts (also -0.0) are
  // dropped unseen; a NaN, infinite or negative count fails the row with
  // "domain_error: personal count", an empty word or one holding U+001F with
  // "domain_error: personal target". The token is read before each entry
  // and once after the last ("cancelled").
  template <class Entries>
  static Result<ZhEvidenceRow> create(ZhEvidenceCondition condition, const Entries& entries, ZhMaskSet masks,
                                      const ImeQueryToken* token) {
    Accumulator sum;
    for (const auto& [word, count] : entries) IME_TRY(sum.add(word, count, token));
    return std::move(sum).finish(std::move(condition), std::move(masks), token);
  }

  // A row with this row's total, posterior and shared counts.
  ZhEvidenceRow derived(ZhEvidenceCondition condition, ZhMaskSet masks) const;
  // This row with another posterior (the dictionary row's).
  ZhEvidenceRow with_posterior(proof_numeric::Posterior posterior) const;

  double raw_count(std::string_view word) const;
  // 0 for a masked word.
  double count(std::string_view word) const;
  // The row's posterior of a prior probability with the word's count: the
  // prior itself while the row is empty.
  Result<double> probability(std::string_view word, double prior) const;

  const mpz_class& mass() const { return mass_; }
  const ZhEvidenceCondition& condition() const { return condition_; }
  bool unconditioned() const { return condition_.index() == 0; }
  const ZhCountMap& counts() const { return *counts_; }
  const std::shared_ptr<const ZhCountMap>& shared_counts() const { return counts_; }
  const ZhMaskSet& masks() const { return masks_; }
  const proof_numeric::Posterior& posterior() const { return posterior_; }

  class PositiveCounts;
  // The entries whose `count` is positive (the unmasked ones), walked in
  // word order; the sequence keeps the row alive.
  static PositiveCounts positive_counts(std::shared_ptr<const ZhEvidenceRow> row);

 private:
  // The exact running total of a row under construction.
  class Accumulator {
   public:
    Status add(std::string_view word, double count, const ImeQueryToken* token);
    Result<ZhEvidenceRow> finish(ZhEvidenceCondition condition, ZhMaskSet masks,
                                 const ImeQueryToken* token) &&;

   private:
    mpz_class mass_;
    ZhCountMap counts_;
  };

  ZhEvidenceRow(mpz_class mass, ZhEvidenceCondition condition, std::shared_ptr<const ZhCountMap> counts,
                ZhMaskSet masks, proof_numeric::Posterior posterior)
      : mass_(std::move(mass)),
        condition_(std::move(condition)),
        counts_(std::move(counts)),
        masks_(std::move(masks)),
        posterior_(posterior) {}

  mpz_class mass_;
  ZhEvidenceCondition condition_;
  std::shared_ptr<const ZhCountMap> counts_;
  ZhMaskSet masks_;
  proof_numeric::Posterior posterior_;
};

class ZhEvidenceRow::PositiveCounts {
 public:
  class Iterator {
   public:
    using value_type = ZhCountMap::value_type;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    Iterator(const ZhEvidenceRow* row, ZhCountMap::const_iterator at) : row_(row), at_(at) { skip(); }
    const value_type& operator*() const { return *at_; }
    const value_type* operator->() const { return &*at_; }
    Iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    void skip() {
      while (at_ != row_->counts().end() && row_->count(at_->first) <= 0) ++at_;
    }
    const ZhEvidenceRow* row_ = nullptr;
    ZhCountMap::const_iterator at_;
  };

  explicit PositiveCounts(std::shared_ptr<const ZhEvidenceRow> row) : row_(std::move(row)) {}
  Iterator begin() const { return Iterator(row_.get(), row_->counts().begin()); }
  Iterator end() const { return Iterator(row_.get(), row_->counts().end()); }

 private:
  std::shared_ptr<const ZhEvidenceRow> row_;
};

inline ZhEvidenceRow::PositiveCounts ZhEvidenceRow::positive_counts(
    std::shared_ptr<const ZhEvidenceRow> row) {
  return PositiveCounts(std::move(row));
}

}  // namespace ime::zh_personal_evidence
