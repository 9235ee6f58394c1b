#include "kenlm_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "base/little_endian.h"
#include "base/mapped_file.h"
#include "text/utf8.h"

namespace tolv::langdata {
namespace {

// The file's layout, as KenLM lays out a trigram model's quantised trie:
//   header   the magic text, fixed parameters at kOrderAt..., the n-gram
//            counts, padded to 8 bytes
//   vocab    a count and the sorted hashes of the words (not read)
//   quant    version 2, the probability and back-off bit widths, then the
//            bins: bigram probabilities, bigram back-offs, trigram
//            probabilities
//   unigrams per word and one more: log10 probability, log10 back-off
//            (floats) and the first of its bigrams (u64); one spare record
//   bigrams  version 0, the pointer bits, the high-bit table of the next
//            pointers, then bit-packed records: the context word, the
//            back-off and probability bins, the low bits of the next pointer
//   trigrams bit-packed records: the word before and the probability bin
//   words    the vocabulary by word index, each text ended by a NUL byte
// The trie is keyed from the last word back: the bigrams under unigram w
// are the pairs (c, w), sorted by c.
constexpr std::string_view kMagic{"mmap lm http://kheafield.com/code format version 5\n\0", 52};
constexpr std::size_t kOrderAt = 0x58;
constexpr std::size_t kModelTypeAt = 0x60;
constexpr std::size_t kVocabularyFlagAt = 0x64;
constexpr std::size_t kSearchVersionAt = 0x68;
constexpr std::size_t kCountsAt = 0x6c;
constexpr std::uint8_t kOrder = 3;
constexpr std::uint32_t kQuantArrayTrie = 5;
constexpr std::uint8_t kQuantVersion = 2;
constexpr std::uint8_t kPointerVersion = 0;
constexpr std::size_t kUnigramRecord = 16;
// Word indices are 32-bit; more n-grams of an order than that is no model
// this reads.
constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint32_t>::max();

std::uint64_t align8(std::uint64_t at) { return (at + 7) / 8 * 8; }

// The bits a value up to `max` needs.
std::uint8_t required_bits(std::uint64_t max) {
  std::uint8_t bits = 0;
  for (; max != 0; max >>= 1) ++bits;
  return bits;
}

// The bits of the next pointers that the high-bit table takes over: the
// count that saves most, as the writer chose it.
std::uint8_t chopped_bits(std::uint64_t entries, std::uint64_t max_next, std::uint8_t configured) {
  const std::uint8_t required = required_bits(max_next);
  std::uint8_t best = 0;
  std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
  for (std::uint8_t chop = 0; chop <= std::min(required, configured); ++chop) {
    const std::int64_t change = static_cast<std::int64_t>((max_next >> (required - chop)) * 64) -
                                static_cast<std::int64_t>(entries) * chop;
    if (change < lowest) {
      lowest = change;
      best = chop;
    }
  }
  return best;
}

// A bit-packed array: `bits` bits at bit `at`, read as the little-endian
// word the writer packed them in. The arrays carry 8 bytes of slack, so a
// read within `end` bytes never passes the section.
struct BitArray {
  const std::uint8_t* base = nullptr;
  std::uint64_t size = 0;  // bytes

  bool fits(std::uint64_t at, std::uint8_t bits) const { return bits == 0 || (at + bits + 7) / 8 <= size; }
  std::uint64_t read(std::uint64_t at, std::uint8_t bits) const {
    if (bits == 0) return 0;
    std::uint64_t word = 0;
    const std::uint64_t byte = at / 8;
    std::memcpy(&word, base + byte, std::min<std::uint64_t>(8, size - byte));
    return (word >> (at % 8)) & (bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1);
  }
};

// Bytes [at, at + size) of the file, when they are there.
bool within(std::span<const std::uint8_t> bytes, std::uint64_t at, std::uint64_t size) {
  return at <= bytes.size() && size <= bytes.size() - at;
}

// 10 to the power of a log10 value the file stores; none when that is no
// probability.
bool probability_of(float log10, double& out) {
  if (!std::isfinite(log10) || log10 > 0) return false;
  out = std::pow(10.0, static_cast<double>(log10));
  return out > 0;
}

}  // namespace

ime::Result<BackoffModel> parse_kenlm_model(std::span<const std::uint8_t> bytes) {
  const auto fail = [](std::string what) { return ime::fail("not a KenLM trigram trie: " + what); };
  if (bytes.size() < kCountsAt + 3 * 8 ||
      std::string_view(reinterpret_cast<const char*>(bytes.data()), kMagic.size()) != kMagic)
    return fail("no KenLM binary header");
  if (bytes[kOrderAt] != kOrder) return fail("order " + std::to_string(bytes[kOrderAt]) + ", not 3");
  if (ime::load_le<std::uint32_t>(&bytes[kModelTypeAt]) != kQuantArrayTrie)
    return fail("model type " + std::to_string(ime::load_le<std::uint32_t>(&bytes[kModelTypeAt])) +
                ", not the quantised trie with compressed pointers (5)");
  if (bytes[kVocabularyFlagAt] != 1) return fail("no vocabulary");
  if (ime::load_le<std::uint32_t>(&bytes[kSearchVersionAt]) != 1) return fail("search version not 1");
  const std::uint64_t unigrams = ime::load_le<std::uint64_t>(&bytes[kCountsAt]);
  const std::uint64_t bigrams = ime::load_le<std::uint64_t>(&bytes[kCountsAt + 8]);
  const std::uint64_t trigrams = ime::load_le<std::uint64_t>(&bytes[kCountsAt + 16]);
  if (unigrams == 0 || unigrams > kMaxCount || bigrams > kMaxCount || trigrams > kMaxCount)
    return fail("n-gram counts out of range");

  const std::uint64_t quant = align8(kCountsAt + 3 * 8) + 8 + 8 * unigrams;
  if (!within(bytes, quant, 8) || bytes[quant] != kQuantVersion) return fail("no quantisation header");
  const std::uint8_t probability_bits = bytes[quant + 1];
  const std::uint8_t backoff_bits = bytes[quant + 2];
  if (probability_bits == 0 || probability_bits > 25 || backoff_bits == 0 || backoff_bits > 25)
    return fail("quantisation widths out of range");
  const std::uint64_t probability_bins = std::uint64_t{1} << probability_bits;
  const std::uint64_t backoff_bins = std::uint64_t{1} << backoff_bits;
  const std::uint64_t bins = quant + 8;
  const std::uint64_t unigram_at = bins + 4 * (2 * probability_bins + backoff_bins);
  const std::uint64_t pointers = unigram_at + kUnigramRecord * (unigrams + 2);
  if (!within(bytes, pointers, 8)) return fail("the unigrams run past the end");
  if (bytes[pointers] != kPointerVersion) return fail("no pointer header");
  const std::uint8_t chop = chopped_bits(bigrams + 1, trigrams, bytes[pointers + 1]);
  const std::uint8_t next_bits = required_bits(trigrams) - chop;
  const std::uint64_t high_bits = (trigrams >> (required_bits(trigrams) - chop)) + 1;
  const std::uint64_t bigram_at = pointers + 8 * (1 + high_bits) + 7;
  const std::uint8_t word_bits = required_bits(unigrams);
  const std::uint8_t bigram_bits = word_bits + backoff_bits + probability_bits + next_bits;
  const std::uint64_t bigram_size = ((1 + bigrams) * bigram_bits + 7) / 8 + 8;
  const std::uint64_t trigram_at = bigram_at + bigram_size;
  const std::uint64_t trigram_size = ((1 + trigrams) * (word_bits + probability_bits) + 7) / 8 + 8;
  const std::uint64_t words_at = trigram_at + trigram_size;
  if (!within(bytes, bigram_at, bigram_size) || !within(bytes, trigram_at, trigram_size) ||
      words_at > bytes.size())
    return fail("the sections run past the end");

  BackoffModel model;
  model.words.resize(unigrams);
  std::uint64_t at = words_at;
  for (BackoffModel::Word& word : model.words) {
    const auto* begin = bytes.data() + at;
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(begin, 0, bytes.size() - at));
    if (end == nullptr) return fail("fewer words than unigrams");
    word.text.assign(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
    if (!ime::utf8::is_valid(word.text)) return fail("a word that is not UTF-8");
    at += word.text.size() + 1;
  }
  if (at != bytes.size()) return fail("bytes after the last word");

  const auto first_bigram = [&](std::uint64_t word) {
    return ime::load_le<std::uint64_t>(&bytes[unigram_at + kUnigramRecord * word + 8]);
  };
  if (first_bigram(0) != 0 || first_bigram(unigrams) != bigrams) return fail("bigram pointers do not span");
  for (std::uint64_t w = 0; w < unigrams; ++w) {
    const std::uint8_t* record = &bytes[unigram_at + kUnigramRecord * w];
    BackoffModel::Word& word = model.words[w];
    // The unknown word of a model trained without one may have no mass.
    const float log_probability = ime::load_le<float>(record);
    if (!probability_of(log_probability, word.probability) && !(w == 0 && std::isinf(log_probability)))
      return fail("a unigram that is no probability");
    const float log_backoff = ime::load_le<float>(record + 4);
    if (!std::isfinite(log_backoff)) return fail("a unigram back-off that is not finite");
    word.backoff = std::pow(10.0, static_cast<double>(log_backoff));
  }

  // The bigram probability bins come first.
  std::vector<float> probability_bin(probability_bins);
  std::memcpy(probability_bin.data(), &bytes[bins], 4 * probability_bins);
  const BitArray packed{&bytes[bigram_at], bigram_size};
  model.pairs.reserve(bigrams);
  for (std::uint32_t w = 0; w < unigrams; ++w) {
    const std::uint64_t begin = first_bigram(w);
    const std::uint64_t end = first_bigram(w + 1);
    if (end < begin || end > bigrams) return fail("bigram pointers out of order");
    std::uint64_t last_context = 0;
    for (std::uint64_t i = begin; i < end; ++i) {
      const std::uint64_t bit = i * bigram_bits;
      if (!packed.fits(bit, bigram_bits)) return fail("a bigram past its section");
      const std::uint64_t context = packed.read(bit, word_bits);
      if (context >= unigrams || (i > begin && context <= last_context))
        return fail("bigram contexts out of range or order");
      last_context = context;
      double probability = 0;
      if (!probability_of(probability_bin[packed.read(bit + word_bits + backoff_bits, probability_bits)],
                          probability))
        return fail("a bigram bin that is no probability");
      model.pairs.push_back({static_cast<std::uint32_t>(context), w, probability});
    }
  }
  std::sort(model.pairs.begin(), model.pairs.end(), [](const auto& a, const auto& b) {
    return a.context != b.context ? a.context < b.context : a.word < b.word;
  });
  return model;
}

ime::Result<BackoffModel> read_kenlm_model(const std::filesystem::path& path) {
  const auto file = ime::MappedFile::open(path);
  if (!file.ok()) return ime::fail("no language model at " + path.string() + ": " + file.error().message());
  auto model = parse_kenlm_model(file->bytes());
  if (!model) return ime::fail(path.string() + ": " + model.error().message);
  return model;
}

}  // namespace tolv::langdata
