/*
 * Checks a serialized pair table and then serves it in place. parse derives the section positions
 * from the counts, checks levels, contexts and block starts, and has check_block walk the rows of
 * each block. Afterwards block_of goes from a context's index through its block number to a
 * PairBlock, with no further checks. Tables and blocks hold pointers into the caller's bytes,
 * which must outlive them.
 */
#include "data/format/pair_table.h"

#include <vector>

#include "base/little_endian.h"
#include "data/format/lexicon_layout.h"

namespace ime::format {
namespace {

// Three 32-bit counts: levels, blocks, and the bytes of all blocks together.
constexpr std::uint64_t kHeaderBytes = 12;
// Four bytes carry 28 bits, so a full 32-bit value needs a fifth.
constexpr std::size_t kLongestVarint = 5;

std::uint32_t u32_at(const std::uint8_t* at) { return load_le<std::uint32_t>(at); }

// A varint within [at, end) in its one spelling; none otherwise.
std::optional<std::uint32_t> checked_varint(const std::uint8_t*& at, const std::uint8_t* end) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < kLongestVarint && at < end; ++i) {
    const std::uint8_t byte = *at++;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) != 0) continue;
    // A last byte of zero adds no bits: 0x80 0x00 would be a second spelling of 0.
    if (i > 0 && byte == 0) return std::nullopt;
    // Five bytes can carry 35 bits, hence the 64-bit sum and this test before narrowing.
    if (value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  }
  // The bytes ran out, or the fifth still announced another.
  return std::nullopt;
}

OpenError damaged(std::string what) { return OpenError::invalid("pair table: " + std::move(what)); }

// The rows of a block of `length` bytes at `at`, checked.
Result<std::uint32_t, OpenError> check_block(const std::uint8_t* at, std::uint64_t length,
                                             const std::uint8_t* levels, std::uint32_t level_count,
                                             std::uint32_t words, std::uint32_t scale) {
  const std::uint8_t* const end = at + length;
  const auto rows = checked_varint(at, end);
  // Ids are distinct and below `words`, which caps the rows. Zero rows would make `groups - 1`
  // wrap.
  if (!rows || *rows == 0 || *rows > words) return damaged("block row count");
  const std::uint64_t groups = (std::uint64_t{*rows} + kPairGroupRows - 1) / kPairGroupRows;
  // A code byte for each row, a 4-byte start for each group after the first, then the ids: 17 rows
  // make two groups and need at least 21 bytes here.
  if (static_cast<std::uint64_t>(end - at) < *rows + 4 * (groups - 1))
    return damaged("block shorter than its rows");
  const std::uint8_t* codes = at;
  const std::uint8_t* starts = codes + *rows;
  const std::uint8_t* ids = starts + 4 * (groups - 1);
  std::uint64_t sum = 0;
  for (std::uint32_t r = 0; r < *rows; ++r) {
    if (codes[r] >= level_count) return damaged("row level");
    sum += u32_at(levels + 4 * codes[r]);
  }
  if (sum > scale) return damaged("rows of a block sum above the scale");
  const std::uint8_t* walk = ids;
  std::uint64_t previous = 0;
  for (std::uint32_t r = 0; r < *rows; ++r) {
    // Lookups jump straight to a group, so its stored start must equal the offset the walk has
    // reached. Row 16 is compared with the first entry; group 0 starts at offset 0 and has none.
    if (r % kPairGroupRows == 0 && r > 0 &&
        u32_at(starts + 4 * (r / kPairGroupRows - 1)) != static_cast<std::uint64_t>(walk - ids))
      return damaged("group start");
    const auto value = checked_varint(walk, end);
    if (!value) return damaged("word id varint");
    // A group's first id is stored whole, the others as the gap less one: after 7, a stored 2
    // means 10. 64 bits keep the sum from wrapping past the range test.
    const std::uint64_t word = r % kPairGroupRows == 0 ? *value : previous + 1 + *value;
    if ((r > 0 && word <= previous) || word >= words) return damaged("word ids out of order or range");
    previous = word;
  }
  if (walk != end) return damaged("block longer than its rows");
  return *rows;
}

}  // namespace

std::optional<std::uint64_t> PairTable::size_of(std::span<const std::uint8_t> bytes, std::uint32_t contexts) {
  if (bytes.size() < kHeaderBytes) return std::nullopt;
  // Each context takes 8 bytes, an id and a block number, and there is one more block start than
  // blocks. With 2 levels, 3 contexts, 1 block and 10 block bytes: 12 + 8 + 24 + 8 + 10 = 62.
  const std::uint64_t size = kHeaderBytes + 4ULL * u32_at(bytes.data()) + 8ULL * contexts +
                             4ULL * (u32_at(bytes.data() + 4) + 1ULL) + u32_at(bytes.data() + 8);
  if (size > bytes.size()) return std::nullopt;
  return size;
}

Result<PairTable, OpenError> PairTable::parse(std::span<const std::uint8_t> bytes, std::uint32_t words,
                                              std::uint32_t contexts, std::uint32_t rows,
                                              std::uint32_t scale) {
  if (bytes.size() < kHeaderBytes) return OpenError::truncated(kHeaderBytes, bytes.size());
  if (!size_of(bytes, contexts)) return damaged("longer than its section");
  const std::uint8_t* const base = bytes.data();
  const std::uint32_t level_count = u32_at(base);
  const std::uint32_t block_count = u32_at(base + 4);
  const std::uint32_t length = u32_at(base + 8);
  // Row codes are single bytes, so they can address at most 256 levels.
  if (level_count == 0 || level_count > kMaxPairLevels) return damaged("level count");
  PairTable table;
  table.levels_ = base + kHeaderBytes;
  table.context_ids_ = table.levels_ + 4ULL * level_count;
  table.context_blocks_ = table.context_ids_ + 4ULL * contexts;
  table.block_starts_ = table.context_blocks_ + 4ULL * contexts;
  table.blocks_ = table.block_starts_ + 4ULL * (block_count + 1ULL);
  table.contexts_ = contexts;

  for (std::uint32_t i = 0; i < level_count; ++i) {
    const std::uint32_t level = u32_at(table.levels_ + 4ULL * i);
    if (level == 0 || level > scale || (i > 0 && level <= u32_at(table.levels_ + 4ULL * (i - 1))))
      return damaged("levels");
  }
  if ((contexts == 0) != (block_count == 0)) return damaged("blocks without contexts");
  std::vector<bool> used(block_count, false);
  for (std::uint32_t j = 0; j < contexts; ++j) {
    const std::uint32_t id = u32_at(table.context_ids_ + 4ULL * j);
    // kNoWord is accepted although it is no word index; as the largest id it can only come last.
    if ((id >= words && id != kNoWord) || (j > 0 && id <= u32_at(table.context_ids_ + 4ULL * (j - 1))))
      return damaged("context ids out of order or range");
    const std::uint32_t block = u32_at(table.context_blocks_ + 4ULL * j);
    if (block >= block_count) return damaged("context block");
    used[block] = true;
  }
  if (u32_at(table.block_starts_) != 0 || u32_at(table.block_starts_ + 4ULL * block_count) != length)
    return damaged("block start endpoints");
  std::uint64_t stored = 0;
  for (std::uint32_t k = 0; k < block_count; ++k) {
    if (!used[k]) return damaged("a block no context reads");
    const std::uint32_t start = u32_at(table.block_starts_ + 4ULL * k);
    const std::uint32_t end = u32_at(table.block_starts_ + 4ULL * (k + 1));
    if (end <= start) return damaged("block starts out of order");
    IME_TRY_ASSIGN(block_rows,
                   check_block(table.blocks_ + start, end - start, table.levels_, level_count, words, scale));
    // A block shared by several contexts counts once.
    stored += block_rows;
  }
  if (stored != rows) return damaged("row count");
  return table;
}

PairBlock PairTable::block(std::uint32_t index) const {
  PairBlock block;
  const std::uint8_t* at = blocks_ + u32_at(block_starts_ + 4ULL * index);
  block.levels_ = levels_;
  // Reading the count also moves `at` on to the codes, so it must come first.
  block.rows_ = read_checked_varint(at);
  block.codes_ = at;
  block.starts_ = at + block.rows_;
  // 40 rows make three groups, so two starts (8 bytes) lie between codes and ids.
  block.ids_ = block.starts_ + 4ULL * ((block.rows_ + kPairGroupRows - 1) / kPairGroupRows - 1);
  return block;
}

// `context` is a position in context_ids(), not a word id, and must be below contexts().
PairBlock PairTable::block_of(std::uint32_t context) const {
  return block(u32_at(context_blocks_ + 4ULL * context));
}

}  // namespace ime::format
