// The rare words table: what it was made of reads back, a range's rare
// entries are counted as its bits say, and a block whose parts disagree
// is refused before anything reads it.

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "base/keyed_block.h"
#include "base/little_endian.h"
#include "chinese/zh_lattice/rare_words.h"

namespace ime::zh_lattice {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 70 words, every third rare; 130 entries (three blocks), rare where
// position % 5 == 1.
RareWords sample() {
  // Bits are packed 64 to a word, so 70 words need two of them and 130 entries need three.
  std::vector<std::uint64_t> words(2, 0);
  for (std::uint32_t id = 0; id < 70; id += 3) words[id / 64] |= std::uint64_t{1} << (id % 64);
  std::vector<std::uint64_t> entries(3, 0);
  // The last rare entry is 126, bit 62 of the second block, so the third block (entries 128 and
  // 129) holds none.
  for (std::uint32_t i = 1; i < 130; i += 5) entries[i / 64] |= std::uint64_t{1} << (i % 64);
  return RareWords::of(70, words, 130, entries);
}

TEST(RareWords, ReadsBackWhatItWasMadeOf) {
  const RareWords rare = sample();
  EXPECT_TRUE(rare.fits(70, 130));
  EXPECT_FALSE(rare.fits(70, 129));
  // Ids 70 and 71 lie past the table and must read as not rare.
  for (std::uint32_t id = 0; id < 72; ++id) EXPECT_EQ(rare.word(id), id < 70 && id % 3 == 0) << id;
  // The ranges include empty ones, ones inside a single 64-bit block and ones that cross one or
  // both block borders.
  for (std::uint64_t start = 0; start <= 130; start += 7) {
    for (std::uint64_t end = start; end <= 130; ++end) {
      std::uint64_t expected = 0;
      for (std::uint64_t i = start; i < end; ++i) expected += i % 5 == 1 ? 1 : 0;
      ASSERT_EQ(rare.entries_in(start, end), expected) << start << ".." << end;
    }
  }
  const auto again = RareWords::from_block(rare.block(), nullptr);
  ASSERT_TRUE(again);
  // Positions 1, 6, 11 up to 126 make 26 rare entries.
  EXPECT_EQ(again->entries_in(0, 130), 26u);
  EXPECT_TRUE(again->word(69));
}

TEST(RareWords, RefusesABlockWhosePartsDisagree) {
  const RareWords made = sample();
  const Bytes good(made.block().begin(), made.block().end());
  // Gives the byte offset of a part within the good block. It holds for each damaged copy as well,
  // since a copy has the same layout before it is damaged.
  const auto part_at = [&](const char* name) {
    return static_cast<std::size_t>(KeyedBlock::view(good)->get(name).data() - good.data());
  };
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
  };
  // The bit parts take 16 and 24 bytes, so the top bits set here are bit 127 of the words, past
  // 70, and bit 191 of the entries, past 130. Flipping entry 0 gives the first 64 entries 14 rare
  // ones where 13 were counted.
  const std::vector<Case> cases = {
      {"a word count its bits do not hold", [&](Bytes& b) { b[part_at("counts")] = 200; }},
      {"an entry count its bits do not hold", [&](Bytes& b) { b[part_at("counts") + 8] = 1; }},
      {"a word bit past the words", [&](Bytes& b) { b[part_at("words") + 15] |= 0x80; }},
      {"an entry bit past the entries", [&](Bytes& b) { b[part_at("entries") + 23] |= 0x80; }},
      {"a count before a block that its bits do not make", [&](Bytes& b) { b[part_at("before") + 4] += 1; }},
      {"an entry bit the counts before do not hold", [&](Bytes& b) { b[part_at("entries")] ^= 1; }},
      {"no block at all", [](Bytes& b) { b.resize(8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy, so only its own damage can cause the refusal.
    Bytes damaged = good;
    c.damage(damaged);
    EXPECT_FALSE(RareWords::from_block(damaged, nullptr));
  }
  // The untouched block is accepted, which ties the refusals above to the damage.
  EXPECT_TRUE(RareWords::from_block(good, nullptr));
}

}  // namespace
}  // namespace ime::zh_lattice
