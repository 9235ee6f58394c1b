#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "certified/zh_prediction/exact/character_source.h"
#include "certified/zh_prediction/exact/proof.h"
#include "certified/zh_prediction/exact/rank.h"
#include "certified/zh_prediction/kernel/host.h"
#include "certified/zh_prediction/kernel/kernel_scalar.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/rational.h"

namespace ime::zh_prediction::exact {

inline constexpr const char* kMissingCandidate = "missing_exact_candidate_probability";
inline constexpr const char* kMissingDescendant = "missing_exact_descendant_probability";

// Decides the order of words exactly where intervals could not, for one
// search on one thread. Exact products are expensive, so every prefix
// probability is kept for the whole search (shared by words with common
// prefixes) and every rank for the current list of accepted texts. Words
// are well-formed UTF-8. A failure leaves the entries made before it: each
// is the exact probability of its prefix and stays correct.
class Evaluator {
 public:
  // The exact probability that the text after the host begins with `word`:
  // the product of its characters' probabilities, each after the host text
  // followed by the characters before it. The empty word has probability 1
  // and is not stored. Counts `prefix_cache_hits` for every stored prefix
  // reused and sets `prefix_cache_entries` to the number stored.
  Result<numeric::Rational> probability(CharacterSource& source, const kernel::Host& host,
                                        std::string_view word, numeric::Arithmetic& arithmetic);

  // The word's rank against the accepted texts, after computing the
  // probabilities it needs (the word and every accepted text extending it).
  // Ranks are kept only while the accepted texts stay the same.
  Result<Rank> rank(CharacterSource& source, const kernel::Host& host, std::string_view word,
                    std::span<const std::string> accepted, numeric::Arithmetic& arithmetic);

  // Ranks both words and orders them as `Rank::compare` does.
  Result<Comparison> compare(CharacterSource& source, const kernel::Host& host, std::string_view left,
                             std::string_view right, std::span<const std::string> accepted,
                             numeric::Arithmetic& arithmetic);

  // The stored probability of a word or prefix, none when it was never
  // computed.
  const numeric::Rational* stored_probability(std::string_view word) const;

 private:
  // Looks texts up without copying them.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  template <class V>
  using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

  TextMap<numeric::Rational> probabilities_;
  kernel::QCache characters_;  // lent to the character source
  TextMap<Rank> ranks_;
  // The accepted texts the kept ranks were computed against. Comparing the
  // whole list, not only its length, keeps a caller that passes another
  // list of the same length from being served stale ranks.
  std::vector<std::string> ranked_against_;
};

// The rank of `word` against the accepted texts from stored probabilities
// only: "missing_exact_candidate_probability" when the word's is missing,
// "missing_exact_descendant_probability" when that of a shortest accepted
// extension is, "negative_exact_marginal_mass" when the extensions hold more
// than the word (an accepted text listed twice), "cancelled" once the token is
// set after the subtraction.
Result<Rank> rank_from_probabilities(std::string_view word, const Evaluator& evaluator,
                                     std::span<const std::string> accepted, numeric::Arithmetic& arithmetic);

}  // namespace ime::zh_prediction::exact
