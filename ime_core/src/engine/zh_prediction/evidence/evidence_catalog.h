#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/evidence/evidence_row.h"
#include "certified/zh_prediction/source/word_id.h"

namespace ime::engine {
class Engine;
}
namespace ime::format {
class Lexicon;
}

namespace ime::zh_prediction::evidence {

inline constexpr const char* kInvalidRecentGamma = "invalid_recent_gamma";
inline constexpr const char* kInvalidEvidenceTarget = "invalid_evidence_target";
inline constexpr const char* kExternalVocabularyOverflow = "external_vocabulary_size_overflow";
inline constexpr const char* kResourceAllocationFailed = "resource_allocation_failed";
inline constexpr const char* kTargetMissingFromCatalog = "evidence_target_missing_from_catalog";
inline constexpr const char* kInvalidExternalWordId = "invalid_external_word_id";
inline constexpr const char* kInvalidEvidenceId = "invalid_evidence_id";

// The personal side of one next-word prediction. It names the Chinese words
// of the user's personal and recent history that the lexicon lacks
// (external words), so that they can be predicted at all, and builds one
// evidence row per context asked about, numbered in the order built:
//   P(w) = (1 - γ) (C p(w) + A[w]) / (C + S) + γ B[w] / R
// with p the static probability, C the prior weight 7/3 of the static model,
// A the personal counts after the context (S their sum), B the recent counts
// (R their sum) and γ the engine's cache gamma; without recent counts
// P(w) = (C p(w) + A[w]) / (C + S). Every weight is summed exactly in mass
// units, so a row does not depend on the order any hash map yields.
//
// One query owns the catalog and uses it from one thread; building a row
// and clearing need exclusive access. The engine is only read, and must be
// the one the catalog was made from.
class EvidenceCatalog {
 public:
  // At most this many external words come from the personal word counts
  // (the heaviest), and at most this many of them enter the row of the empty
  // context, at a quarter of their count: the vocabulary and that row stay
  // small however large the user model grows.
  static constexpr std::size_t kMaxCountedExternalWords = 256;
  static constexpr std::size_t kMaxEmptyContextWords = 64;

  // Collects the external words. Fails with "invalid_recent_gamma" for a
  // cache gamma that is NaN, infinite or above 1 (a negative one only turns
  // recent history off), "invalid_evidence_target" for a counted pair whose
  // target is empty or holds a second U+001F or a recent word that is empty
  // or holds U+001F, and "cancelled".
  static Result<EvidenceCatalog> create(const engine::Engine& engine, const ImeQueryToken* token);

  // The index of an external word, none for any other text.
  std::optional<std::uint32_t> external_id(std::string_view word) const;
  // "invalid_external_word_id" past the end.
  Result<std::string_view> external_word(std::uint32_t index) const;
  // Ascending by bytes; the position is the word's index.
  std::span<const std::string> external_words() const { return external_words_; }

  // The lexicon word of that text, else the external word, else
  // "evidence_target_missing_from_catalog".
  Result<source::WordId> id(const format::Lexicon& lexicon, std::string_view word) const;

  // "invalid_evidence_id" for an id not issued since the last clear.
  Result<SharedEvidenceRow> row(std::size_t evidence_id) const;
  std::size_t row_count() const { return rows_.size(); }

  // The evidence id of the context's row, built on first demand. `digit`
  // (the text before ends in a number) only matters for the empty context,
  // whose row then holds the words that follow numbers instead of the
  // user's most used words. A failure leaves the rows as they were.
  Result<std::size_t> at_with_digit(const engine::Engine& engine, std::string_view context, bool digit,
                                    const ImeQueryToken* token);
  Result<std::size_t> at(const engine::Engine& engine, std::string_view context, const ImeQueryToken* token) {
    return at_with_digit(engine, context, false, token);
  }

  // Drops every row (holders keep theirs) and the ids issued; the next row
  // built is 0 again. The external words stay.
  void clear_rows();

 private:
  // (context, digit flag): the flag is kept only for the empty context.
  using RowKey = std::pair<std::string, bool>;
  struct RowKeyHash {
    std::size_t operator()(const RowKey& key) const;
  };
  // Looks words up without copying them.
  struct WordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
  };

  EvidenceCatalog() = default;
  Result<EvidenceRow> assemble(const engine::Engine& engine, std::string_view context, bool digit,
                               const ImeQueryToken* token) const;

  std::vector<std::string> external_words_;
  std::unordered_map<std::string, std::uint32_t, WordHash, std::equal_to<>> external_index_;
  std::vector<SharedEvidenceRow> rows_;
  std::unordered_map<RowKey, std::size_t, RowKeyHash> row_cache_;
};

}  // namespace ime::zh_prediction::evidence
