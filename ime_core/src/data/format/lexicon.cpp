/*
 * Maps an IMLX lexicon read-only and answers lookups by binary search over its sorted tables.
 * Opening goes from size, magic and version to the header, the checksum and the placing of
 * sections, then for version 5 to the content checks; the later reads rest on the size checks
 * before them. A lookup turns a text into a word id, finds the context index for one or two ids,
 * and has rows_at turn that index into rows. Count and probability lexicons share the word and
 * context tables, but the count readers stop the process on a probability lexicon, and the
 * probability readers return none on a count lexicon.
 */
#include "data/format/lexicon.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/fatal.h"
#include "base/index_search.h"
#include "base/unique_fd.h"
#include "text/utf8.h"

namespace ime::format {
namespace {

// Added to a prefix to form the upper end of its range. Characters from U+10000 up start with byte
// F0 or higher and sort past it, so words that go on with one fall outside the range.
constexpr std::string_view kBeyondBmpKey = "\xEF\xBF\xBF";  // U+FFFF

// The field is padded with zeros: "zh" and six zero bytes decode to eight characters and are cut
// back to two. Only trailing zeros are dropped.
std::string decode_lang(std::span<const std::uint8_t> field) {
  std::u32string chars = utf8::decode({reinterpret_cast<const char*>(field.data()), field.size()});
  while (!chars.empty() && chars.back() == U'\0') chars.pop_back();
  return utf8::encode(chars);
}

void require(bool condition, const char* what) {
  if (!condition) fatal(what);
}

}  // namespace

// The first failed step decides the error. With `verify` false only the checksum comparison is
// skipped; the version 5 checks still run. The descriptor is needed during the call alone, since a
// mapping outlives the descriptor it was made from.
Result<Lexicon, OpenError> Lexicon::open_with(const std::filesystem::path& path, bool verify) {
  // The checksum reads the file through its descriptor, not the mapping.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return OpenError::io(std::error_code(errno, std::generic_category()).message());
  auto mapped = MappedFile::map(fd.get());
  if (!mapped) return OpenError::io(mapped.error().message());
  Lexicon lex(std::move(mapped).value());
  const std::span<const std::uint8_t> bytes = lex.file_.bytes();

  if (bytes.size() < kMinFileSize) return OpenError::truncated(kMinFileSize, bytes.size());
  if (std::memcmp(bytes.data(), "IMLX", 4) != 0) return OpenError::not_imlx();
  const auto version = load_le<std::uint32_t>(bytes.data() + kVersionAt);
  if (version < kMinVersion || version > kMaxVersion) return OpenError::unsupported_version(version);
  // Header sizes differ by version, so the length is tested again once the version is known and
  // before any later header field is read.
  const std::size_t header = header_size(version);
  if (bytes.size() < header) return OpenError::truncated(header, bytes.size());
  if (version == kProbabilityVersion) {
    IME_TRY(validate_v5_header(bytes));
  }
  // Version 1 is read without a checksum: checksum_ stays 0 and `verify` changes nothing for it.
  if (version >= 2) lex.checksum_ = load_le<std::uint64_t>(bytes.data() + kChecksumAt);
  if (verify && version >= 2) {
    const auto computed = compute_checksum_at(fd.get(), bytes.size(), version);
    if (!computed) return OpenError::io(computed.error().message());
    if (*computed != lex.checksum_) return OpenError::checksum(lex.checksum_, *computed);
  }

  lex.version_ = version;
  lex.uni_total_ = load_le<std::uint64_t>(bytes.data() + kUniTotalAt);
  if (version >= 2) {
    lex.flags_ = load_le<std::uint32_t>(bytes.data() + kFlagsAt);
    lex.lang_ = decode_lang(bytes.subspan(kLangAt, kLangSize));
    lex.bi_discount_ = load_le<double>(bytes.data() + kBiDiscountAt);
    lex.tri_discount_ = load_le<double>(bytes.data() + kTriDiscountAt);
    lex.cont_total_ = load_le<std::uint64_t>(bytes.data() + kContTotalAt);
    // Must be set before `segments` runs, which places the continuation counts and context
    // statistics only when this is true.
    lex.kneser_ney_ = version <= 4 && (lex.flags_ & kFlagKneserNey) != 0;
  }
  // Bit 1 is reserved; a version-4 file that sets it is not of this format.
  if (version == 4 && (lex.flags_ & 2) != 0) return OpenError::invalid("reserved flag bit set");

  const bool pair_table = version == kProbabilityVersion && (lex.flags_ & kFlagPairTable) != 0;
  // This bounds whole sections by the file size, not the offsets stored inside them. For versions
  // 1 to 4 it is the last check, which is why blob_slice and rows_at test each pair of offsets
  // again.
  IME_TRY_ASSIGN(sections, segments(bytes, header, lex.kneser_ney_, pair_table));
  lex.sections_ = sections;

  if (version == kProbabilityVersion) {
    // The table places the sections after it: it is checked first.
    if (pair_table) {
      IME_TRY_ASSIGN(table, read_pair_table(bytes, lex.sections_));
      lex.pair_table_ = table;
    }
    IME_TRY(validate_v5_structure(bytes, lex.sections_));
    // Slices texts by the word and phrase offsets, so it must follow validate_v5_structure, which
    // proves those offsets ordered and within their blobs.
    IME_TRY(validate_plain_words(bytes, lex.sections_));
    // A set scale is what makes is_probability() true, and with it decides which group of readers
    // answers.
    lex.prob_scale_ = load_le<std::uint32_t>(bytes.data() + kProbScaleAt);
    SourceIdentity identity{};
    std::memcpy(identity.data(), bytes.data() + kSourceIdentityAt, identity.size());
    lex.source_identity_ = identity;
    // The checks read every table; lookups need only the pages they touch.
    lex.file_.drop_resident_pages();
  }
  return lex;
}

std::string_view Lexicon::blob_slice(std::uint64_t blob, std::uint64_t length, std::uint32_t start,
                                     std::uint32_t end) const {
  // No separate test of start is needed: start <= end and end <= length bound it as well. In a
  // blob of 10 bytes, 4 and 7 give three bytes, while 7 and 4, or 4 and 11, give none.
  if (start > end || end > length) return {};
  return {reinterpret_cast<const char*>(file_.bytes().data() + blob + start),
          static_cast<std::size_t>(end - start)};
}

std::string_view Lexicon::word_bytes(std::uint32_t id) const {
  require(id < word_count(), "word id out of range");
  // The table holds one entry more than there are words, so the entry after the last word exists
  // and marks where its text ends.
  const std::uint64_t at = sections_.word_offsets + 4ULL * id;
  return blob_slice(sections_.word_blob, sections_.word_blob_len, u32_at(at), u32_at(at + 4));
}

std::uint32_t Lexicon::unigram(std::uint32_t id) const {
  require(id < word_count(), "word id out of range");
  return u32_at(sections_.uni_counts + 4ULL * id);
}

// Returns the first id in [lo, hi) whose text is not below `key`, or hi when there is none. It
// relies on ids following the byte order of their texts: for the words a, b, d and the key c it
// returns 2, the id of d.
std::uint32_t Lexicon::lower_bound(std::string_view key, std::uint32_t lo, std::uint32_t hi) const {
  // `word_bytes` without its checks, which the callers' windows already
  // made: keystrokes run these searches many times.
  const std::uint8_t* offsets = file_.bytes().data() + sections_.word_offsets;
  const char* blob = reinterpret_cast<const char*>(file_.bytes().data() + sections_.word_blob);
  return first_where_not(lo, hi, [&](std::uint32_t id) {
    const std::uint32_t start = load_le<std::uint32_t>(offsets + 4ULL * id);
    const std::uint32_t end = load_le<std::uint32_t>(offsets + 4ULL * id + 4);
    const std::string_view word =
        start > end || end > sections_.word_blob_len ? std::string_view() : std::string_view(blob + start, end - start);
    return word < key;
  });
}

std::optional<std::uint32_t> Lexicon::word_id_in(std::string_view text, std::uint32_t lo,
                                                 std::uint32_t hi) const {
  require(lo <= hi && hi <= word_count(), "word id window out of range");
  const std::uint32_t at = lower_bound(text, lo, hi);
  // The search yields an insertion point, which may be hi. The bound is tested first because hi
  // can equal word_count(), where word_bytes would stop the process.
  if (at < hi && word_bytes(at) == text) return at;
  return std::nullopt;
}

IdRange Lexicon::prefix_range_in(std::string_view prefix, IdRange within) const {
  require(within.start <= within.end && within.end <= word_count(), "word id window out of range");
  const std::uint32_t start = lower_bound(prefix, within.start, within.end);
  // A first word that does not begin with the prefix sorts past all that do.
  if (start == within.end || !word_bytes(start).starts_with(prefix)) return {start, start};
  // For the words ab, abc, b and the prefix ab, the extended key sorts after abc and before b, so
  // the range is [0, 2).
  std::string key(prefix);
  key += kBeyondBmpKey;
  return {start, lower_bound(key, start, within.end)};
}

PrefixRange Lexicon::word_prefix_range_in(std::string_view prefix, std::uint32_t lo, std::uint32_t hi) const {
  require(lo <= hi && hi <= word_count(), "word id window out of range");
  const std::uint32_t start = lower_bound(prefix, lo, hi);
  // From `start` on, the words with the prefix form one unbroken run, so the prefix test itself
  // can steer a binary search. Unlike prefix_range_in, this keeps words that go on with a
  // character above U+FFFF.
  const std::uint32_t end =
      first_where_not(start, hi, [&](std::uint32_t id) { return word_bytes(id).starts_with(prefix); });
  std::optional<std::uint32_t> exact;
  // The prefix sorts before all its extensions, so if it is a word it is the first of the range.
  if (start < end && word_bytes(start) == prefix) exact = start;
  return {start, end, exact};
}

std::string_view Lexicon::phrase_tokens(std::uint32_t i) const {
  require(i < phrase_count(), "phrase index out of range");
  const std::uint64_t at = sections_.phrase_offsets + 4ULL * i;
  return blob_slice(sections_.phrase_blob, sections_.phrase_blob_len, u32_at(at), u32_at(at + 4));
}

std::uint32_t Lexicon::phrase_value(std::uint32_t i) const {
  require(i < phrase_count(), "phrase index out of range");
  return u32_at(sections_.phrase_values + 4ULL * i);
}

std::uint32_t Lexicon::bi_ctx_id_at(std::uint32_t j) const {
  require(j < bi_ctx_count(), "bigram context out of range");
  // With a pair table, `segments` points bi_ctx_ids at the ids inside that table, so this read
  // serves both forms.
  return u32_at(sections_.bi_ctx_ids + 4ULL * j);
}

ContextPair Lexicon::tri_ctx_at(std::uint32_t j) const {
  require(j < tri_ctx_count(), "trigram context out of range");
  return {u32_at(sections_.tri_ctxs + 8ULL * j), u32_at(sections_.tri_ctxs + 8ULL * j + 4)};
}

// When `found` is false the index may equal bi_ctx_count(), which rows_at rejects, so test `found`
// first.
Position Lexicon::bigram_idx(std::uint32_t w) const {
  const std::uint32_t at =
      first_where_not(std::uint32_t{0}, bi_ctx_count(), [&](std::uint32_t j) { return bi_ctx_id_at(j) < w; });
  return {at < bi_ctx_count() && bi_ctx_id_at(at) == w, at};
}

Position Lexicon::trigram_idx(std::uint32_t w1, std::uint32_t w2) const {
  const std::uint32_t at = first_where_not(std::uint32_t{0}, tri_ctx_count(), [&](std::uint32_t j) {
    const ContextPair c = tri_ctx_at(j);
    // Contexts are ordered by first id, then by second: (3, 9) comes before (4, 1).
    return c.first != w1 ? c.first < w1 : c.second < w2;
  });
  return {at < tri_ctx_count() && tri_ctx_at(at) == ContextPair{w1, w2}, at};
}

// The result may point at pair_table_ inside this object, so it must not be used after the lexicon
// is moved or destroyed.
RowTable Lexicon::bigram_table() const {
  return {sections_.bi_row_offsets, sections_.bi_ctxs, sections_.bi_rows, sections_.bi_rows_count,
          pair_table_ ? &*pair_table_ : nullptr};
}

RowTable Lexicon::trigram_table() const {
  return {sections_.tri_row_offsets, sections_.tri_ctxs_count, sections_.tri_rows, sections_.tri_rows_count};
}

RowList Lexicon::rows_at(const RowTable& table, std::uint32_t j) const {
  require(j < table.n, "n-gram context out of range");
  // Must come before the offsets are read: with a pair table, `segments` places no bigram row
  // offsets or rows.
  if (table.pairs != nullptr) return RowList(table.pairs->block_of(j));
  // Offsets 0, 3, 3 give context 0 the rows 0 to 2 and context 1 no rows.
  const std::uint32_t begin = u32_at(table.offsets + 4ULL * j);
  const std::uint32_t end = u32_at(table.offsets + 4ULL * (j + 1));
  if (begin > end || end > table.row_count) return {};
  // Row sections start at multiples of 8 in a page-aligned mapping.
  const auto* rows = reinterpret_cast<const Row*>(file_.bytes().data() + table.rows);
  return std::span<const Row>(rows + begin, rows + end);
}

void Lexicon::assert_count_model() const {
  if (is_probability()) fatal("observed probability coefficients are not corpus counts");
}

std::optional<std::span<const Row>> Lexicon::bigram(std::uint32_t w) const {
  assert_count_model();
  const Position at = bigram_idx(w);
  if (!at.found) return std::nullopt;
  // Only version 5 can have a pair table, so after the model check the rows are a plain array in
  // the mapping.
  return rows_at(bigram_table(), at.index).plain();
}

std::optional<std::span<const Row>> Lexicon::trigram(std::uint32_t w1, std::uint32_t w2) const {
  assert_count_model();
  const Position at = trigram_idx(w1, w2);
  if (!at.found) return std::nullopt;
  return rows_at(trigram_table(), at.index).plain();
}

std::uint32_t Lexicon::cont_uni(std::uint32_t w) const {
  assert_count_model();
  // Without Kneser-Ney data the section was never placed, so 0 is returned before the id is looked
  // at.
  if (!kneser_ney_) return 0;
  require(w < word_count(), "word id out of range");
  return u32_at(sections_.cont_counts + 4ULL * w);
}

ContextStats Lexicon::stats_at(std::uint64_t table, std::uint32_t j, std::uint32_t n) const {
  assert_count_model();
  // `table` is a placed section only with Kneser-Ney data, so this test must precede the reads.
  if (!kneser_ney_) return {0, 0};
  require(j < n, "n-gram context out of range");
  return {u32_at(table + 8ULL * j), u32_at(table + 8ULL * j + 4)};
}

ContextStats Lexicon::bi_ctx_stats(std::uint32_t j) const {
  return stats_at(sections_.bi_stats, j, bi_ctx_count());
}

ContextStats Lexicon::tri_ctx_stats(std::uint32_t j) const {
  return stats_at(sections_.tri_stats, j, tri_ctx_count());
}

std::optional<RowList> Lexicon::observed_rows_at(const RowTable& table, std::uint32_t j) const {
  // Testing j here makes an index past the end give none, where rows_at would stop the process.
  if (!is_probability() || j >= table.n) return std::nullopt;
  return rows_at(table, j);
}

std::optional<ContextEvidence> Lexicon::bigram_evidence_at(std::uint32_t j) const {
  if (!is_probability() || pair_table_ || j >= bi_ctx_count()) return std::nullopt;
  // Each context has two doubles, 16 bytes. validate_level has checked at open that both are
  // finite and positive and that observed is at most total.
  const std::uint8_t* at = file_.bytes().data() + sections_.bi_evidence + 16ULL * j;
  return ContextEvidence{load_le<double>(at), load_le<double>(at + 8)};
}

}  // namespace ime::format
