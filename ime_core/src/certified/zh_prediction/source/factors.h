#pragma once

#include <cstdint>
#include <memory>

#include "certified/zh_prediction/numeric/projection.h"
#include "certified/zh_prediction/scaled/interval.h"
#include "certified/zh_prediction/source/filtered_prefix.h"

namespace ime::zh_prediction::source {

// The factors of a context's next-word distribution restricted to the words
// that strictly extend a prefix, in either number system.
template <class N>
struct NumericFactors {
  // n-gram and evidence mass by the character that follows the prefix: over
  // every character, or for one requested character.
  numeric::Projection<N> projection;
  // The filtered prefix used, for the unigram step; its `remaining` is the
  // prefix frequency.
  std::shared_ptr<const FilteredPrefix> prefix;
  N unigram_weight;  // the weight with which the unigram distribution enters
  N mass;            // n-gram and evidence mass over every character
};

// The cheap interval bound of the same factors.
struct FactorSummary {
  scaled::Interval unigram_weight;
  scaled::Interval mass;
  scaled::Interval max_mass;       // bounds the mass behind any one next character
  std::uint64_t unigram_mass = 0;  // the prefix frequency after filtering
  std::uint64_t unigram_max = 0;   // the largest unigram mass of one next character
};

}  // namespace ime::zh_prediction::source
