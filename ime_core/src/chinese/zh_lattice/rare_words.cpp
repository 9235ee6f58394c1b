/*
 * Serializes two bit arrays into one keyed block and counts the set entry bits of a range from
 * stored running counts. `of` does not fill a table itself: it hands its bytes to `from_block`,
 * which checks sizes, padding and running counts before it sets any pointer. Queries load straight
 * from the block, so `owner_` must keep those bytes alive for as long as the table is used.
 */
#include "chinese/zh_lattice/rare_words.h"

#include <bit>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "base/keyed_block.h"

namespace ime::zh_lattice {
namespace {

constexpr std::string_view kBeforePart = "before";
constexpr std::string_view kCountsPart = "counts";
constexpr std::string_view kEntriesPart = "entries";
constexpr std::string_view kWordsPart = "words";

// One more than the number of full blocks, so that position `count` itself has a block to read: 64
// entries give 2 blocks, 0 entries give 1.
std::uint64_t blocks_of(std::uint64_t count) { return count / 64 + 1; }

// Whether the bits, `count` of them in use, leave every bit past the count 0.
bool padded_with_zeros(std::span<const std::uint8_t> bits, std::uint64_t count) {
  // Needs at least one block, which the size checks in `from_block` ensure. With a count of 70 the
  // shift by 6 leaves the 58 unused bits; with 64 the shift is 0 and the whole last block must be
  // 0.
  const std::uint64_t last = load_le<std::uint64_t>(bits.data() + bits.size() - 8);
  return (last >> (count % 64)) == 0;
}

}  // namespace

// Does not recurse, because `from_block` builds its table through the `Unchecked` constructor.
RareWords::RareWords()
    : RareWords(of(0, std::vector<std::uint64_t>(1, 0), 0, std::vector<std::uint64_t>(1, 0))) {}

RareWords RareWords::of(std::uint64_t words, std::span<const std::uint64_t> word_bits, std::uint64_t entries,
                        std::span<const std::uint64_t> entry_bits) {
  if (word_bits.size() != blocks_of(words) || entry_bits.size() != blocks_of(entries))
    fatal("rare words with bit arrays of other sizes than their counts");
  std::vector<std::uint8_t> counts;
  append_le(counts, words);
  append_le(counts, entries);
  std::vector<std::uint8_t> word_bytes;
  for (const std::uint64_t bits : word_bits) append_le(word_bytes, bits);
  std::vector<std::uint8_t> entry_bytes;
  std::vector<std::uint8_t> before;
  std::uint32_t total = 0;
  for (const std::uint64_t bits : entry_bits) {
    append_le(entry_bytes, bits);
    // Stored before this block's own bits are added: blocks with 3 and 5 bits set give 0 and 3,
    // and the total after the loop closes the list with 8.
    append_le(before, total);
    total += static_cast<std::uint32_t>(std::popcount(bits));
  }
  append_le(before, total);
  KeyedBlock::Builder builder;
  builder.add(kBeforePart, before);
  builder.add(kCountsPart, counts);
  builder.add(kEntriesPart, entry_bytes);
  builder.add(kWordsPart, word_bytes);
  const auto block = std::make_shared<const std::vector<std::uint8_t>>(builder.finish());
  auto table = from_block(*block, block);
  if (!table) fatal("rare words laid out an unreadable block");
  return std::move(*table);
}

std::optional<RareWords> RareWords::from_block(std::span<const std::uint8_t> block,
                                               std::shared_ptr<const void> owner) {
  const auto parts = KeyedBlock::view(block);
  if (!parts || parts->size() != 4) return std::nullopt;
  const auto counts = parts->get(kCountsPart);
  if (counts.size() != 16) return std::nullopt;
  const auto words = load_le<std::uint64_t>(counts.data());
  const auto entries = load_le<std::uint64_t>(counts.data() + 8);
  // A count beyond what 32-bit ids and positions reach is no table's.
  if (words > UINT32_MAX || entries > UINT32_MAX) return std::nullopt;
  const auto word_bits = parts->get(kWordsPart);
  const auto entry_bits = parts->get(kEntriesPart);
  const auto before = parts->get(kBeforePart);
  if (word_bits.size() != 8 * blocks_of(words) || entry_bits.size() != 8 * blocks_of(entries) ||
      before.size() != 4 * (blocks_of(entries) + 1))
    return std::nullopt;
  if (!padded_with_zeros(word_bits, words) || !padded_with_zeros(entry_bits, entries)) return std::nullopt;
  std::uint32_t total = 0;
  // Recounts every total, since `entries_below` relies on them without reading earlier blocks. The
  // last pass only compares the closing total, as no block is left to add.
  for (std::uint64_t i = 0; i <= blocks_of(entries); ++i) {
    if (load_le<std::uint32_t>(before.data() + 4 * i) != total) return std::nullopt;
    if (i < blocks_of(entries))
      total += static_cast<std::uint32_t>(std::popcount(load_le<std::uint64_t>(entry_bits.data() + 8 * i)));
  }
  RareWords table(Unchecked{});
  table.owner_ = std::move(owner);
  table.block_ = block;
  table.word_bits_ = word_bits.data();
  table.entry_bits_ = entry_bits.data();
  table.before_ = before.data();
  table.words_ = words;
  table.entries_ = entries;
  return table;
}

std::uint64_t RareWords::entries_below(std::uint64_t position) const {
  const std::uint64_t block = position / 64;
  // Keeps the bits below the position: 70 is offset 6 in block 1, so the mask is 63 and bits 64 to
  // 69 are added to the stored count. At offset 0 the mask is 0.
  const std::uint64_t low =
      load_le<std::uint64_t>(entry_bits_ + 8 * block) & ((std::uint64_t{1} << (position % 64)) - 1);
  return std::uint64_t{load_le<std::uint32_t>(before_ + 4 * block)} +
         static_cast<std::uint64_t>(std::popcount(low));
}

std::uint64_t RareWords::entries_in(std::uint64_t start, std::uint64_t end) const {
  // Keeps both lookups inside the arrays; `end` may equal the entry count, and an empty range
  // gives 0.
  if (start > end || end > entries_) fatal("rare entries counted past the transliteration entries");
  return entries_below(end) - entries_below(start);
}

}  // namespace ime::zh_lattice
