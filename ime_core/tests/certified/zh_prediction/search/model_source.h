/*
 * Lets the search tests run on the kernel's fake word model through the SearchSource interface.
 * Calls about probabilities, vocabulary and context go straight to the wrapped model, while resets
 * and legality questions are handled and recorded here. The observation slot belongs to the model,
 * and reset_query clears it there. A test sets up the model and the block list, runs a search, and
 * then reads the recorded calls.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/check.h"
#include "certified/zh_prediction/kernel/fake_source.h"
#include "certified/zh_prediction/search/search_source.h"

namespace ime::zh_prediction::search::testing {

using kernel::testing::FakeSource;

// The kernel's fake word model as a search source: a block list stands in
// for every legality rule, and the legality tests it was asked are kept.
class ModelSource final : public SearchSource {
 public:
  // Keeps a reference, so the model must outlive this source. Settings changed on the model later
  // are seen through it.
  explicit ModelSource(FakeSource& model) : model_(model) {}

  // Matches whole surfaces only: blocking 国 leaves 中国 legal.
  std::set<std::string> blocked;
  // Entries are in the order asked. The word 国 after a host ending in 中 is kept as "国|中", and an
  // empty filter leaves the bar at the end.
  std::vector<std::string> legality_asked;  // word, then "|" and the filter text
  // Lets a test check that one search resets the source exactly once.
  std::uint64_t resets = 0;
  // Sets this token while answering the legality test with this number (from 1).
  ImeQueryToken* cancel = nullptr;
  // Zero never matches, because the current question is already in the list when the two are
  // compared.
  std::size_t cancel_on = 0;

  void reset_query() override {
    ++resets;
    // Drops the observation left by an earlier query, so that the next one does not start from it.
    model_.observation_slot().reset();
  }
  Result<bool> legal_surface_controlled(std::string_view word, std::string_view filter,
                                        const ImeQueryToken* token) override {
    // Comes before the recording, so a question asked with a fired token returns early and leaves
    // no entry in the list.
    IME_TRY(check(token));
    legality_asked.push_back(std::string(word) + "|" + std::string(filter));
    // The token fires after the question is recorded, and this call still gives its normal answer.
    // The cancellation shows at the next check of the token. With cancel_on at 2, a search that
    // stops in time leaves exactly two entries.
    if (cancel != nullptr && legality_asked.size() == cancel_on) cancel->cancel();
    // The filter text plays no part in the answer; it is only recorded above.
    return !blocked.contains(std::string(word));
  }

  // Returns the model's own slot by reference, so what a caller stores here is what the model sees
  // and what reset_query clears.
  std::optional<kernel::Observation>& observation_slot() override { return model_.observation_slot(); }
  Result<std::optional<source::WordId>> vocabulary_id(std::string_view span,
                                                      const ImeQueryToken* token) override {
    // The token is handed on as it is, here and in the other forwards that take one, so any
    // cancellation inside these calls is up to the model.
    return model_.vocabulary_id(span, token);
  }
  Result<std::uint64_t> evidence_at(std::string_view run, std::size_t byte_offset, bool digit,
                                    const ImeQueryToken* token) override {
    return model_.evidence_at(run, byte_offset, digit, token);
  }
  Result<scaled::Interval> q(std::uint64_t evidence, const source::Context& context, source::WordId word,
                             const ImeQueryToken* token) override {
    return model_.q(evidence, context, word, token);
  }
  Result<numeric::Rational> q_numeric(std::uint64_t evidence, const source::Context& context,
                                      source::WordId word, numeric::Arithmetic& arithmetic) override {
    return model_.q_numeric(evidence, context, word, arithmetic);
  }
  Result<std::map<char32_t, scaled::Interval>> buckets(std::uint64_t evidence, const source::Context& context,
                                                       std::string_view span,
                                                       const ImeQueryToken* token) override {
    return model_.buckets(evidence, context, span, token);
  }
  Result<source::NumericFactors<scaled::Interval>> factors_numeric(std::uint64_t evidence,
                                                                   const source::Context& context,
                                                                   std::string_view remainder,
                                                                   std::optional<std::string_view> host_text,
                                                                   std::optional<char32_t> requested,
                                                                   numeric::Arithmetic& arithmetic) override {
    // The interval and the exact version take the same arguments and differ in the number type of
    // the result. Each must go to its own counterpart in the model, or interval and exact results
    // would no longer describe the same distribution.
    return model_.factors_numeric(evidence, context, remainder, host_text, requested, arithmetic);
  }
  Result<source::NumericFactors<numeric::Rational>> factors_exact(std::uint64_t evidence,
                                                                  const source::Context& context,
                                                                  std::string_view remainder,
                                                                  std::optional<std::string_view> host_text,
                                                                  std::optional<char32_t> requested,
                                                                  numeric::Arithmetic& arithmetic) override {
    return model_.factors_exact(evidence, context, remainder, host_text, requested, arithmetic);
  }
  Status add_unigram(numeric::Projection<scaled::Interval>& projection, const source::FilteredPrefix& prefix,
                     const scaled::Interval& weight, bool whole_vocabulary,
                     numeric::Arithmetic& arithmetic) override {
    // The overload is chosen by the number type of the projection and the weight. The projection
    // is passed by reference, so the model adds to the caller's object.
    return model_.add_unigram(projection, prefix, weight, whole_vocabulary, arithmetic);
  }
  Status add_unigram(numeric::Projection<numeric::Rational>& projection, const source::FilteredPrefix& prefix,
                     const numeric::Rational& weight, bool whole_vocabulary,
                     numeric::Arithmetic& arithmetic) override {
    return model_.add_unigram(projection, prefix, weight, whole_vocabulary, arithmetic);
  }
  Result<source::FactorSummary> factor_summary(std::uint64_t evidence, const source::Context& context,
                                               std::string_view remainder, std::string_view host_text,
                                               const ImeQueryToken* token) override {
    return model_.factor_summary(evidence, context, remainder, host_text, token);
  }
  std::uint64_t first_frequency(char32_t character) const override {
    return model_.first_frequency(character);
  }
  std::shared_ptr<const std::vector<kernel::FirstCharacter>> first_descending() const override {
    // Hands out shared ownership of the model's list, so a holder can keep reading it without a
    // copy.
    return model_.first_descending();
  }
  kernel::SupportCounts base_support() const override { return model_.base_support(); }
  std::uint64_t total_unigram_frequency() const override { return model_.total_unigram_frequency(); }
  Result<std::vector<std::string>> context_tokens(std::string text, const ImeQueryToken* token) override {
    // The text arrives by value and is moved on, which saves a second copy.
    return model_.context_tokens(std::move(text), token);
  }

 private:
  // Not owned. The tests create the model just before this source, so it is destroyed after it.
  FakeSource& model_;
};

}  // namespace ime::zh_prediction::search::testing
