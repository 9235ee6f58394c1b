/*
 * Lays out a two-word back-off model as one byte buffer: header, table of probability bins,
 * unigram records, bit-packed bigram records, then the words' text. Offsets are worked out in that
 * order, each from the end of the part before, so a size changed in one part moves all that
 * follow. Bigrams are grouped by their word, and the unigram records point into that grouping, so
 * both loops must walk the words in the same order.
 */
#include "kenlm_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace tolv::langdata {
namespace {

constexpr std::uint8_t kBits = 8;  // of a probability bin and of a back-off bin
constexpr std::uint8_t kPointerBits = 22;

// The width that holds max itself: 5 needs 3 bits, 8 needs 4, and 0 needs none.
std::uint8_t required_bits(std::uint64_t max) {
  std::uint8_t bits = 0;
  for (; max != 0; max >>= 1) ++bits;
  return bits;
}

// Growing fills with zeros, so bytes skipped between two writes read as zero. The copy by memcpy
// allows offsets that are not aligned for T, such as the 64-bit count at 0x6c.
template <class T>
void put(std::vector<std::uint8_t>& out, std::size_t at, T value) {
  if (out.size() < at + sizeof(T)) out.resize(at + sizeof(T));
  std::memcpy(out.data() + at, &value, sizeof(T));
}

// Writes the lowest bit first and only ever sets bits, so the target must already be sized and
// zero. The value 5 at bit 6 sets bit 6 of the first byte and bit 0 of the second.
void put_bits(std::vector<std::uint8_t>& out, std::size_t base, std::uint64_t at, std::uint64_t value) {
  for (std::uint64_t bit = 0; value >> bit != 0; ++bit)
    if (value >> bit & 1) out[base + (at + bit) / 8] |= static_cast<std::uint8_t>(1u << ((at + bit) % 8));
}

}  // namespace

std::vector<std::uint8_t> write_kenlm_model(const BackoffModel& model) {
  constexpr std::string_view kMagic{"mmap lm http://kheafield.com/code format version 5\n\0", 52};
  const std::uint64_t unigrams = model.words.size();
  const std::uint64_t bigrams = model.pairs.size();
  std::vector<std::uint8_t> out(0x88);
  std::memcpy(out.data(), kMagic.data(), kMagic.size());
  out[0x58] = 3;
  put<std::uint32_t>(out, 0x60, 5);
  out[0x64] = 1;
  put<std::uint32_t>(out, 0x68, 1);
  put<std::uint64_t>(out, 0x6c, unigrams);
  put<std::uint64_t>(out, 0x74, bigrams);
  put<std::uint64_t>(out, 0x7c, 0);

  const std::size_t quant = 0x88 + 8 + 8 * unigrams;
  out.resize(quant + 8);
  out[quant] = 2;
  out[quant + 1] = kBits;
  out[quant + 2] = kBits;
  // Values are compared after rounding to float, so probabilities that differ only as doubles
  // share a bin. Padding with the largest value keeps the table sorted, and the search below still
  // finds the first, real bin.
  std::vector<float> bins;
  for (const BackoffModel::Pair& pair : model.pairs)
    bins.push_back(static_cast<float>(std::log10(pair.probability)));
  std::sort(bins.begin(), bins.end());
  bins.erase(std::unique(bins.begin(), bins.end()), bins.end());
  if (bins.empty()) bins.push_back(0);
  bins.resize(1u << kBits, bins.back());
  for (std::size_t i = 0; i < bins.size(); ++i) put(out, quant + 8 + 4 * i, bins[i]);
  // Room for three tables of 256 floats. Only the first is filled; the other two become zeros when
  // the next write grows the buffer.
  const std::size_t unigram_at = quant + 8 + 4 * 3 * (1u << kBits);

  // The bigrams under each word, by context.
  std::vector<std::vector<const BackoffModel::Pair*>> under(unigrams);
  for (const BackoffModel::Pair& pair : model.pairs) under[pair.word].push_back(&pair);
  std::uint64_t next = 0;
  // Each record holds the index of its word's first bigram, and the following record's index ends
  // the range, hence the records past the last word. Words with 2, 0 and 3 bigrams give 0, 2, 2,
  // 5, 5.
  for (std::uint64_t w = 0; w <= unigrams + 1; ++w) {
    const std::size_t at = unigram_at + 16 * w;
    const BackoffModel::Word* word = w < unigrams ? &model.words[w] : nullptr;
    put(out, at, word ? static_cast<float>(std::log10(word->probability)) : 0.0f);
    put(out, at + 4, word ? static_cast<float>(std::log10(word->backoff)) : 0.0f);
    put<std::uint64_t>(out, at + 8, std::min<std::uint64_t>(next, bigrams));
    if (w < unigrams) next += under[w].size();
  }
  const std::size_t pointers = unigram_at + 16 * (unigrams + 2);
  // No trigrams: one entry in the table of high bits.
  out.resize(pointers + 8 * 2 + 7);
  out[pointers] = 0;
  out[pointers + 1] = kPointerBits;
  const std::size_t bigram_at = out.size();
  const std::uint8_t word_bits = required_bits(unigrams);
  const std::uint8_t record = word_bits + 2 * kBits;
  // With 5 words a record is 3 + 16 = 19 bits, so 3 bigrams and one spare record take 76 bits, or
  // 10 bytes, plus 8 more.
  out.resize(bigram_at + ((1 + bigrams) * record + 7) / 8 + 8);
  std::uint64_t index = 0;
  for (std::uint64_t w = 0; w < unigrams; ++w) {
    auto pairs = under[w];
    std::sort(pairs.begin(), pairs.end(), [](auto* a, auto* b) { return a->context < b->context; });
    for (const BackoffModel::Pair* pair : pairs) {
      // This must round exactly as the bins were rounded, or the search would land beside the
      // value's own bin.
      const float log10 = static_cast<float>(std::log10(pair->probability));
      const auto bin =
          static_cast<std::uint64_t>(std::lower_bound(bins.begin(), bins.end(), log10) - bins.begin());
      put_bits(out, bigram_at, index * record, pair->context);
      // The kBits skipped after the context stay zero, which leaves the back-off bin at 0.
      put_bits(out, bigram_at, index * record + word_bits + kBits, bin);
      ++index;
    }
  }
  out.resize(out.size() + (word_bits + kBits + 7) / 8 + 8);  // the trigram section
  for (const BackoffModel::Word& word : model.words) {
    out.insert(out.end(), word.text.begin(), word.text.end());
    out.push_back(0);
  }
  return out;
}

}  // namespace tolv::langdata
