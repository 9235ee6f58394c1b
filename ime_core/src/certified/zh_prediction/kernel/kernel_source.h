#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/kernel/lattice.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/projection.h"
#include "certified/zh_prediction/numeric/rational.h"
#include "certified/zh_prediction/scaled/interval.h"
#include "certified/zh_prediction/source/factors.h"
#include "certified/zh_prediction/source/filtered_prefix.h"
#include "certified/zh_prediction/source/word_id.h"

namespace ime::zh_prediction::kernel {

// A character that begins vocabulary words, with their summed unigram
// frequency.
struct FirstCharacter {
  char32_t character;
  std::uint64_t frequency;
};

// How many characters below U+10000 and at or above it have a positive
// first-character frequency.
struct SupportCounts {
  std::uint64_t bmp = 0;
  std::uint64_t astral = 0;
};

// What the prediction kernel asks of the prediction source: the word model
// with its unigram part, n-gram rows and per-position evidence, in both
// number systems, plus the one observation the kernel keeps in it between
// calls. One source serves one query on one thread; every operation that can
// fail returns an error text, "cancelled" once the token is set.
class KernelSource {
 public:
  virtual ~KernelSource() = default;

  // The kernel alone reads and writes the slot; the source creates it empty.
  virtual std::optional<Observation>& observation_slot() = 0;

  // The lexicon word whose text equals the span, else the source's extra
  // word, else none.
  virtual Result<std::optional<source::WordId>> vocabulary_id(std::string_view span,
                                                              const ImeQueryToken* token) = 0;
  // The evidence id of the position at `byte_offset` of the run (a character
  // boundary); `digit` selects the handling of a position after a number.
  virtual Result<std::uint64_t> evidence_at(std::string_view run, std::size_t byte_offset, bool digit,
                                            const ImeQueryToken* token) = 0;

  // The transition probability of the word after the context.
  virtual Result<scaled::Interval> q(std::uint64_t evidence, const source::Context& context,
                                     source::WordId word, const ImeQueryToken* token) = 0;
  virtual Result<numeric::Rational> q_numeric(std::uint64_t evidence, const source::Context& context,
                                              source::WordId word, numeric::Arithmetic& arithmetic) = 0;

  // The unnormalised mass of the context's continuations that strictly
  // extend the span, grouped by the character after it (explicit and
  // unigram parts).
  virtual Result<std::map<char32_t, scaled::Interval>> buckets(std::uint64_t evidence,
                                                               const source::Context& context,
                                                               std::string_view span,
                                                               const ImeQueryToken* token) = 0;

  // The context's factors restricted to the words that strictly extend the
  // remainder, projected on every next character or on the requested one;
  // `host_text` is the text the source filters against.
  virtual Result<source::NumericFactors<scaled::Interval>> factors_numeric(
      std::uint64_t evidence, const source::Context& context, std::string_view remainder,
      std::optional<std::string_view> host_text, std::optional<char32_t> requested,
      numeric::Arithmetic& arithmetic) = 0;
  virtual Result<source::NumericFactors<numeric::Rational>> factors_exact(
      std::uint64_t evidence, const source::Context& context, std::string_view remainder,
      std::optional<std::string_view> host_text, std::optional<char32_t> requested,
      numeric::Arithmetic& arithmetic) = 0;

  // Adds weight × (remaining unigram frequency of each next character) /
  // (total unigram frequency) into the projection: without
  // `whole_vocabulary` for every next character with a remaining frequency;
  // with it, first inserting every character the filter took mass from, for
  // every entry held, so that held characters carry their complete mass and
  // the others exactly their implicit unigram mass.
  virtual Status add_unigram(numeric::Projection<scaled::Interval>& projection,
                             const source::FilteredPrefix& prefix, const scaled::Interval& weight,
                             bool whole_vocabulary, numeric::Arithmetic& arithmetic) = 0;
  virtual Status add_unigram(numeric::Projection<numeric::Rational>& projection,
                             const source::FilteredPrefix& prefix, const numeric::Rational& weight,
                             bool whole_vocabulary, numeric::Arithmetic& arithmetic) = 0;

  // The cheap interval bound of the factors.
  virtual Result<source::FactorSummary> factor_summary(std::uint64_t evidence, const source::Context& context,
                                                       std::string_view remainder, std::string_view host_text,
                                                       const ImeQueryToken* token) = 0;

  // The summed unigram frequency of the vocabulary words that begin with the
  // character, 0 when none does.
  virtual std::uint64_t first_frequency(char32_t character) const = 0;
  // The same characters and frequencies, by descending frequency.
  virtual std::shared_ptr<const std::vector<FirstCharacter>> first_descending() const = 0;
  virtual SupportCounts base_support() const = 0;
  // The lexicon's stored total unigram frequency: the denominator of every
  // unigram ratio.
  virtual std::uint64_t total_unigram_frequency() const = 0;

  // The engine's segmentation of the text into context tokens; "cancelled"
  // or the engine's reason it cannot segment.
  virtual Result<std::vector<std::string>> context_tokens(std::string text, const ImeQueryToken* token) = 0;
};

}  // namespace ime::zh_prediction::kernel
