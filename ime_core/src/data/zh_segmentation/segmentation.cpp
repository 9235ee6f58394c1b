/*
 * Splits text into its most probable words by unigram counts and scores other splits against that
 * one. The counts live in one keyed block, either borrowed from an owner by `from_block` or built
 * from a text table by `parse`; both end in the same constructor. `canonical_controlled` cuts the
 * text into class runs, keeps each non-Chinese run whole and splits each Chinese run by dynamic
 * programming, and `path_prior_controlled` compares a caller's words with the result. Lookups of a
 * first character go through a lazily built cache keyed by the character alone, so one object must
 * be used with one lexicon throughout.
 */
#include "data/zh_segmentation/segmentation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/keyed_block.h"
#include "chinese/zh_lattice/text_table_load.h"
#include "data/zh_segmentation/context_runs.h"
#include "text/decimal_count.h"
#include "text/utf8.h"

namespace ime::zh_segmentation {
namespace {

// The cache covers the ideographs of the Basic Multilingual Plane and the CJK
// symbols before them; other first characters are looked up every time.
constexpr char32_t kCacheFirst = 0x3000;
constexpr char32_t kCacheLast = 0x9FFF;
constexpr std::size_t kCacheSize = kCacheLast - kCacheFirst + 1;
// No packed range has this value: ranges are cached only for lexicons of at most `kMaxPackedWords`
// words, so the upper half is never all ones.
constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
constexpr std::uint64_t kFoundBit = std::uint64_t{1} << 31;
// The packing leaves 31 bits for a range end.
constexpr std::uint32_t kMaxPackedWords = 0x7FFFFFFF;

// The start fills the upper 32 bits, bit 31 tells whether the character is itself a word, and the
// end takes the rest. Start 5, end 9 with a word gives 5 above and 0x80000009 below.
std::uint64_t pack(const FirstCharRange& range) {
  return (std::uint64_t{range.start} << 32) | (range.word ? kFoundBit : 0) | range.end;
}

FirstCharRange unpack(std::uint64_t packed) {
  FirstCharRange range{static_cast<std::uint32_t>(packed >> 32),
                       static_cast<std::uint32_t>(packed & kMaxPackedWords), std::nullopt};
  // Only the presence of the word is packed. Its id is restored as the range's start, which relies
  // on a prefix that is itself a word being the first of its range.
  if (packed & kFoundBit) range.word = range.start;
  return range;
}

// The names of the block's parts.
constexpr std::string_view kCountsPart = "counts";
constexpr std::string_view kMaxCharsPart = "max_chars";

// The sum of the counts, none beyond 64 bits.
std::optional<std::uint64_t> total_of(std::span<const std::uint8_t> counts) {
  std::uint64_t total = 0;
  for (std::size_t at = 0; at < counts.size(); at += 4) {
    const auto count = load_le<std::uint32_t>(counts.data() + at);
    // Tested before adding, because unsigned addition would wrap silently.
    if (total > std::numeric_limits<std::uint64_t>::max() - count) return std::nullopt;
    total += count;
  }
  return total;
}

}  // namespace

Segmentation::Segmentation(std::shared_ptr<const void> owner, std::span<const std::uint8_t> block,
                           std::uint64_t total)
    : owner_(std::move(owner)),
      block_(block),
      log_total_(std::log(static_cast<double>(total))),
      first_char_cache_(std::make_unique<LazySlot<FirstCharCache>>()) {
  // Unwrapped unchecked, so callers must pass a block known to parse: `from_block` has viewed it
  // before, and `parse` has just built it. The parts are spans into that block, which `owner_`
  // keeps alive.
  const KeyedBlock parts = *KeyedBlock::view(block);
  counts_ = parts.get(kCountsPart);
  max_chars_ = static_cast<std::size_t>(load_le<std::uint64_t>(parts.get(kMaxCharsPart).data()));
}

std::optional<Segmentation> Segmentation::from_block(const format::Lexicon& lexicon,
                                                     std::span<const std::uint8_t> block,
                                                     std::shared_ptr<const void> owner) {
  const auto parts = KeyedBlock::view(block);
  if (!parts) return std::nullopt;
  const auto counts = parts->get(kCountsPart);
  const auto total = total_of(counts);
  // A total of 0 is refused because its logarithm would make every piece score infinite.
  if (counts.size() != 4 * std::size_t{lexicon.word_count()} || !total || *total == 0 ||
      parts->get(kMaxCharsPart).size() != 8)
    return std::nullopt;
  return Segmentation(std::move(owner), block, *total);
}

Result<Segmentation> Segmentation::parse(const format::Lexicon& lexicon, std::string_view text) {
  std::vector<std::uint32_t> counts(lexicon.word_count(), 0);
  std::uint64_t total = 0;
  std::size_t max_chars = 0;
  std::size_t row = 0;
  for (const std::string_view line : zh_lattice::table_lines(text)) {
    ++row;
    if (!utf8::is_valid(line)) return fail("segmentation row " + std::to_string(row) + " is not UTF-8 text");
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return fail("invalid segmentation row " + std::to_string(row));
    const std::string_view word = line.substr(0, tab);
    const std::optional<std::uint32_t> count = parse_count32(line.substr(tab + 1));
    if (!count) return fail("invalid segmentation count at row " + std::to_string(row));
    const std::optional<std::uint32_t> id = lexicon.word_id(word);
    if (!id) return fail("segmentation word absent from vocabulary at row " + std::to_string(row));
    // A zero count in the table marks a word not yet seen, so the duplicate test works only
    // because zero counts are refused too.
    if (*count == 0 || counts[*id] != 0)
      return fail("zero or duplicate segmentation count at row " + std::to_string(row));
    counts[*id] = *count;
    if (total > std::numeric_limits<std::uint64_t>::max() - *count)
      return fail("segmentation total overflow");
    total += *count;
    // Measured in characters, not bytes, since the splitter limits its pieces by characters.
    max_chars = std::max(max_chars, utf8::count(word));
  }
  // Every accepted row adds at least 1, so a total of 0 means there were no rows.
  if (total == 0) return fail("empty segmentation asset");
  std::vector<std::uint8_t> count_bytes;
  count_bytes.reserve(4 * counts.size());
  for (const std::uint32_t count : counts) append_le(count_bytes, count);
  std::vector<std::uint8_t> max_chars_bytes;
  append_le(max_chars_bytes, static_cast<std::uint64_t>(max_chars));
  KeyedBlock::Builder block;
  block.add(kCountsPart, count_bytes);
  block.add(kMaxCharsPart, max_chars_bytes);
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(block.finish());
  // The vector is passed both as owner and as the bytes, so the spans stay valid after this
  // function returns.
  return Segmentation(bytes, *bytes, total);
}

double Segmentation::piece_score(std::uint32_t count) const {
  // The log probability of a piece, with an unlisted piece scored like a count of 1 to stay
  // finite. With a total of 1000, a count of 10 gives ln 0.01 = -4.61, and counts of 0 and 1 both
  // give -6.91.
  return std::log(static_cast<double>(std::max<std::uint32_t>(count, 1))) - log_total_;
}

FirstCharRange Segmentation::first_char_range(const format::Lexicon& lexicon,
                                              std::string_view character) const {
  const auto look_up = [&] {
    const format::PrefixRange range = lexicon.word_prefix_range_in(character, 0, lexicon.word_count());
    return FirstCharRange{range.start, range.end, range.exact};
  };
  // A larger lexicon could have a range end that runs into the found bit, so it goes uncached.
  if (character.empty() || lexicon.word_count() > kMaxPackedWords) return look_up();
  std::size_t at = 0;
  const char32_t c = utf8::next(character, at);
  if (c < kCacheFirst || c > kCacheLast) return look_up();

  const FirstCharCache& cache = first_char_cache_->get([] {
    FirstCharCache made = std::make_unique<std::atomic<std::uint64_t>[]>(kCacheSize);
    for (std::size_t i = 0; i < kCacheSize; ++i) made[i].store(kUnknown, std::memory_order_relaxed);
    return made;
  });
  std::atomic<std::uint64_t>& entry = cache[c - kCacheFirst];
  // Relaxed order is enough, as an entry is complete in its one 64-bit value. Threads that miss
  // together look up the same range and store the same bits.
  const std::uint64_t known = entry.load(std::memory_order_relaxed);
  if (known != kUnknown) return unpack(known);
  const FirstCharRange range = look_up();
  entry.store(pack(range), std::memory_order_relaxed);
  return range;
}

std::uint32_t Segmentation::count(const format::Lexicon& lexicon, std::string_view word) const {
  if (word.empty()) return 0;
  std::size_t first_end = 0;
  utf8::next(word, first_end);
  const FirstCharRange first = first_char_range(lexicon, word.substr(0, first_end));
  if (first_end == word.size()) return listed(first.word);
  // Words starting with this character lie within its range, so the cached range narrows the
  // search for the whole word.
  return listed(lexicon.word_prefix_range_in(word, first.start, first.end).exact);
}

Result<std::vector<Piece>, QueryCancelled> Segmentation::canonical_controlled(
    const format::Lexicon& lexicon, std::string_view text, const ImeQueryToken* token) const {
  IME_TRY_ASSIGN(runs, class_runs_controlled(text, token));
  std::vector<Piece> pieces;
  for (const ClassRun& run : runs) IME_TRY(push_run(lexicon, run.text, run.chinese, pieces, token));
  return pieces;
}

Result<std::vector<std::string>, QueryCancelled> Segmentation::segment_token_controlled(
    const format::Lexicon& lexicon, std::string_view text, const ImeQueryToken* token) const {
  IME_TRY_ASSIGN(pieces, canonical_controlled(lexicon, text, token));
  std::vector<std::string> texts;
  texts.reserve(pieces.size());
  for (Piece& piece : pieces) texts.push_back(std::move(piece.text));
  return texts;
}

Result<void, QueryCancelled> Segmentation::push_run(const format::Lexicon& lexicon, std::string_view run,
                                                    bool chinese, std::vector<Piece>& out,
                                                    const ImeQueryToken* token) const {
  // Only Chinese runs are split. Any other run stays one piece, even when nothing lists it.
  if (chinese) return push_chinese_run(lexicon, run, out, token);
  out.push_back({std::string(run), count(lexicon, run)});
  return {};
}

Result<void, QueryCancelled> Segmentation::push_chinese_run(const format::Lexicon& lexicon,
                                                            std::string_view run, std::vector<Piece>& out,
                                                            const ImeQueryToken* token) const {
  std::vector<std::size_t> bounds;  // byte offset of every character, then the run's end
  for (std::size_t at = 0; at < run.size(); utf8::next(run, at)) bounds.push_back(at);
  bounds.push_back(run.size());
  const std::size_t n = bounds.size() - 1;
  const auto piece_at = [&](std::size_t i, std::size_t j) {
    return run.substr(bounds[i], bounds[j] - bounds[i]);
  };

  // best[i]: the most probable split of characters i..n, by its first piece
  // (ending before character `next`, listed `count` times).
  struct Best {
    double score;
    std::size_t next;
    std::uint32_t count;
  };
  std::vector<Best> best(n + 1, Best{0.0, n, 0});
  // Works from the run's end to its start, so every best[j] with j > i is final when best[i] reads
  // it. best[n] is the empty rest, with score 0.
  for (std::size_t i = n; i-- > 0;) {
    if (cancelled(token)) return QueryCancelled{};
    best[i] = {-std::numeric_limits<double>::infinity(), n, 0};
    // The lower limit of 1 lets a single character be tried even when the stored maximum is 0.
    const std::size_t last = std::min(i + std::max<std::size_t>(max_chars_, 1), n);
    format::PrefixRange words{};
    for (std::size_t j = i + 1; j <= last; ++j) {
      const std::string_view piece = piece_at(i, j);
      if (j == i + 1) {
        const FirstCharRange first = first_char_range(lexicon, piece);
        words = {first.start, first.end, first.word};
      } else {
        // A longer piece can only match words that already matched the shorter one, so the range
        // shrinks with each added character.
        words = lexicon.word_prefix_range_in(piece, words.start, words.end);
      }
      const std::uint32_t w = listed(words.exact);
      // A single character is always a piece, listed or not; a longer piece
      // only when it is listed. Ties keep the shorter piece.
      if (j == i + 1 || w > 0) {
        const double score = piece_score(w) + best[j].score;
        // With a total of 1000 and counts A 20, B 10 and AB 50, the split A, B scores -3.91 - 4.61
        // = -8.52 and AB scores -3.00, so AB wins. The single character comes first and always
        // beats minus infinity, so `next` ends up beyond i.
        if (score > best[i].score) best[i] = {score, j, w};
      }
      // Once no word starts with this piece, no longer piece can be listed.
      if (words.start == words.end) break;
    }
  }
  // Follows the first pieces from the start. It ends because each `next` lies beyond its i.
  for (std::size_t i = 0; i < n; i = best[i].next)
    out.push_back({std::string(piece_at(i, best[i].next)), best[i].count});
  return {};
}

Result<double, QueryCancelled> Segmentation::path_prior_controlled(const format::Lexicon& lexicon,
                                                                   std::string_view text,
                                                                   std::span<const std::string> words,
                                                                   const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  IME_TRY_ASSIGN(canonical, canonical_controlled(lexicon, text, token));
  double path = 0.0;
  for (const std::string& word : words) {
    if (cancelled(token)) return QueryCancelled{};
    path += piece_score(count(lexicon, word));
  }
  double best = 0.0;
  for (const Piece& piece : canonical) {
    if (cancelled(token)) return QueryCancelled{};
    best += piece_score(piece.count);
  }
  // The log ratio of the given words to the canonical split: A, B against AB above gives -5.52.
  // The words can score higher, for instance when a listed word mixes Chinese and other
  // characters, which the canonical split always separates; the result is then 0, so a path is
  // never rewarded.
  return std::min(path - best, 0.0);
}

}  // namespace ime::zh_segmentation
