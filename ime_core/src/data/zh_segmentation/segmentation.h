#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/lazy_slot.h"
#include "base/little_endian.h"
#include "base/query_token.h"
#include "base/result.h"
#include "data/format/lexicon.h"

namespace ime::zh_segmentation {

// One piece of a segmented text and its count in the table (0 when the
// table does not list it).
struct Piece {
  std::string text;
  std::uint32_t count = 0;
  friend bool operator==(const Piece&, const Piece&) = default;
};

// The vocabulary words that begin with one character: ids [start, end), and
// the character's own word, which is `start` when it exists.
struct FirstCharRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::optional<std::uint32_t> word;
  friend bool operator==(const FirstCharRange&, const FirstCharRange&) = default;
};

// The training segmentation table of a Chinese engine: how often each
// vocabulary word occurred in the text the language model was trained on,
// read from "<lang>_segmentation.tsv" (see segmentation_file.md). From it come
// the canonical segmentation of a text (the most probable split of its
// Chinese runs into words, each word on its own) and the prior of a sentence:
// how much less probable its word split is than the canonical one.
//
// Every operation takes the lexicon the table was parsed against. The table
// is read-only once parsed and may be used from any thread; only its cache of
// first-character ranges fills in as it is used.
//
// The counts are one block (`block`), read in place: the block a parse makes
// and a cache file's copy of it are the same table, so an engine maps it
// instead of parsing.
class Segmentation {
 public:
  // Refuses, with the row number where there is one: a row that is not UTF-8
  // or has no TAB, a count that is not 1 to 4294967295, a word the vocabulary
  // lacks or that was listed before, a total beyond 64 bits, no rows at all.
  static Result<Segmentation> parse(const format::Lexicon& lexicon, std::string_view text);

  // The table of `block`, as `block()` laid it out for `lexicon`, read in
  // place and kept alive by `owner`; none when it does not hold one count per
  // vocabulary word with a positive total that fits 64 bits.
  static std::optional<Segmentation> from_block(const format::Lexicon& lexicon,
                                                std::span<const std::uint8_t> block,
                                                std::shared_ptr<const void> owner);
  std::span<const std::uint8_t> block() const { return block_; }

  // The pieces whose texts, concatenated, give the text: each non-Chinese
  // run whole, each run of Chinese characters split most probably. Nothing
  // partial once cancelled.
  Result<std::vector<Piece>, QueryCancelled> canonical_controlled(const format::Lexicon& lexicon,
                                                                  std::string_view text,
                                                                  const ImeQueryToken* token) const;
  // The texts of `canonical_controlled`.
  Result<std::vector<std::string>, QueryCancelled> segment_token_controlled(const format::Lexicon& lexicon,
                                                                            std::string_view text,
                                                                            const ImeQueryToken* token) const;
  // Appends the pieces of one run of a single class to `out`; on
  // cancellation `out` may hold part of them.
  Result<void, QueryCancelled> push_run(const format::Lexicon& lexicon, std::string_view run, bool chinese,
                                        std::vector<Piece>& out, const ImeQueryToken* token) const;
  // ln(P(path's words)) − ln(P(canonical pieces)) of their concatenation
  // `text`, both as products of unigram shares, or 0 when the path is at
  // least as probable: never above 0.
  Result<double, QueryCancelled> path_prior_controlled(const format::Lexicon& lexicon, std::string_view text,
                                                       std::span<const std::string> words,
                                                       const ImeQueryToken* token) const;

  // The word's count; 0 for the empty text, a text outside the vocabulary
  // and an unlisted word.
  std::uint32_t count(const format::Lexicon& lexicon, std::string_view word) const;
  // `character` is the text of one character.
  FirstCharRange first_char_range(const format::Lexicon& lexicon, std::string_view character) const;

  double log_total() const { return log_total_; }
  // The listed count of a vocabulary word, 0 for none or an unlisted one.
  std::uint32_t listed(std::optional<std::uint32_t> word) const {
    return word ? load_le<std::uint32_t>(counts_.data() + 4 * std::size_t{*word}) : 0;
  }
  // ln(max(count, 1)) − log_total: the unigram score of a piece.
  double piece_score(std::uint32_t count) const;
  // The most characters any listed word has.
  std::size_t max_chars() const { return max_chars_; }

 private:
  // The first-character ranges of U+3000 to U+9FFF, one entry each, packed
  // as start << 32 | found << 31 | end; all ones until looked up.
  using FirstCharCache = std::unique_ptr<std::atomic<std::uint64_t>[]>;

  // `total` is the sum of the block's counts.
  Segmentation(std::shared_ptr<const void> owner, std::span<const std::uint8_t> block, std::uint64_t total);

  Result<void, QueryCancelled> push_chinese_run(const format::Lexicon& lexicon, std::string_view run,
                                                std::vector<Piece>& out, const ImeQueryToken* token) const;

  std::shared_ptr<const void> owner_;  // holds the block's bytes
  std::span<const std::uint8_t> block_;
  std::span<const std::uint8_t> counts_;  // u32 per vocabulary id
  double log_total_ = 0.0;
  std::size_t max_chars_ = 0;
  // Made on first use; entries are filled with relaxed stores, and two
  // threads that fill one entry store the same value.
  std::unique_ptr<LazySlot<FirstCharCache>> first_char_cache_;
};

}  // namespace ime::zh_segmentation
