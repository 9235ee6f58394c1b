#pragma once

#include <map>
#include <memory>

#include <gmpxx.h>

#include "base/result.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/scalar.h"
#include "certified/zh_prediction/source/word_id.h"

namespace ime::zh_prediction::evidence {

// What the user's history says about the next word after one context, over
// one common denominator: the static model keeps
// static_numerator / denominator of its probability, and each word of
// `extra` receives extra[w] / denominator on top. Immutable once built.
class EvidenceRow {
 public:
  // Word → its extra numerator, ascending by word id; no zero values.
  using Extra = std::map<source::WordId, mpz_class>;

  // 1/1 and nothing extra: the static model alone.
  static EvidenceRow neutral() { return EvidenceRow(1, 1, {}); }
  // `denominator` must not be zero, nor any value of `extra`.
  static EvidenceRow create(mpz_class denominator, mpz_class static_numerator, Extra extra);

  const mpz_class& denominator() const { return denominator_; }
  const mpz_class& static_numerator() const { return static_numerator_; }
  const Extra& extra() const { return extra_; }

  bool is_neutral() const { return extra_.empty() && static_numerator_ == denominator_; }

  // The share the static model keeps: exactly 1 for a neutral row (after a
  // token test), otherwise the ratio of the row's integers.
  template <numeric::ScalarNumber N>
  Result<N> static_weight(numeric::Arithmetic& arithmetic) const {
    if (is_neutral()) {
      IME_TRY(arithmetic.check());
      return numeric::Scalar<N>::one();
    }
    return numeric::Scalar<N>::integer_ratio(static_numerator_, denominator_, arithmetic);
  }

  // The extra probability of the word: exactly 0, without a token test, for
  // a word the row does not name.
  template <numeric::ScalarNumber N>
  Result<N> word_weight(source::WordId word, numeric::Arithmetic& arithmetic) const {
    const auto found = extra_.find(word);
    if (found == extra_.end()) return numeric::Scalar<N>::zero();
    return numeric::Scalar<N>::integer_ratio(found->second, denominator_, arithmetic);
  }

 private:
  EvidenceRow(mpz_class denominator, mpz_class static_numerator, Extra extra)
      : denominator_(std::move(denominator)),
        static_numerator_(std::move(static_numerator)),
        extra_(std::move(extra)) {}

  mpz_class denominator_;
  mpz_class static_numerator_;
  Extra extra_;
};

using SharedEvidenceRow = std::shared_ptr<const EvidenceRow>;

}  // namespace ime::zh_prediction::evidence
