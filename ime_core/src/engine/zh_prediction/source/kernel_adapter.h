/*
 * Implements the search interface on top of one Source, mostly by handing calls straight through.
 * Caches, statistics and the observation slot therefore live in that Source and are shared by all
 * adapters built on it. Virtual functions cannot be templates, so the choice between intervals and
 * exact rationals, a template argument in the source, becomes separate functions here. The list of
 * first characters is the exception to forwarding: it is served from a copy held by the adapter.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "certified/zh_prediction/kernel/kernel_source.h"
#include "certified/zh_prediction/search/search_source.h"
#include "engine/zh_prediction/source/source.h"

namespace ime::zh_prediction::source {

// The prediction source as the prediction kernel and search ask for it. The kernel
// names positions by their offset in the Chinese run and always filters
// against the run; the source takes the text before a position and an
// optional filter. Borrows the source, which must outlive it.
class KernelAdapter final : public search::SearchSource {
 public:
  // Reads the first-character list at once, so the source must be ready for that call, and a list
  // it builds later is not picked up.
  explicit KernelAdapter(Source& source);

  // Hands out a reference to the source's own slot, so what a caller stores there is seen through
  // the source and its other adapters too.
  std::optional<kernel::Observation>& observation_slot() override { return source_.observation_slot(); }
  void reset_query() override { source_.reset_query(); }
  // False means the word is refused. A failure means the query was cancelled and says nothing
  // about the word.
  Result<bool> legal_surface_controlled(std::string_view word, std::string_view filter,
                                        const ImeQueryToken* token) override {
    return source_.legal_surface_controlled(word, filter, token);
  }

  // A successful result holding no id is a different answer from a failed result, so callers must
  // test both layers.
  Result<std::optional<WordId>> vocabulary_id(std::string_view span, const ImeQueryToken* token) override {
    return source_.vocabulary_id(span, token);
  }
  // The evidence of the text before the position.
  Result<std::uint64_t> evidence_at(std::string_view run, std::size_t byte_offset, bool digit,
                                    const ImeQueryToken* token) override;

  // Served from the source's cache when the same evidence, context and word were asked before.
  Result<scaled::Interval> q(std::uint64_t evidence, const Context& context, WordId word,
                             const ImeQueryToken* token) override {
    return source_.q(evidence, context, word, token);
  }
  // Not cached: repeated calls repeat the work and draw on the caller's arithmetic each time.
  Result<numeric::Rational> q_numeric(std::uint64_t evidence, const Context& context, WordId word,
                                      numeric::Arithmetic& arithmetic) override {
    return source_.q_numeric(evidence, context, word, arithmetic);
  }

  // Unfiltered.
  Result<std::map<char32_t, scaled::Interval>> buckets(std::uint64_t evidence, const Context& context,
                                                       std::string_view span,
                                                       const ImeQueryToken* token) override {
    // Without a filter the global block lists are not consulted for evidence words either, so
    // blocked words keep their mass in these buckets.
    return source_.buckets(evidence, context, span, std::nullopt, token);
  }

  // A requested character limits the projection to that character, while the returned mass still
  // covers all of them.
  Result<NumericFactors<scaled::Interval>> factors_numeric(std::uint64_t evidence, const Context& context,
                                                           std::string_view remainder,
                                                           std::optional<std::string_view> host_text,
                                                           std::optional<char32_t> requested,
                                                           numeric::Arithmetic& arithmetic) override {
    return source_.factors_numeric<scaled::Interval>(evidence, context, remainder, host_text, requested,
                                                     arithmetic);
  }
  // Takes the same parameters as factors_numeric and differs in the return type alone, which C++
  // cannot overload on; hence the separate name.
  Result<NumericFactors<numeric::Rational>> factors_exact(std::uint64_t evidence, const Context& context,
                                                          std::string_view remainder,
                                                          std::optional<std::string_view> host_text,
                                                          std::optional<char32_t> requested,
                                                          numeric::Arithmetic& arithmetic) override {
    return source_.factors_numeric<numeric::Rational>(evidence, context, remainder, host_text, requested,
                                                      arithmetic);
  }

  // Here the projection and weight types tell the two versions apart, so they can share one name.
  // Both arguments must use the same number system.
  Status add_unigram(numeric::Projection<scaled::Interval>& projection, const FilteredPrefix& prefix,
                     const scaled::Interval& weight, bool whole_vocabulary,
                     numeric::Arithmetic& arithmetic) override {
    return source_.add_unigram(projection, prefix, weight, whole_vocabulary, arithmetic);
  }
  Status add_unigram(numeric::Projection<numeric::Rational>& projection, const FilteredPrefix& prefix,
                     const numeric::Rational& weight, bool whole_vocabulary,
                     numeric::Arithmetic& arithmetic) override {
    return source_.add_unigram(projection, prefix, weight, whole_vocabulary, arithmetic);
  }

  // The filter is not optional in this call, so the source always receives one, even if the text
  // is empty.
  Result<FactorSummary> factor_summary(std::uint64_t evidence, const Context& context,
                                       std::string_view remainder, std::string_view host_text,
                                       const ImeQueryToken* token) override {
    return source_.factor_summary(evidence, context, remainder, host_text, token);
  }

  // Gives 0 for a character that begins no group, so callers need not test for membership first.
  std::uint64_t first_frequency(char32_t character) const override {
    return source_.first_frequency(character);
  }
  // Shared ownership lets a caller keep the list after the adapter is gone.
  std::shared_ptr<const std::vector<kernel::FirstCharacter>> first_descending() const override {
    return first_descending_;
  }
  // The two counts are filled in by position, so their order must match the fields of
  // SupportCounts: characters up to U+FFFF first, those above second.
  kernel::SupportCounts base_support() const override {
    return {source_.bmp_groups(), source_.astral_groups()};
  }
  std::uint64_t total_unigram_frequency() const override { return source_.total_unigram_frequency(); }

  Result<std::vector<std::string>> context_tokens(std::string text, const ImeQueryToken* token) override;

 private:
  Source& source_;
  // The source's list in the kernel's type, converted once so that every
  // call hands out the same list.
  std::shared_ptr<const std::vector<kernel::FirstCharacter>> first_descending_;
};

}  // namespace ime::zh_prediction::source
