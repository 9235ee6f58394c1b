/*
 * Supplies an in-memory word model that answers the kernel's questions with intervals or with
 * exact rationals. The constructor sorts the words and derives the totals and first-character
 * tables; rows and evidence weights are then set under word ids, which are positions in that
 * sorted list. Single-word queries go through one template and prefix queries through another, and
 * both walk the same rows in the same order before applying the evidence weight. Prefix queries
 * leave the unigram share as a separate factor, which a later step spreads over the characters.
 * Public switches bend one behaviour at a time, and the counters and the observation slot let a
 * test see what the kernel did.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/check.h"
#include "certified/zh_prediction/kernel/kernel_source.h"
#include "certified/zh_prediction/numeric/scalar.h"
#include "text/utf8.h"

namespace ime::zh_prediction::kernel::testing {

using numeric::Arithmetic;
using numeric::Projection;
using numeric::Rational;
using numeric::Scalar;
using scaled::Interval;
using source::Context;
using source::WordId;

// An n-gram row: the back-off weight backoff/total of the lower order and an
// explicit coefficient coefficient/total per lexicon word.
struct Row {
  // The defaults describe a neutral row: a back-off of 1/1 and no explicit mass. Coefficients are
  // keyed by the word's index in the sorted list, and a missing key counts as zero. Nothing
  // requires backoff plus coefficients to equal total, but total is a denominator and must not be
  // zero.
  std::uint64_t backoff = 1;
  std::uint64_t total = 1;
  std::map<std::uint32_t, std::uint64_t> coefficients;
};

// A small word model that computes everything the kernel asks in both number
// systems from the same integers, so its intervals enclose its exact values
// by construction. The probability of word w after a context:
//   q(w) = s·(r2·(r1·0 + c1(w)/t1) + c2(w)/t2) + s·r2·r1·count(w)/T
// with the bigram row of the last word (r1 = backoff/total, c1, t1), then
// the trigram row of both words, then the position's evidence weight s.
class FakeSource final : public KernelSource {
 public:
  // The text must not be empty, because the constructor reads its first character. A count of zero
  // is allowed: the word can still be looked up and matched as a token, but brings no unigram
  // mass.
  struct Word {
    std::string text;
    std::uint64_t count;
  };

  // Words in any order; they are sorted by bytes as a lexicon is.
  explicit FakeSource(std::vector<Word> words) : words_(std::move(words)) {
    // The binary search in index_of and the contiguous range in prefix_of both depend on this
    // order. std::string compares bytes as unsigned values, so for UTF-8 it is also code point
    // order. Equal texts are not merged.
    std::sort(words_.begin(), words_.end(), [](const Word& a, const Word& b) { return a.text < b.text; });
    for (const auto& word : words_) {
      // The total becomes the denominator of each unigram share, so a model needs at least one
      // word with a nonzero count.
      total_ += word.count;
      std::size_t at = 0;
      const char32_t first = utf8::next(word.text, at);
      first_[first] += word.count;
    }
    auto descending = std::make_shared<std::vector<FirstCharacter>>();
    for (const auto& [character, frequency] : first_) {
      // Characters whose words all have a count of zero stay in first_, but they enter neither the
      // descending table nor the support counts.
      if (frequency == 0) continue;
      descending->push_back({character, frequency});
      (character < 0x10000 ? support_.bmp : support_.astral) += 1;
    }
    // first_ is walked in code point order and the sort is stable, so equal frequencies keep that
    // order. If 国 and 𠅤 both have 2, 国 comes first.
    std::stable_sort(
        descending->begin(), descending->end(),
        [](const FirstCharacter& a, const FirstCharacter& b) { return a.frequency > b.frequency; });
    descending_ = std::move(descending);
  }

  std::optional<std::uint32_t> index_of(std::string_view text) const {
    // lower_bound finds the first word that is not less than the text, which may be a different
    // word, hence the comparison below. The distance from the beginning is the lexicon index used
    // by the ids and the coefficients.
    const auto at = std::lower_bound(words_.begin(), words_.end(), text,
                                     [](const Word& word, std::string_view t) { return word.text < t; });
    if (at == words_.end() || at->text != text) return std::nullopt;
    return static_cast<std::uint32_t>(at - words_.begin());
  }
  // Dereferences the lookup unchecked, so the text must be a word of the model.
  WordId id(std::string_view text) const { return WordId::lexicon(*index_of(text)); }

  // Rows are keyed by the last word (bigram) and by both words (trigram).
  void set_bigram(WordId near, Row row) { bigrams_[near] = std::move(row); }
  // The key puts the earlier word first. Setting a pair again replaces its row.
  void set_trigram(WordId far, WordId near, Row row) { trigrams_[{far, near}] = std::move(row); }
  // Evidence weight s = numerator/denominator of an evidence id; ids without
  // one are neutral (s = 1). A position's id is its character index modulo
  // `evidence_cycle`, plus `digit_evidence` for a first position after a digit.
  void set_evidence(std::uint64_t id, std::uint64_t numerator, std::uint64_t denominator) {
    // A numerator of zero is allowed and takes all mass from the positions with this id.
    evidence_[id] = {numerator, denominator};
  }
  // Used as a modulus, so it must not be zero. With the default of 1 each position gets id 0,
  // unless digit_evidence is added.
  std::uint64_t evidence_cycle = 1;
  std::uint64_t digit_evidence = 0;
  // Widens every interval factor down to zero: still an enclosure, but no
  // mass is then bounded away from zero.
  bool lower_bounds_zero = false;
  // Filters out every word's unigram mass, as a filter that rejects them all.
  bool filter_everything = false;
  // Replaces only what base_support reports. The words stay as they are, so a test can make the
  // two disagree.
  std::optional<SupportCounts> support_override;
  // Tokenizes by longest vocabulary match; `tokenizer_drops_last` breaks the
  // spelling contract on purpose.
  bool tokenizer_drops_last = false;
  // Counts the interval and the exact queries together. Nothing here resets it, so tests compare
  // the value before and after a call.
  std::uint64_t q_calls = 0;
  std::uint64_t bucket_calls = 0;

  // Returned by reference so that the kernel can fill or clear it. The fake itself never reads it.
  std::optional<Observation>& observation_slot() override { return observation_; }

  Result<std::optional<WordId>> vocabulary_id(std::string_view span, const ImeQueryToken* token) override {
    IME_TRY(check(token));
    // An unknown span is a successful answer without an id, not a failure. Words with a count of
    // zero are found too.
    const auto index = index_of(span);
    if (!index) return std::optional<WordId>();
    return std::optional<WordId>(WordId::lexicon(*index));
  }

  Result<std::uint64_t> evidence_at(std::string_view run, std::size_t byte_offset, bool digit,
                                    const ImeQueryToken* token) override {
    IME_TRY(check(token));
    // Turns the byte offset into a character index, so the offset must fall on a character
    // boundary. In 我们是 the offset 6 is index 2; with a cycle of 3 that gives id 2, and with a
    // digit_evidence of 5 and the digit flag it gives 7.
    std::uint64_t characters = 0;
    for (std::size_t at = 0; at < byte_offset; ++characters) utf8::next(run, at);
    return characters % evidence_cycle + (digit ? digit_evidence : 0);
  }

  Result<Interval> q(std::uint64_t evidence, const Context& context, WordId word,
                     const ImeQueryToken* token) override {
    ++q_calls;
    // The interval query has no statistics to hand back, so they go to a local object. The token
    // still matters, because the template checks it through the arithmetic.
    numeric::ExactStats unused;
    Arithmetic arithmetic(unused, token);
    return q_generic<Interval>(evidence, context, word, arithmetic);
  }
  Result<Rational> q_numeric(std::uint64_t evidence, const Context& context, WordId word,
                             Arithmetic& arithmetic) override {
    ++q_calls;
    // Uses the caller's arithmetic, so its statistics, limits and token apply to this work.
    return q_generic<Rational>(evidence, context, word, arithmetic);
  }

  Result<std::map<char32_t, Interval>> buckets(std::uint64_t evidence, const Context& context,
                                               std::string_view span, const ImeQueryToken* token) override {
    ++bucket_calls;
    numeric::ExactStats unused;
    Arithmetic arithmetic(unused, token);
    IME_TRY_ASSIGN(factors, factors_generic<Interval>(evidence, context, span, std::nullopt, arithmetic));
    // After a row with a back-off of 0 the unigram weight is zero, and only the explicit
    // continuations are returned. Otherwise the prefix's unigram shares are added to the same
    // projection before it is copied out.
    if (!Interval::is_zero(factors.unigram_weight))
      IME_TRY(add_unigram(factors.projection, *factors.prefix, factors.unigram_weight, false, arithmetic));
    std::map<char32_t, Interval> out;
    for (const auto& entry : factors.projection.entries()) out.emplace(entry.character, entry.mass);
    return out;
  }

  Result<source::NumericFactors<Interval>> factors_numeric(std::uint64_t evidence, const Context& context,
                                                           std::string_view remainder,
                                                           std::optional<std::string_view>,
                                                           std::optional<char32_t> requested,
                                                           Arithmetic& arithmetic) override {
    // The unnamed view is ignored: the remainder alone selects the words.
    return factors_generic<Interval>(evidence, context, remainder, requested, arithmetic);
  }
  Result<source::NumericFactors<Rational>> factors_exact(std::uint64_t evidence, const Context& context,
                                                         std::string_view remainder,
                                                         std::optional<std::string_view>,
                                                         std::optional<char32_t> requested,
                                                         Arithmetic& arithmetic) override {
    return factors_generic<Rational>(evidence, context, remainder, requested, arithmetic);
  }

  Status add_unigram(Projection<Interval>& projection, const source::FilteredPrefix& prefix,
                     const Interval& weight, bool whole_vocabulary, Arithmetic& arithmetic) override {
    return add_unigram_generic(projection, prefix, weight, whole_vocabulary, arithmetic);
  }
  Status add_unigram(Projection<Rational>& projection, const source::FilteredPrefix& prefix,
                     const Rational& weight, bool whole_vocabulary, Arithmetic& arithmetic) override {
    return add_unigram_generic(projection, prefix, weight, whole_vocabulary, arithmetic);
  }

  // The best single character's explicit mass, bounded by the largest
  // endpoints of the interval projection.
  Result<source::FactorSummary> factor_summary(std::uint64_t evidence, const Context& context,
                                               std::string_view remainder, std::string_view,
                                               const ImeQueryToken* token) override {
    numeric::ExactStats unused;
    Arithmetic arithmetic(unused, token);
    IME_TRY_ASSIGN(factors,
                   factors_generic<Interval>(evidence, context, remainder, std::nullopt, arithmetic));
    source::FactorSummary summary;
    summary.unigram_weight = factors.unigram_weight;
    summary.mass = factors.mass;
    // The two ends are maximised separately and may come from different characters: [2,5] and
    // [3,4] give [3,5]. The largest exact mass still lies inside, as it is at least the greatest
    // lower end and at most the greatest upper end.
    for (const auto& entry : factors.projection.entries()) {
      summary.max_mass.lo = std::max(summary.max_mass.lo, entry.mass.lo);
      summary.max_mass.hi = std::max(summary.max_mass.hi, entry.mass.hi);
    }
    // The mass is what the filter left, while the maximum below comes from the unfiltered groups.
    // It therefore bounds the filtered maximum from above rather than equalling it.
    summary.unigram_mass = factors.prefix->remaining;
    summary.unigram_max = factors.prefix->index->max_group_mass;
    return summary;
  }

  std::uint64_t first_frequency(char32_t character) const override {
    const auto at = first_.find(character);
    // An unknown character and one whose words all have a count of zero give the same answer.
    return at == first_.end() ? 0 : at->second;
  }
  std::shared_ptr<const std::vector<FirstCharacter>> first_descending() const override { return descending_; }
  SupportCounts base_support() const override { return support_override.value_or(support_); }
  std::uint64_t total_unigram_frequency() const override { return total_; }

  Result<std::vector<std::string>> context_tokens(std::string text, const ImeQueryToken* token) override {
    if (cancelled(token)) return fail(kCancelled);
    std::vector<std::string> tokens;
    for (std::size_t at = 0; at < text.size();) {
      // The end starts one character on, so an unknown character becomes a token of its own and
      // the loop always advances. Longer spans are tried to the end of the text even when a
      // shorter one is no word, and the last hit wins. With 你 and 你好 as words, 你好人 splits into 你好
      // and 人.
      std::size_t end = at;
      utf8::next(text, end);
      for (std::size_t longer = end; longer < text.size();) {
        utf8::next(text, longer);
        if (index_of(std::string_view(text).substr(at, longer - at))) end = longer;
      }
      tokens.push_back(text.substr(at, end - at));
      at = end;
    }
    // The tokens joined together no longer spell the text.
    if (tokenizer_drops_last && !tokens.empty()) tokens.pop_back();
    return tokens;
  }

 private:
  struct EvidenceWeight {
    std::uint64_t numerator;
    std::uint64_t denominator;
  };

  template <class N>
  Result<N> widen(N value) const {
    // Exact values pass through untouched. An interval keeps its upper end, so lowering the other
    // end to zero still encloses the exact value.
    if constexpr (std::is_same_v<N, Interval>) {
      if (lower_bounds_zero) value.lo = scaled::Bound::zero();
    }
    return value;
  }

  // The rows a context backs off through, bigram first.
  std::vector<const Row*> rows(const Context& context) const {
    // The order matters: each later row scales everything gathered so far, so the trigram's own
    // coefficients are not scaled by the bigram's back-off. A missing row is skipped, which equals
    // a back-off of 1 with no explicit mass. The pointers refer into the maps and last only while
    // the rows are left alone.
    std::vector<const Row*> found;
    if (const auto bigram = bigrams_.find(context.near); bigram != bigrams_.end())
      found.push_back(&bigram->second);
    if (context.far) {
      if (const auto trigram = trigrams_.find({*context.far, context.near}); trigram != trigrams_.end())
        found.push_back(&trigram->second);
    }
    return found;
  }

  template <class N>
  Result<std::optional<N>> evidence_weight(std::uint64_t evidence, Arithmetic& arithmetic) const {
    const auto at = evidence_.find(evidence);
    // No entry is reported as an empty optional rather than as one, so the callers leave out the
    // multiplication altogether.
    if (at == evidence_.end()) return std::optional<N>();
    IME_TRY_ASSIGN(weight, Scalar<N>::ratio(at->second.numerator, at->second.denominator, arithmetic));
    return std::optional<N>(std::move(weight));
  }

  // Keeps two running values: the weight that will multiply the unigram share, and the explicit
  // mass of this word. With one row of back-off 1/3 and coefficient 1/3, a word counted 5 times
  // out of 83 and no evidence weight, the result is 1/3 + 1/3·5/83 = 88/249.
  template <class N>
  Result<N> q_generic(std::uint64_t evidence, const Context& context, WordId word, Arithmetic& arithmetic) {
    using S = Scalar<N>;
    IME_TRY(arithmetic.check());
    N weight = S::one();
    N mass = S::zero();
    for (const Row* row : rows(context)) {
      IME_TRY_ASSIGN(r, S::ratio(row->backoff, row->total, arithmetic));
      IME_TRY_ASSIGN(scaled_weight, S::times(r, weight, arithmetic));
      IME_TRY_ASSIGN(scaled_mass, S::times(r, mass, arithmetic));
      const auto coefficient = row->coefficients.find(word.index);
      IME_TRY_ASSIGN(part, S::ratio(coefficient == row->coefficients.end() ? 0 : coefficient->second,
                                    row->total, arithmetic));
      IME_TRY_ASSIGN(sum, S::plus(scaled_mass, part, arithmetic));
      weight = std::move(scaled_weight);
      mass = std::move(sum);
    }
    IME_TRY_ASSIGN(s, evidence_weight<N>(evidence, arithmetic));
    if (s) {
      IME_TRY_ASSIGN(scaled_weight, S::times(*s, weight, arithmetic));
      IME_TRY_ASSIGN(scaled_mass, S::times(*s, mass, arithmetic));
      weight = std::move(scaled_weight);
      mass = std::move(scaled_mass);
    }
    // Reads the word list directly, so the id must be a lexicon word and not one of the special
    // contexts. filter_everything has no effect on this path.
    IME_TRY_ASSIGN(share, S::ratio(words_[word.index].count, total_, arithmetic));
    IME_TRY_ASSIGN(unigram, S::times(weight, share, arithmetic));
    IME_TRY_ASSIGN(value, S::plus(mass, unigram, arithmetic));
    return widen(std::move(value));
  }

  // The words that strictly extend the prefix, grouped by the character
  // after it.
  std::shared_ptr<const source::FilteredPrefix> prefix_of(std::string_view prefix) const {
    // Sorting puts a word equal to the prefix before all its extensions and keeps the extensions
    // together, so [lo, hi) covers exactly the matching words. An empty prefix groups the whole
    // lexicon by first character.
    auto index = std::make_shared<source::PrefixIndex>();
    auto filtered = std::make_shared<source::FilteredPrefix>();
    bool first = true;
    for (std::uint32_t i = 0; i < words_.size(); ++i) {
      const std::string& text = words_[i].text;
      if (text.size() <= prefix.size() || !text.starts_with(prefix)) continue;
      if (first) index->lo = i;
      first = false;
      index->hi = i + 1;
      // Reading starts right behind the prefix, which must therefore end on a character boundary.
      std::size_t at = prefix.size();
      const char32_t next = utf8::next(text, at);
      // Words with the same next character are neighbours, so looking at the last group is enough.
      // After 中, the words 中国 with 7 and 中国人 with 5 form one group 国 with mass 12. A word with a
      // count of zero still opens a group.
      if (index->groups.empty() || index->groups.back().character != next) index->groups.push_back({next, 0});
      index->groups.back().mass += words_[i].count;
      filtered->remaining += words_[i].count;
    }
    // The filter is recorded as removed mass beside the index, whose groups and maximum keep their
    // unfiltered values. Removing the full mass of each group must go with setting the remaining
    // sum to zero, or the two would contradict each other.
    for (const auto& group : index->groups) {
      index->max_group_mass = std::max(index->max_group_mass, group.mass);
      if (filter_everything) filtered->removed[group.character] = group.mass;
    }
    if (filter_everything) filtered->remaining = 0;
    filtered->index = std::move(index);
    return filtered;
  }

  // Runs the recursion of q_generic for all words that extend the prefix at once. The projection
  // holds explicit mass per next character, mass holds its sum, and the unigram part stays a bare
  // weight. With an empty prefix and one row of back-off 1/4 and coefficients 2/4 for 是 and 1/4
  // for 的, mass is 3/4 and the weight is 1/4.
  template <class N>
  Result<source::NumericFactors<N>> factors_generic(std::uint64_t evidence, const Context& context,
                                                    std::string_view prefix,
                                                    std::optional<char32_t> requested,
                                                    Arithmetic& arithmetic) {
    using S = Scalar<N>;
    IME_TRY(arithmetic.check());
    source::NumericFactors<N> factors{Projection<N>(requested), prefix_of(prefix), S::one(), S::zero()};
    const source::PrefixIndex& index = *factors.prefix->index;
    for (const Row* row : rows(context)) {
      IME_TRY_ASSIGN(r, S::ratio(row->backoff, row->total, arithmetic));
      IME_TRY_ASSIGN(weight, S::times(r, factors.unigram_weight, arithmetic));
      IME_TRY_ASSIGN(mass, S::times(r, factors.mass, arithmetic));
      // Earlier mass must be scaled before this row's parts are added, or the new coefficients
      // would be backed off as well. An earlier 1/2 followed by a row with back-off 1/3 and
      // coefficient 1/3 gives 1/6 + 1/3 = 1/2.
      IME_TRY(factors.projection.scale(r, arithmetic));
      std::map<char32_t, std::uint64_t> by_character;
      // Sums the coefficients of all extensions, also those skipped below when one character is
      // requested. The mass is therefore the same whichever character is asked for.
      std::uint64_t sum = 0;
      for (std::uint32_t i = index.lo; i < index.hi; ++i) {
        const auto coefficient = row->coefficients.find(i);
        if (coefficient == row->coefficients.end()) continue;
        std::size_t at = prefix.size();
        by_character[utf8::next(words_[i].text, at)] += coefficient->second;
        sum += coefficient->second;
      }
      std::vector<typename Projection<N>::Entry> list;
      for (const auto& [character, coefficients] : by_character) {
        if (requested && character != *requested) continue;
        IME_TRY_ASSIGN(part, S::ratio(coefficients, row->total, arithmetic));
        list.push_back({character, std::move(part)});
      }
      // The map iterates in ascending character order, which gives add_sorted its sorted list.
      IME_TRY(factors.projection.add_sorted(std::move(list), arithmetic));
      IME_TRY_ASSIGN(part, S::ratio(sum, row->total, arithmetic));
      IME_TRY_ASSIGN(total_mass, S::plus(mass, part, arithmetic));
      factors.unigram_weight = std::move(weight);
      factors.mass = std::move(total_mass);
    }
    IME_TRY_ASSIGN(s, evidence_weight<N>(evidence, arithmetic));
    if (s) {
      IME_TRY_ASSIGN(weight, S::times(*s, factors.unigram_weight, arithmetic));
      IME_TRY_ASSIGN(mass, S::times(*s, factors.mass, arithmetic));
      IME_TRY(factors.projection.scale(*s, arithmetic));
      factors.unigram_weight = std::move(weight);
      factors.mass = std::move(mass);
    }
    // Zero coefficients or a zero weight can leave entries without mass. They are dropped before
    // the widening below, so the choice rests on the values as computed and not on the lowered
    // ends.
    IME_TRY(factors.projection.remove_zeros(arithmetic));
    if constexpr (std::is_same_v<N, Interval>) {
      if (lower_bounds_zero) {
        factors.unigram_weight.lo = scaled::Bound::zero();
        factors.mass.lo = scaled::Bound::zero();
        // Built with the same requested character, so a projection for a single character stays
        // one.
        Projection<N> widened(requested);
        for (auto entry : factors.projection.entries()) {
          entry.mass.lo = scaled::Bound::zero();
          IME_TRY(widened.add(entry.character, entry.mass, arithmetic));
        }
        factors.projection = std::move(widened);
      }
    }
    return factors;
  }

  // Adds weight·remaining/total_ to the characters of the projection. Which characters are visited
  // depends on the mode: the requested one, those that can follow the prefix, or, for the whole
  // vocabulary, those already listed or touched by the filter.
  template <class N>
  Status add_unigram_generic(Projection<N>& projection, const source::FilteredPrefix& prefix, const N& weight,
                             bool whole_vocabulary, Arithmetic& arithmetic) const {
    using S = Scalar<N>;
    // A character without a group has mass zero. The unsigned subtraction cannot wrap for a prefix
    // built by prefix_of, because it removes no more than the group's own mass.
    const auto remaining = [&](char32_t character) {
      std::uint64_t mass = 0;
      for (const auto& group : prefix.index->groups) {
        if (group.character == character) mass = group.mass;
      }
      const auto removed = prefix.removed.find(character);
      return mass - (removed == prefix.removed.end() ? 0 : removed->second);
    };
    // Divides by the total of the whole model, not by the mass under the prefix, so shares of
    // different prefixes stay comparable.
    const auto share = [&](std::uint64_t mass) -> Result<N> {
      IME_TRY_ASSIGN(ratio, S::ratio(mass, total_, arithmetic));
      return S::times(weight, ratio, arithmetic);
    };
    if (projection.single()) {
      IME_TRY(arithmetic.check());
      const char32_t character = *projection.requested();
      const std::uint64_t mass = remaining(character);
      // For a prefix a missing character adds nothing. For the whole vocabulary it still gets an
      // entry with a zero share.
      if (!whole_vocabulary && mass == 0) return {};
      IME_TRY_ASSIGN(part, share(mass));
      return projection.add(character, std::move(part), arithmetic);
    }
    if (!whole_vocabulary) {
      std::vector<typename Projection<N>::Entry> list;
      for (const auto& group : prefix.index->groups) {
        IME_TRY(arithmetic.check());
        const std::uint64_t mass = remaining(group.character);
        if (mass == 0) continue;
        IME_TRY_ASSIGN(part, share(mass));
        list.push_back({group.character, std::move(part)});
      }
      return projection.add_sorted(std::move(list), arithmetic);
    }
    // Gives each filtered character an entry first, so the loop below visits it with its reduced
    // mass. Characters that are neither filtered nor listed get no entry, and their unigram share
    // is left to the caller.
    for (const auto& [character, removed] : prefix.removed) {
      IME_TRY(arithmetic.check());
      IME_TRY(projection.add(character, S::zero(), arithmetic));
    }
    // The shares are collected first because the projection must not change while its entries are
    // being walked.
    std::vector<typename Projection<N>::Entry> list;
    for (const auto& entry : projection.entries()) {
      IME_TRY(arithmetic.check());
      IME_TRY_ASSIGN(part, share(remaining(entry.character)));
      list.push_back({entry.character, std::move(part)});
    }
    return projection.add_sorted(std::move(list), arithmetic);
  }

  // Sorted once in the constructor. Ids, coefficients and prefix ranges all hold positions in this
  // vector, so reordering it would silently change what they mean.
  std::vector<Word> words_;
  std::uint64_t total_ = 0;
  std::map<char32_t, std::uint64_t> first_;
  // Shared and constant, so copies of the source hand out the same table.
  std::shared_ptr<const std::vector<FirstCharacter>> descending_;
  SupportCounts support_;
  std::map<WordId, Row> bigrams_;
  std::map<std::pair<WordId, WordId>, Row> trigrams_;
  std::map<std::uint64_t, EvidenceWeight> evidence_;
  std::optional<Observation> observation_;
};

}  // namespace ime::zh_prediction::kernel::testing
