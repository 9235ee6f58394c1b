/*
 * Computes exact word probabilities one character at a time, then ranks words by what they add
 * beyond the texts already accepted. Comparing ranks both words, ranking first fills the
 * probability store for the word and the accepted texts that extend it, and the final arithmetic
 * reads word probabilities from that store alone. Stored values are keyed by text without the host
 * or source, so an evaluator must stay with one host and one source.
 */
#include "certified/zh_prediction/exact/evaluator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/saturating_add.h"
#include "text/utf8.h"

namespace ime::zh_prediction::exact {

using numeric::Arithmetic;
using numeric::Rational;

Result<Rational> Evaluator::probability(CharacterSource& source, const kernel::Host& host,
                                        std::string_view word, Arithmetic& arithmetic) {
  IME_TRY(arithmetic.check());
  if (const Rational* stored = stored_probability(word)) {
    saturating_add(arithmetic.stats().prefix_cache_hits);
    return *stored;
  }
  if (word.empty()) return Rational::one();
  Rational p = Rational::one();
  std::size_t end = 0;
  while (end < word.size()) {
    IME_TRY(arithmetic.check());
    // Cut before the decoder moves end past the next character; the longer prefix is cut after it.
    const std::string_view prefix = word.substr(0, end);
    const char32_t character = utf8::next(word, end);
    const std::string_view next = word.substr(0, end);
    if (const Rational* stored = stored_probability(next)) {
      saturating_add(arithmetic.stats().prefix_cache_hits);
      // A stored value already covers all characters so far, so it replaces p instead of being
      // multiplied in. After "ab", asking for "ac" reuses "a" and multiplies in only the factor
      // for "c".
      p = *stored;
      continue;
    }
    IME_TRY_ASSIGN(after, host.advance(prefix));
    IME_TRY_ASSIGN(q, source.exact_character(after, character, characters_, arithmetic));
    IME_TRY_ASSIGN(product, Rational::times(p, q, arithmetic));
    p = std::move(product);
    probabilities_.emplace(std::string(next), p);
    arithmetic.stats().prefix_cache_entries = probabilities_.size();
  }
  return p;
}

Result<Rank> Evaluator::rank(CharacterSource& source, const kernel::Host& host, std::string_view word,
                             std::span<const std::string> accepted, Arithmetic& arithmetic) {
  // This must come before the lookup, since ranks are keyed by word only but depend on the whole
  // accepted list. Probabilities do not depend on it, so they are kept.
  if (!std::ranges::equal(accepted, ranked_against_)) {
    ranks_.clear();
    ranked_against_.assign(accepted.begin(), accepted.end());
  }
  if (const auto kept = ranks_.find(word); kept != ranks_.end()) return kept->second;
  IME_TRY(probability(source, host, word, arithmetic));
  for (const std::string& text : accepted) {
    if (text.starts_with(word)) IME_TRY(probability(source, host, text, arithmetic));
  }
  IME_TRY_ASSIGN(rank, rank_from_probabilities(word, *this, accepted, arithmetic));
  ranks_.emplace(std::string(word), rank);
  return rank;
}

Result<Comparison> Evaluator::compare(CharacterSource& source, const kernel::Host& host,
                                      std::string_view left, std::string_view right,
                                      std::span<const std::string> accepted, Arithmetic& arithmetic) {
  IME_TRY_ASSIGN(left_rank, rank(source, host, left, accepted, arithmetic));
  IME_TRY_ASSIGN(right_rank, rank(source, host, right, accepted, arithmetic));
  IME_TRY_ASSIGN(decision, Rank::compare(left_rank, left, right_rank, right, arithmetic));
  return Comparison{std::move(left_rank), std::move(right_rank), std::string(left),
                    std::string(right),   decision.order,        decision.key};
}

// The pointer survives later inserts, because unordered_map does not move its elements on a rehash
// and no method here erases a probability.
const Rational* Evaluator::stored_probability(std::string_view word) const {
  const auto found = probabilities_.find(word);
  return found == probabilities_.end() ? nullptr : &found->second;
}

Result<Rank> rank_from_probabilities(std::string_view word, const Evaluator& evaluator,
                                     std::span<const std::string> accepted, Arithmetic& arithmetic) {
  const std::uint64_t characters = utf8::count(word);
  // Characters an accepted text that begins the word already offers.
  std::uint64_t offered = 0;
  for (const std::string& text : accepted) {
    // The longest such text decides: accepted texts of 1 and 3 characters that begin a word of 5
    // leave 2 to add.
    if (word.starts_with(text)) offered = std::max<std::uint64_t>(offered, utf8::count(text));
  }
  // The extensions' mass is counted once per shortest extension: a longer
  // one lies inside the mass of the shorter one it begins with.
  const auto extends = [&](const std::string& text) { return text.starts_with(word); };
  const auto shadowed = [&](const std::string& text) {
    return std::ranges::any_of(accepted, [&](const std::string& other) {
      return extends(other) && other.size() < text.size() && text.starts_with(other);
    });
  };
  const Rational* word_probability = evaluator.stored_probability(word);
  if (word_probability == nullptr) return fail(kMissingCandidate);
  Rational extensions;
  for (const std::string& text : accepted) {
    if (!extends(text) || shadowed(text)) continue;
    const Rational* extension = evaluator.stored_probability(text);
    if (extension == nullptr) return fail(kMissingDescendant);
    IME_TRY_ASSIGN(sum, Rational::plus(extensions, *extension, arithmetic));
    extensions = std::move(sum);
  }
  // With word "a" at 0.5 and accepted "ab" at 0.3 and "abc" at 0.1, only "ab" is subtracted,
  // leaving 0.2.
  IME_TRY_ASSIGN(marginal, word_probability->subtract(extensions, arithmetic));
  IME_TRY(arithmetic.check());
  // A text that begins the word cannot hold more characters than it, so this unsigned difference
  // does not wrap. It is 0 when the word itself was accepted, which makes the gain 0.
  IME_TRY_ASSIGN(added, Rational::ratio(characters - offered, 1, arithmetic));
  IME_TRY_ASSIGN(gain, Rational::times(marginal, added, arithmetic));
  IME_TRY_ASSIGN(count, Rational::ratio(characters, 1, arithmetic));
  IME_TRY_ASSIGN(utility, Rational::times(*word_probability, count, arithmetic));
  return Rank{std::move(gain), std::move(utility), *word_probability};
}

}  // namespace ime::zh_prediction::exact
