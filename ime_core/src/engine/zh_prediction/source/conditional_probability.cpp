// The probability of one word after a two-word context, in both number
// systems, and the first-character masses.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/saturating_add.h"
#include "certified/zh_prediction/check.h"
#include "certified/zh_prediction/numeric/exact_stats.h"
#include "certified/zh_prediction/numeric/scalar.h"
#include "engine/engine/engine.h"
#include "engine/zh_prediction/source/source.h"

namespace ime::zh_prediction::source {

namespace {

using numeric::Scalar;

// The shifted copies of the seed make the result depend on order, so the same two words in swapped
// context positions normally hash differently.
std::size_t mix(std::size_t seed, std::uint64_t value) {
  return seed ^ (std::hash<std::uint64_t>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// The kind sits above the low 32 bits that hold the index, so words of different kinds with the
// same index stay apart: kind value 1 with index 5 gives 4294967301.
std::uint64_t word_bits(WordId word) {
  return std::uint64_t{static_cast<std::uint8_t>(word.kind)} << 32 | word.index;
}

}  // namespace

// Covers all the parts q puts into a key. A part added to the key that changes the probability
// must also take part in key equality, or the cache would return another query's value.
std::size_t Source::QKeyHash::operator()(const kernel::QKey& key) const {
  std::size_t seed = std::hash<std::uint64_t>{}(key.evidence);
  // An absent earlier word hashes apart from every word id.
  seed = mix(seed, key.context.far ? word_bits(*key.context.far) : ~std::uint64_t{0});
  seed = mix(seed, word_bits(key.context.near));
  return mix(seed, word_bits(key.word));
}

// Starts from the word's share of all unigram counts and refines it with the bigram row, then the
// trigram row: coefficient / total + backoff / total * lower. With a unigram share of 1/100 and a
// bigram row of total 10, coefficient 3 and backoff 2, p becomes 0.3 + 0.2 * 0.01 = 0.302.
// Evidence then scales p by its static weight and adds the weight it gives this word.
template <class N>
Result<N> Source::conditional(std::uint64_t evidence, const Context& context, WordId target,
                              numeric::Arithmetic& arithmetic) {
  IME_TRY(check_context(context));
  // A marker as target fails here: it has no text.
  IME_TRY(surface(target));

  // A target outside the lexicon has no counts, so it keeps zero here and can gain probability
  // through the evidence row alone.
  N p = Scalar<N>::zero();
  if (target.kind == WordId::Kind::kLexicon) {
    IME_TRY_ASSIGN(context_rows, rows(context, arithmetic.token()));
    saturating_add(stats_.unigram_items);
    const format::Lexicon& lexicon = engine_->assets().lexicon;
    IME_TRY(arithmetic.check());
    IME_TRY_ASSIGN(unigram, Scalar<N>::ratio(lexicon.unigram(target.index), lexicon.uni_total(), arithmetic));
    p = std::move(unigram);
    // Each present order interpolates with the one below it, lower first.
    for (const std::shared_ptr<const Row>& row : {context_rows.bigram, context_rows.trigram}) {
      if (!row) continue;
      const auto entries = row->entries();
      // The binary search needs the row's entries in ascending word id. A word the row does not
      // list gets coefficient 0 and keeps just the backed-off share.
      const auto found = std::lower_bound(
          entries.begin(), entries.end(), target.index,
          [](const format::Row& entry, std::uint32_t index) { return entry.word_id < index; });
      const std::uint32_t coefficient =
          found != entries.end() && found->word_id == target.index ? found->value : 0;
      IME_TRY_ASSIGN(observed, Scalar<N>::ratio(coefficient, row->total(), arithmetic));
      IME_TRY_ASSIGN(backoff, Scalar<N>::ratio(row->backoff(), row->total(), arithmetic));
      IME_TRY_ASSIGN(lower, Scalar<N>::times(backoff, p, arithmetic));
      IME_TRY_ASSIGN(mixed, Scalar<N>::plus(observed, lower, arithmetic));
      p = std::move(mixed);
    }
  }

  IME_TRY_ASSIGN(evidence_row, catalog_.row(evidence));
  // A neutral row leaves p untouched, so the scaling and the added weight are both skipped.
  if (evidence_row->is_neutral()) return p;
  IME_TRY_ASSIGN(static_weight, evidence_row->static_weight<N>(arithmetic));
  IME_TRY_ASSIGN(scaled, Scalar<N>::times(static_weight, p, arithmetic));
  IME_TRY_ASSIGN(word_weight, evidence_row->word_weight<N>(target, arithmetic));
  return Scalar<N>::plus(scaled, word_weight, arithmetic);
}

// Looks in the cache before computing. The first token check comes before the lookup, so a
// cancelled query fails even when its value is cached.
Result<scaled::Interval> Source::q(std::uint64_t evidence, const Context& context, WordId target,
                                   const ImeQueryToken* token) {
  IME_TRY(check(token));
  saturating_add(stats_.q_calls);
  kernel::QKey key{evidence, context, target};
  if (const auto cached = q_cache_.find(key); cached != q_cache_.end()) {
    saturating_add(stats_.q_cache_hits);
    return cached->second;
  }
  saturating_add(stats_.q_cache_misses);
  IME_TRY(check(token));
  // The interval steps need only the token; the integers of an evidence
  // weight are enclosed without an exact bit budget.
  numeric::ExactStats unbudgeted;
  numeric::Arithmetic arithmetic(unbudgeted, token);
  IME_TRY_ASSIGN(value, conditional<scaled::Interval>(evidence, context, target, arithmetic));
  // A value finished after the token fired is dropped, not cached.
  IME_TRY(check(token));
  // The key is moved away here, so nothing after this line may read it. Failed computations return
  // earlier and leave no entry.
  q_cache_.emplace(std::move(key), value);
  saturating_add(stats_.q_cache_entries);
  return value;
}

// Runs the same formula as q in exact rationals. It neither reads nor fills q_cache_, and it works
// within the caller's arithmetic, so each call computes afresh.
Result<numeric::Rational> Source::q_numeric(std::uint64_t evidence, const Context& context, WordId target,
                                            numeric::Arithmetic& arithmetic) {
  IME_TRY(arithmetic.check());
  return conditional<numeric::Rational>(evidence, context, target, arithmetic);
}

// Binary search over the root groups, which must be in ascending character order. A character that
// begins no group gives 0.
std::uint64_t Source::first_frequency(char32_t character) const {
  const std::vector<PrefixIndex::Group>& groups = root_->groups;
  const auto found =
      std::lower_bound(groups.begin(), groups.end(), character,
                       [](const PrefixIndex::Group& group, char32_t c) { return group.character < c; });
  return found != groups.end() && found->character == character ? found->mass : 0;
}

}  // namespace ime::zh_prediction::source
