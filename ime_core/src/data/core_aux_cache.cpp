#include "data/core_aux_cache.h"

#include <array>
#include <vector>

#include "base/little_endian.h"

namespace ime::core_aux {
namespace {

// The sections of text: keys and value texts.
constexpr std::initializer_list<std::size_t> kTextSections = {0, 3, 5, 8, 11, 18, 20, 22, 25};

using aux_cache::AuxMap;
using aux_cache::Pair;

// Pairs of a keyed group: key starts within `key_section`, value starts
// within `value_count`, both non-decreasing.
bool check_pairs(const AuxMap& map, std::size_t key_section, std::uint64_t value_count) {
  const std::size_t pairs = key_section + 1;
  const std::uint8_t* records = map.bytes(pairs).data();
  Pair previous{0, 0};
  for (std::uint64_t i = 0; i < map.pair_len(pairs); ++i) {
    const Pair p{load_le<std::uint32_t>(records + 8 * i), load_le<std::uint32_t>(records + 8 * i + 4)};
    if (p.first < previous.first || p.first > map.sec_len(key_section) || p.second > value_count ||
        p.second < previous.second) {
      return false;
    }
    previous = p;
  }
  return true;
}

bool multiple_of(const AuxMap& map, std::initializer_list<std::size_t> sections, std::uint64_t size) {
  for (const std::size_t s : sections) {
    if (map.sec_len(s) % size != 0) return false;
  }
  return true;
}

// Value records (offset and length first) [0, count) lie inside their texts.
bool texts_inside(const AuxMap& map, std::size_t records, std::size_t record_size, std::size_t texts,
                  std::uint64_t count) {
  const std::uint8_t* at = map.bytes(records).data();
  for (std::uint64_t i = 0; i < count; ++i, at += record_size) {
    if (std::uint64_t{load_le<std::uint32_t>(at)} + load_le<std::uint32_t>(at + 4) > map.sec_len(texts))
      return false;
  }
  return true;
}

// Every u32 of section s is below `bound`.
bool u32s_below(const AuxMap& map, std::size_t s, std::uint32_t bound) {
  const std::uint8_t* values = map.bytes(s).data();
  for (std::uint64_t i = 0; i < map.u32_len(s); ++i) {
    if (load_le<std::uint32_t>(values + 4 * i) >= bound) return false;
  }
  return true;
}

bool check_structure(const AuxMap& map, std::uint32_t words, std::uint32_t phrases,
                     std::uint64_t bigram_contexts, std::uint64_t trigram_contexts) {
  if (!multiple_of(map, {1, 4, 6, 9, 12, 14, 15, 16, 19, 23}, 8) ||
      !multiple_of(map, {2, 7, 10, 13, 17}, 4) || !multiple_of(map, {21}, 16) ||
      !multiple_of(map, {24}, 12)) {
    return false;
  }
  if (map.u64_len(kBigramSums) != bigram_contexts || map.u64_len(kTrigramSums) != trigram_contexts)
    return false;
  if (!check_triplet(map, kPrefixIdx, words) || !check_triplet(map, kFvsIdx, words) ||
      !check_triplet(map, kPhraseHeadIdx, phrases) || !check_triplet(map, kPhraseIdx, phrases)) {
    return false;
  }
  const std::uint8_t* fvs = map.bytes(kFvsTexts + 1).data();
  std::uint32_t previous = 0;
  for (std::uint64_t i = 0; i < map.pair_len(kFvsTexts + 1); ++i) {
    const auto start = load_le<std::uint32_t>(fvs + 8 * i);
    if (start < previous || start > map.sec_len(kFvsTexts) ||
        load_le<std::uint32_t>(fvs + 8 * i + 4) >= words)
      return false;
    previous = start;
  }
  for (std::uint64_t i = 0; i < map.pair_len(kPredictFb); ++i) {
    if (map.pair_at(kPredictFb, i).first >= words) return false;
  }
  if (!u32s_below(map, kMvfSuffixIds, words)) return false;
  const std::uint64_t stem_values = map.triple16_len(kStemBigram + 3);
  if (!check_pairs(map, kStemBigram, stem_values) ||
      !texts_inside(map, kStemBigram + 3, 16, kStemBigram + 2, stem_values)) {
    return false;
  }
  const std::uint64_t abbrev_values = map.triple_len(kAbbrevMap + 2);
  if (!check_pairs(map, kAbbrevMap, abbrev_values) ||
      !texts_inside(map, kAbbrevMap + 2, 12, kAbbrevMap + 3, abbrev_values)) {
    return false;
  }
  // The views hand out key and value ranges as text and search the keys, so
  // ranges must fall on character boundaries and keys must be in order.
  for (const std::size_t keys :
       {kPrefixIdx, kFvsTexts, kFvsIdx, kPhraseHeadIdx, kPhraseIdx, kStemBigram, kAbbrevMap}) {
    if (!map.validate_str_entries(keys, keys + 1, true)) return false;
  }
  return map.validate_str_entries(kStemBigram + 3, 16, kStemBigram + 2, 0, stem_values) &&
         map.validate_str_entries(kAbbrevMap + 2, 12, kAbbrevMap + 3, 0, abbrev_values);
}

}  // namespace

bool check_triplet(const AuxMap& map, std::size_t s, std::uint32_t bound) {
  return check_pairs(map, s, map.u32_len(s + 2)) && u32s_below(map, s + 2, bound);
}

bool save(const std::filesystem::path& path, std::uint64_t fingerprint, const CoreAuxContent& c) {
  using aux_cache::text_bytes;
  const std::array encoded = {
      aux_cache::pairs_bytes(c.prefix_idx.pairs),
      aux_cache::u32s_bytes(c.prefix_idx.values),
      aux_cache::pairs_bytes(c.fvs_pairs),
      aux_cache::pairs_bytes(c.fvs_idx.pairs),
      aux_cache::u32s_bytes(c.fvs_idx.values),
      aux_cache::pairs_bytes(c.phrase_head_idx.pairs),
      aux_cache::u32s_bytes(c.phrase_head_idx.values),
      aux_cache::pairs_bytes(c.phrase_idx.pairs),
      aux_cache::u32s_bytes(c.phrase_idx.values),
      aux_cache::u64s_bytes(c.bigram_sums),
      aux_cache::u64s_bytes(c.trigram_sums),
      aux_cache::pairs_bytes(c.predict_fb),
      aux_cache::u32s_bytes(c.mvf_suffix_ids),
      aux_cache::pairs_bytes(c.stem_pairs),
      aux_cache::triple16_bytes(c.stem_values),
      aux_cache::pairs_bytes(c.abbrev_pairs),
      aux_cache::triples_bytes(c.abbrev_values),
  };
  const std::array<std::span<const std::uint8_t>, kSectionCount> sections = {
      text_bytes(c.prefix_idx.keys),
      encoded[0],
      encoded[1],
      text_bytes(c.fvs_texts),
      encoded[2],
      text_bytes(c.fvs_idx.keys),
      encoded[3],
      encoded[4],
      text_bytes(c.phrase_head_idx.keys),
      encoded[5],
      encoded[6],
      text_bytes(c.phrase_idx.keys),
      encoded[7],
      encoded[8],
      encoded[9],
      encoded[10],
      encoded[11],
      encoded[12],
      text_bytes(c.stem_keys),
      encoded[13],
      text_bytes(c.stem_texts),
      encoded[14],
      text_bytes(c.abbrev_keys),
      encoded[15],
      encoded[16],
      text_bytes(c.abbrev_texts),
  };
  if (!aux_cache::texts_are_utf8(sections, kTextSections)) return false;
  return aux_cache::save_generic(path, kMagic, kVersion, fingerprint, sections);
}

aux_cache::OpenedMap open(const std::filesystem::path& path, std::uint64_t fingerprint,
                          std::uint32_t word_count, std::uint32_t phrase_count, std::uint64_t bigram_contexts,
                          std::uint64_t trigram_contexts) {
  auto map = aux_cache::open_generic(path, kMagic, kVersion, fingerprint, kSectionCount, kTextSections);
  if (map && !check_structure(**map, word_count, phrase_count, bigram_contexts, trigram_contexts))
    return aux_cache::Refusal::kStructure;
  if (map) (*map)->drop_resident_pages();
  return map;
}

}  // namespace ime::core_aux
