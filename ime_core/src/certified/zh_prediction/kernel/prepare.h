#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/kernel/host.h"
#include "certified/zh_prediction/kernel/kernel_source.h"
#include "certified/zh_prediction/kernel/kernel_stats.h"
#include "certified/zh_prediction/scaled/interval.h"

namespace ime::zh_prediction::kernel {

inline constexpr const char* kInvalidSupport = "invalid base support accounting";
inline constexpr const char* kZeroMassSupport = "zero mass has positive support";

// The distribution of the next character the user will type after a host,
// every mass a certified interval. A character that is not explicit has the
// mass unigram_scale × (its first-character frequency) / unigram_total; an
// explicit one exactly its value. A probability is a mass over `total`.
struct Root {
  std::shared_ptr<const std::vector<FirstCharacter>> first_characters;  // by descending frequency
  scaled::Interval unigram_scale;
  std::uint64_t unigram_total = 0;
  std::map<char32_t, scaled::Interval> explicit_masses;
  std::uint64_t bmp_support = 0;     // characters below U+10000 with positive mass
  std::uint64_t astral_support = 0;  // characters at or above U+10000 with positive mass
  std::uint64_t anchor = 0;          // position of the last reset, in characters of the run
  scaled::Interval total;            // the normaliser
  bool at_boundary = false;          // a word ends exactly at the end of the run after the last reset

  // The probability of a character that is not explicit, from its
  // first-character frequency.
  Result<scaled::Interval> implicit_probability(std::uint64_t frequency) const;

  // The probability of every character with positive mass; empty for a zero
  // total. The implicit unigram part is only expanded here.
  Result<std::map<char32_t, scaled::Interval>> full_characters(const ImeQueryToken* token) const;
};

// The prediction root of the host. Reuses the lattice the source keeps from
// the last call up to the common prefix of the runs and puts the updated one
// back once the sums are complete (also when the total or the support
// accounting then fails); an earlier failure leaves the slot empty.
Result<Root> prepare(KernelSource& source, const Host& host, KernelStats& stats, const ImeQueryToken* token);

}  // namespace ime::zh_prediction::kernel
