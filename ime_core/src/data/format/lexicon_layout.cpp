/*
 * Works out where each section of an IMLX file lies and checks that version 5 content keeps the
 * rules the lookups depend on. Positions are not stored: `segments` walks from the end of the
 * header with a Cursor, taking sizes from the header counts and from lengths held in sections
 * already placed. The version 5 checks build on each other: the header first, then the placing,
 * the offsets and rows, and last the texts. The checksum covers the same byte ranges whether the
 * file is in memory or read through a descriptor.
 */
#include "data/format/lexicon_layout.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/fd_io.h"
#include "base/fnv1a.h"
#include "base/little_endian.h"
#include "text/utf8.h"

namespace ime::format {
namespace {

// Rounds up to a multiple of 8: 41 becomes 48, and 48 stays 48.
constexpr std::uint64_t align8(std::uint64_t offset) { return (offset + 7) & ~std::uint64_t{7}; }

// Has no bounds check of its own: the four bytes at `offset` must lie in a header or section whose
// extent was tested before.
std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  return load_le<std::uint32_t>(bytes.data() + offset);
}

bool all_zero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// Needs start <= end, or the unsigned difference wraps to a huge length. Offsets taken from the
// file must pass check_offsets first.
std::string_view text_at(std::span<const std::uint8_t> bytes, std::uint64_t start, std::uint64_t end) {
  return {reinterpret_cast<const char*>(bytes.data() + start), static_cast<std::size_t>(end - start)};
}

// Places sections one after another. The first section that ends beyond the
// file is remembered; later placements are skipped.
class Cursor {
 public:
  Cursor(std::span<const std::uint8_t> bytes, std::uint64_t start) : length_(bytes.size()), end_(start) {}

  // `aligned` pads to a multiple of 8 before placing, while `packed` starts right at the current
  // end. Which one a section uses is part of the file format: changing it shifts the sections
  // after it.
  std::uint64_t aligned(std::uint64_t size) { return place(align8(end_), size); }
  std::uint64_t packed(std::uint64_t size) { return place(end_, size); }
  bool fits() const { return !error_; }
  const std::optional<OpenError>& error() const { return error_; }
  std::uint64_t end() const { return end_; }

 private:
  std::uint64_t place(std::uint64_t start, std::uint64_t size) {
    // After a failure nothing moves any more, so the error keeps the end of the first section that
    // did not fit. The 0 returned is no usable position; callers test fits() before reading at it.
    if (error_) return 0;
    end_ = start + size;
    if (end_ > length_) error_ = OpenError::truncated(end_, length_);
    return start;
  }

  std::uint64_t length_;
  std::uint64_t end_;
  std::optional<OpenError> error_;
};

// An offset table of n + 1 entries that must run from 0 to `expected`
// without going back.
Result<void, OpenError> check_offsets(std::span<const std::uint8_t> bytes, std::uint64_t table,
                                      std::uint32_t n, std::uint64_t expected) {
  // For n = 3 and 5 expected, the entries 0, 2, 5, 5 pass, the last item being empty; 0, 5, 2, 5
  // has the right ends but fails in the loop at 2. With n = 0 the single entry must be 0 and so
  // must `expected`.
  if (u32_at(bytes, table) != 0 || u32_at(bytes, table + 4ULL * n) != expected) {
    return OpenError::invalid("offset endpoints");
  }
  std::uint32_t previous = 0;
  for (std::uint32_t i = 1; i <= n; ++i) {
    const std::uint32_t entry = u32_at(bytes, table + 4ULL * i);
    if (entry < previous || entry > expected) return OpenError::invalid("nonmonotonic offsets");
    previous = entry;
  }
  return {};
}

struct Level {
  std::uint32_t contexts;
  std::uint32_t rows_count;
  std::uint64_t context_ids;  // bigram: one u32 per context; trigram: two
  bool pairs;
  std::uint64_t row_offsets;
  std::uint64_t rows;
  std::uint64_t evidence;  // 0: none (trigram level)
};

// Contexts must ascend strictly, because bigram_idx and trigram_idx search them by halves. Within
// a context the word ids must ascend strictly too, and the coefficients may add up to
// kProbabilityScale at most.
Result<void, OpenError> validate_level(std::span<const std::uint8_t> bytes, const Level& level,
                                       std::uint32_t words) {
  // Comes first because the loops below use these offsets as row indexes without testing them
  // against rows_count.
  IME_TRY(check_offsets(bytes, level.row_offsets, level.contexts, level.rows_count));
  std::uint64_t previous_pair = 0;
  for (std::uint32_t j = 0; j < level.contexts; ++j) {
    const std::uint32_t first = level.pairs ? u32_at(bytes, level.context_ids + 8ULL * j) : 0;
    const std::uint32_t second = level.pairs ? u32_at(bytes, level.context_ids + 8ULL * j + 4)
                                             : u32_at(bytes, level.context_ids + 4ULL * j);
    // Packing both ids into one number lets a single comparison order by first id, then second:
    // (1, 5) becomes 2^32 + 5 and sorts after (0, 9). For bigrams the upper half is 0.
    const std::uint64_t pair = (std::uint64_t{first} << 32) | second;
    // kNoWord is accepted as a context id although it names no word. For a bigram, `first` is 0
    // and passes because an empty vocabulary was refused earlier.
    const bool ids_ok = (first < words || first == kNoWord) && (second < words || second == kNoWord);
    if (!ids_ok || (j > 0 && pair <= previous_pair))
      return OpenError::invalid("context identifiers or ordering");
    previous_pair = pair;

    const std::uint32_t begin = u32_at(bytes, level.row_offsets + 4ULL * j);
    const std::uint32_t end = u32_at(bytes, level.row_offsets + 4ULL * (j + 1));
    // A context without rows has to be left out of the table, not stored empty.
    if (begin == end) return OpenError::invalid("empty stored probability row");
    std::uint64_t sum = 0;
    for (std::uint32_t r = begin; r < end; ++r) {
      const std::uint32_t word = u32_at(bytes, level.rows + 8ULL * r);
      const std::uint32_t coefficient = u32_at(bytes, level.rows + 8ULL * r + 4);
      // The first row of a context has no row before it to compare with. Without the r == begin
      // test it would be measured against the last row of the previous context, and row 0 against
      // bytes before the table.
      const bool ordered = r == begin || word > u32_at(bytes, level.rows + 8ULL * (r - 1));
      if (word >= words || !ordered || coefficient < 1 || coefficient > kProbabilityScale) {
        return OpenError::invalid(
            "probability rows must have unique ordered word IDs and positive coefficients");
      }
      sum += coefficient;
    }
    if (sum > kProbabilityScale) return OpenError::invalid("observed probability exceeds one");
    if (level.evidence != 0) {
      const double total = load_le<double>(bytes.data() + level.evidence + 16ULL * j);
      const double observed = load_le<double>(bytes.data() + level.evidence + 16ULL * j + 8);
      // With total 8 and observed 6 the stored mass may reach 0.75. The 1e-12 allows for rounding
      // in the two divisions, so a mass equal to the ratio is not refused. The test that total is
      // above 0 stands before the division by it.
      const double mass = static_cast<double>(sum) / static_cast<double>(kProbabilityScale);
      const bool valid = std::isfinite(total) && total > 0.0 && std::isfinite(observed) && observed > 0.0 &&
                         observed <= total && mass <= observed / total + 1e-12;
      if (!valid) return OpenError::invalid("invalid undiscounted context evidence");
    }
  }
  return {};
}

}  // namespace

std::size_t header_size(std::uint32_t version) {
  switch (version) {
    case 1:
      return 40;
    case 2:
      return 80;
    case 3:
    case 4:
      return 96;
    // A version not listed also gets the version 5 size, so the version must be checked before its
    // header size is used.
    default:
      return kV5HeaderSize;
  }
}

namespace {

// [start, end) of the bytes the checksum covers, in order; the second empty
// for versions 2 to 4.
struct ByteRange {
  std::uint64_t start;
  std::uint64_t end;
};

// Version 5 covers the whole file except the eight checksum bytes, so a changed header field
// alters the sum. Versions 2 to 4 cover only what follows the header: 1000 bytes of version 2 give
// [80, 1000) and the empty [1000, 1000). The size must be at least that of the header, or the
// first range runs backwards.
std::array<ByteRange, 2> checksummed_ranges(std::uint64_t size, std::uint32_t version) {
  if (version == kProbabilityVersion) return {{{0, kChecksumAt}, {kChecksumAt + 8, size}}};
  return {{{header_size(version), size}, {size, size}}};
}

}  // namespace

std::uint64_t v5_checksum(std::span<const std::uint8_t> bytes) {
  return compute_checksum(bytes, kProbabilityVersion);
}

std::uint64_t compute_checksum(std::span<const std::uint8_t> bytes, std::uint32_t version) {
  std::uint64_t state = kFnv1aOffset;
  // The state carries over from one range to the next, as if the ranges were one run of bytes.
  for (const ByteRange range : checksummed_ranges(bytes.size(), version))
    state = fnv1a64(bytes.subspan(range.start, range.end - range.start), state);
  return state;
}

// Gives the same value as compute_checksum: FNV-1a takes one byte at a time, so cutting the input
// into pieces changes nothing. A range of 150000 bytes is read as 65536, 65536 and 18928.
Result<std::uint64_t, std::error_code> compute_checksum_at(int fd, std::uint64_t size, std::uint32_t version) {
  std::array<std::uint8_t, 64 * 1024> buffer;
  std::uint64_t state = kFnv1aOffset;
  for (const ByteRange range : checksummed_ranges(size, version)) {
    for (std::uint64_t at = range.start; at < range.end;) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), range.end - at));
      const ssize_t count = read_full_at(fd, std::span(buffer).first(want), at);
      if (count < 0) return std::error_code(errno, std::generic_category());
      // A file that ends before `size` is an error here, not a checksum over fewer bytes.
      if (static_cast<std::size_t>(count) != want) return std::make_error_code(std::errc::io_error);
      state = fnv1a64(std::span(buffer).first(want), state);
      at += want;
    }
  }
  return state;
}

Result<void, OpenError> validate_v5_header(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kV5HeaderSize) return OpenError::truncated(kV5HeaderSize, bytes.size());
  // Tested here as well because read_v5_source_identity_header arrives without the checks of
  // Lexicon::open_with.
  if (text_at(bytes, kMagicAt, kMagicAt + 4) != "IMLX" || u32_at(bytes, kVersionAt) != kProbabilityVersion) {
    return OpenError::invalid("v5 header");
  }
  // The pair table is the one flag of a probability lexicon.
  if ((u32_at(bytes, kFlagsAt) & ~kFlagPairTable) != 0)
    return OpenError::invalid("probability model has KN or unknown flags");
  if (u32_at(bytes, kModelKindAt) != 1) return OpenError::invalid("unknown probability model kind");
  if (u32_at(bytes, kProbScaleAt) != kProbabilityScale)
    return OpenError::invalid("unsupported probability scale");
  // The length 8 is given so that the zero padding takes part in the comparison; from the bare
  // literal the view would end after "zh" and never equal the eight-byte field.
  if (text_at(bytes, kLangAt, kLangAt + kLangSize) != std::string_view("zh\0\0\0\0\0\0", 8)) {
    return OpenError::invalid("source-discounted model requires Chinese assets");
  }
  if (!all_zero(bytes.subspan(kBiDiscountAt, kPhraseCountAt - kBiDiscountAt))) {
    return OpenError::invalid("probability model cannot contain KN metadata");
  }
  if (all_zero(bytes.subspan(kSourceIdentityAt, 32)))
    return OpenError::invalid("missing asset source identity");
  if (!all_zero(bytes.subspan(kReservedAt, kModelKindAt - kReservedAt))) {
    return OpenError::invalid("reserved header bytes must be zero");
  }
  return {};
}

// Reads the header alone, without mapping the file or computing its checksum, so success says
// nothing about the sections behind it.
Result<SourceIdentity, OpenError> read_v5_source_identity_header(int fd) {
  std::array<std::uint8_t, kV5HeaderSize> header{};
  const ssize_t count = read_full_at(fd, header, 0);
  if (count < 0) return OpenError::io(std::strerror(errno));
  if (static_cast<std::size_t>(count) != header.size()) return OpenError::io("unexpected end of file");
  IME_TRY(validate_v5_header(header));
  SourceIdentity identity{};
  std::copy_n(header.begin() + kSourceIdentityAt, identity.size(), identity.begin());
  return identity;
}

// The calls on the cursor follow the order of the sections in the file and cannot be rearranged.
// Failures gather in the cursor, so outside the pair table one test at the end is enough.
Result<Sections, OpenError> segments(std::span<const std::uint8_t> bytes, std::size_t header_size, bool kn,
                                     bool pair_table) {
  Sections s;
  s.words = u32_at(bytes, kWordCountAt);
  s.bi_ctxs = u32_at(bytes, kBiCtxCountAt);
  s.bi_rows_count = u32_at(bytes, kBiRowCountAt);
  s.tri_ctxs_count = u32_at(bytes, kTriCtxCountAt);
  s.tri_rows_count = u32_at(bytes, kTriRowCountAt);
  // A header too short for this field means no phrases; reading it anyway would take section bytes
  // for a count.
  s.phrases = header_size >= kPhraseCountAt + 4 ? u32_at(bytes, kPhraseCountAt) : 0;
  // Widened to 64 bits so that products such as 4 * (w + 1) do not wrap for counts near 2^32.
  const std::uint64_t w = s.words;
  const std::uint64_t b = s.bi_ctxs;
  const std::uint64_t t = s.tri_ctxs_count;

  Cursor at(bytes, header_size);
  s.word_offsets = at.packed(4 * (w + 1));
  // The last offset is the length of the blob. It can be read only if the table itself lies in the
  // file.
  if (at.fits()) s.word_blob_len = u32_at(bytes, s.word_offsets + 4 * w);
  s.word_blob = at.aligned(s.word_blob_len);
  s.uni_counts = at.aligned(4 * w);
  if (pair_table) {
    // Placing zero bytes just aligns the cursor and yields the start, since the size must be
    // worked out from the table's own bytes. If none is found, a table at 400 in a file of 1000
    // bytes is given 601 bytes, which end at 1001 and so count as truncated.
    s.pair_table = at.aligned(0);
    const auto size = at.fits() ? PairTable::size_of(bytes.subspan(s.pair_table), s.bi_ctxs) : std::nullopt;
    // A table that does not fit runs past the file.
    at.packed(size.value_or(bytes.size() - s.pair_table + 1));
    // Returns at once because the next two lines use *size and read the table.
    if (!at.fits()) return *at.error();
    s.pair_table_len = *size;
    // The ids follow 12 bytes and as many u32 values as the table's first word says: with 5 there,
    // they start 32 bytes in.
    s.bi_ctx_ids = s.pair_table + 12 + 4ULL * load_le<std::uint32_t>(bytes.data() + s.pair_table);
  } else {
    s.bi_ctx_ids = at.aligned(4 * b);
    s.bi_row_offsets = at.aligned(4 * (b + 1));
    s.bi_rows = at.aligned(8ULL * s.bi_rows_count);
  }
  s.tri_ctxs = at.packed(8 * t);
  s.tri_row_offsets = at.packed(4 * (t + 1));
  // The offsets before it may end off a multiple of 8, as with t = 2 and its 12 bytes. rows_at
  // reads rows in place through a Row pointer, so they need the alignment.
  s.tri_rows = at.aligned(8ULL * s.tri_rows_count);
  if (kn) {
    s.cont_counts = at.packed(4 * w);
    s.bi_stats = at.aligned(8 * b);
    s.tri_stats = at.packed(8 * t);
  }
  if (header_size == kV5HeaderSize && !pair_table) s.bi_evidence = at.packed(16 * b);
  if (s.phrases > 0) {
    const std::uint64_t p = s.phrases;
    s.phrase_offsets = at.aligned(4 * (p + 1));
    if (at.fits()) s.phrase_blob_len = u32_at(bytes, s.phrase_offsets + 4 * p);
    s.phrase_blob = at.aligned(s.phrase_blob_len);
    s.phrase_values = at.aligned(4 * p);
  }
  if (!at.fits()) return *at.error();
  s.end = at.end();
  return s;
}

Result<void, OpenError> validate_v5_structure(std::span<const std::uint8_t> bytes, const Sections& s) {
  if (s.words == 0) return OpenError::invalid("empty vocabulary");
  IME_TRY(check_offsets(bytes, s.word_offsets, s.words, s.word_blob_len));
  std::uint64_t mass = 0;
  // Adds in 64 bits, as the total in the header is stored: counts 3, 5 and 2 require a total of
  // 10.
  for (std::uint32_t i = 0; i < s.words; ++i) mass += u32_at(bytes, s.uni_counts + 4ULL * i);
  const std::uint64_t uni_total = load_le<std::uint64_t>(bytes.data() + kUniTotalAt);
  if (mass != uni_total || uni_total == 0) return OpenError::invalid("lexical prior mass");
  if (s.phrases > 0) {
    IME_TRY(check_offsets(bytes, s.phrase_offsets, s.phrases, s.phrase_blob_len));
  }
  // A pair table is checked by PairTable::parse through read_pair_table, so only plain bigram rows
  // are left to check here. 0 can mean none because a real table lies behind the header.
  if (s.pair_table == 0) {
    const Level bigrams{s.bi_ctxs,        s.bi_rows_count, s.bi_ctx_ids, false,
                        s.bi_row_offsets, s.bi_rows,       s.bi_evidence};
    IME_TRY(validate_level(bytes, bigrams, s.words));
  }
  const Level trigrams{s.tri_ctxs_count,  s.tri_rows_count, s.tri_ctxs, true,
                       s.tri_row_offsets, s.tri_rows,       0};
  return validate_level(bytes, trigrams, s.words);
}

Result<PairTable, OpenError> read_pair_table(std::span<const std::uint8_t> bytes, const Sections& s) {
  return PairTable::parse(bytes.subspan(s.pair_table, s.pair_table_len), s.words, s.bi_ctxs, s.bi_rows_count,
                          kProbabilityScale);
}

Result<void, OpenError> validate_plain_words(std::span<const std::uint8_t> bytes, const Sections& s) {
  auto slice = [&](std::uint64_t table, std::uint64_t blob, std::uint32_t i) {
    return text_at(bytes, blob + u32_at(bytes, table + 4ULL * i),
                   blob + u32_at(bytes, table + 4ULL * (i + 1)));
  };
  std::string_view previous;
  for (std::uint32_t i = 0; i < s.words; ++i) {
    const std::string_view word = slice(s.word_offsets, s.word_blob, i);
    // Each text is tested on its own, not the blob as a whole: an offset that falls inside a
    // character leaves a broken piece on both sides, though the joined bytes would be valid.
    if (!utf8::is_valid(word)) return OpenError::invalid("word UTF-8 or boundaries");
    // Strict byte order rules out duplicates and is what Lexicon::lower_bound searches by. Phrases
    // below are reached by index, so no order is asked of them.
    if (word.empty() || (i > 0 && word <= previous))
      return OpenError::invalid("empty or unordered vocabulary");
    previous = word;
  }
  for (std::uint32_t i = 0; i < s.phrases; ++i) {
    const std::string_view phrase = slice(s.phrase_offsets, s.phrase_blob, i);
    if (!utf8::is_valid(phrase)) return OpenError::invalid("word UTF-8 or boundaries");
    if (phrase.empty()) return OpenError::invalid("empty or unordered vocabulary");
  }
  return {};
}

}  // namespace ime::format
