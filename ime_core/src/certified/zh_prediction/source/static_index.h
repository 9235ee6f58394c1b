#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/source/filtered_prefix.h"

namespace ime::format {
class Lexicon;
}

namespace ime::zh_prediction::source {

inline constexpr const char* kNotChineseSourceLexicon = "source adapter requires a Chinese source-v5 lexicon";
inline constexpr const char* kMissingProbabilityScale = "stored source probability scale is missing";
inline constexpr const char* kInvalidVocabularySize = "invalid vocabulary size or reserved ID collision";
inline constexpr const char* kResourceAllocationFailed = "resource_allocation_failed";
inline constexpr const char* kEmptyWord = "empty word in source vocabulary";
inline constexpr const char* kInvalidStaticWordTarget = "invalid_static_word_target";
inline constexpr const char* kUnorderedWords = "source words are not strictly lexicographically ordered";
inline constexpr const char* kUnigramSumOverflow = "unigram sum overflow";
inline constexpr const char* kFirstCharacterMassOverflow = "first-character mass overflow";
inline constexpr const char* kStoredTotalMismatch =
    "stored total unigram frequency does not match complete vocabulary";

// The vocabulary's largest size: the ids 0xFFFFFFFE (a word outside the
// lexicon) and 0xFFFFFFFF (the sentence start) name contexts, never words.
inline constexpr std::uint64_t kMaxVocabulary = 0xFFFFFFFD;

// What prediction needs of the lexicon's unigram side, derived once per set
// of engine assets and shared by every source over them. Immutable.
struct StaticIndex {
  // Entry i: the summed unigram counts of vocabulary indexes below i (V + 1
  // entries, the last one the stored total). The mass of any index range is
  // one subtraction.
  std::shared_ptr<const std::vector<std::uint64_t>> prefix_sums;
  // The first character of every word.
  std::shared_ptr<const std::vector<char32_t>> first_chars;
  // The extensions of the empty prefix: the whole vocabulary grouped by first
  // character, groups of zero mass included.
  std::shared_ptr<const PrefixIndex> root;
  // The root's groups of non-zero mass by descending mass, ties by ascending
  // character.
  std::shared_ptr<const std::vector<PrefixIndex::Group>> first_descending;
  std::uint64_t scale = 0;          // the lexicon's probability scale, non-zero
  std::uint64_t bmp_groups = 0;     // first_descending entries below U+10000
  std::uint64_t astral_groups = 0;  // first_descending entries at U+10000 or above
  std::uint64_t words = 0;          // V
  std::uint64_t build_ns = 0;       // saturating
  std::uint64_t index_bytes = 0;

  // One pass over the lexicon's words. Fails with the texts above or
  // "cancelled".
  static Result<StaticIndex> build(const format::Lexicon& lexicon, const ImeQueryToken* token);
};

// Builds a static index word by word, checking on the way that the
// vocabulary is what binary searches over word bytes rely on.
class StaticIndexBuilder {
 public:
  // Checks the lexicon's header values and reserves the tables of `words`
  // entries; the build time runs from here.
  static Result<StaticIndexBuilder> start(std::string_view lang, std::uint32_t version,
                                          std::optional<std::uint32_t> scale, std::uint64_t words);

  // The next word in vocabulary order with its unigram count.
  Status add(std::string_view word, std::uint32_t unigram, const ImeQueryToken* token);

  // The index of the words added, whose counts must add up to the lexicon's
  // stored total, which must be non-zero.
  Result<StaticIndex> finish(std::uint64_t stored_total);

 private:
  StaticIndexBuilder() = default;

  std::chrono::steady_clock::time_point start_;
  std::uint64_t scale_ = 0;
  std::vector<std::uint64_t> prefix_sums_;
  std::vector<char32_t> first_chars_;
  std::vector<PrefixIndex::Group> groups_;
  std::optional<PrefixIndex::Group> pending_;
  std::string previous_;  // reused buffer of the last word added
};

}  // namespace ime::zh_prediction::source
