/*
 * Writes the main derived indexes of a lexicon to one cache file and decides on opening whether
 * such a file can be used. Saving encodes the record arrays and interleaves them with the text
 * sections in a fixed order that the checks address by number. Opening runs the generic reader,
 * then the structure check, which compares record sizes, ranges, ids and key order with the
 * lexicon's counts. Within the checks, lengths and ranges are tested before the records that
 * depend on them are followed.
 */
#include "data/core_aux_cache.h"

#include <array>
#include <limits>
#include <vector>

#include "base/little_endian.h"

namespace ime::core_aux {
namespace {

// The sections of text: keys and value texts.
constexpr std::initializer_list<std::size_t> kTextSections = {0, 3, 5, 8, 11, 18, 20, 22, 25, 26, 31, 35};

using aux_cache::AuxMap;
using aux_cache::Pair;

// Pairs of a keyed group: key starts within `key_section`, value starts
// within `value_count`, both non-decreasing.
bool check_pairs(const AuxMap& map, std::size_t key_section, std::uint64_t value_count) {
  // The pairs of a keyed group sit in the section right after its keys, so one index names both.
  const std::size_t pairs = key_section + 1;
  const std::uint8_t* records = map.bytes(pairs).data();
  Pair previous{0, 0};
  for (std::uint64_t i = 0; i < map.pair_len(pairs); ++i) {
    const Pair p{load_le<std::uint32_t>(records + 8 * i), load_le<std::uint32_t>(records + 8 * i + 4)};
    // Starts may equal the end or the start before them, which gives empty ranges. With 4 key
    // bytes and 6 values, (0,0), (4,6) passes and (5,6) fails.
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
  // Only the first eight bytes of a record are read, so 12-byte and 16-byte records share this
  // loop. The caller must pass a count that the record section really holds.
  const std::uint8_t* at = map.bytes(records).data();
  for (std::uint64_t i = 0; i < count; ++i, at += record_size) {
    // The 64-bit sum keeps a large offset plus length from wrapping round to a small number.
    if (std::uint64_t{load_le<std::uint32_t>(at)} + load_le<std::uint32_t>(at + 4) > map.sec_len(texts))
      return false;
  }
  return true;
}

// Every u32 of section s is below `bound`.
bool u32s_below(const AuxMap& map, std::size_t s, std::uint32_t bound) {
  // An empty section passes with any bound, even zero.
  const std::uint8_t* values = map.bytes(s).data();
  for (std::uint64_t i = 0; i < map.u32_len(s); ++i) {
    if (load_le<std::uint32_t>(values + 4 * i) >= bound) return false;
  }
  return true;
}

// The suffix tables: every suffix's text and stem condition inside the
// texts, a known harmony byte, the text order a sorted list of suffixes,
// completions and chains naming suffixes, chain heads in byte order and the
// two source sizes.
bool check_suffixes(const AuxMap& map) {
  if (!multiple_of(map, {kSuffixEntries}, 16) || !multiple_of(map, {kSuffixDetails}, 12) ||
      !multiple_of(map, {kSuffixByText, kSuffixCompletions}, 4) || map.sec_len(kSuffixSources) != 16) {
    return false;
  }
  // Entries are named by 32-bit indexes, and the count becomes a 32-bit bound below, so a larger
  // count is refused. Details and text order run parallel to the entries and need exactly as many
  // records.
  const std::uint64_t entries = map.triple16_len(kSuffixEntries);
  if (entries > std::numeric_limits<std::uint32_t>::max() || map.triple_len(kSuffixDetails) != entries ||
      map.u32_len(kSuffixByText) != entries) {
    return false;
  }
  // Ranges are proved before the text lambda below slices them, because the map's accessors stop
  // the process on a bad index instead of returning an error.
  if (!texts_inside(map, kSuffixEntries, 16, kSuffixTexts, entries) ||
      !texts_inside(map, kSuffixDetails, 12, kSuffixTexts, entries) ||
      !map.validate_str_entries(kSuffixEntries, 16, kSuffixTexts, 0, entries) ||
      !map.validate_str_entries(kSuffixDetails, 12, kSuffixTexts, 0, entries)) {
    return false;
  }
  for (std::uint64_t i = 0; i < entries; ++i) {
    // The value field of a detail record holds a character code here, not a number or an id.
    const std::uint32_t harmony = map.triple_at(kSuffixDetails, i).value;
    if (harmony != 'a' && harmony != 'b' && harmony != 'n') return false;
  }
  const auto text = [&](std::uint32_t entry) {
    const aux_cache::Triple16 t = map.triple16_at(kSuffixEntries, entry);
    return map.str_slice(kSuffixTexts, t.offset, std::uint64_t{t.offset} + t.length);
  };
  const auto bound = static_cast<std::uint32_t>(entries);
  // Must come before the order check, which uses the values of kSuffixByText as entry indexes.
  if (!u32s_below(map, kSuffixByText, bound) || !u32s_below(map, kSuffixCompletions, bound)) return false;
  // Comparing neighbours is enough to prove the whole list sorted; equal texts are allowed. Zero
  // or one entry skips the loop.
  for (std::uint64_t i = 1; i < entries; ++i) {
    if (text(map.u32_at(kSuffixByText, i)) < text(map.u32_at(kSuffixByText, i - 1))) return false;
  }
  // Chain values are entry indexes, so they are bounded by the entry count and not by the word
  // count.
  return check_triplet(map, kSuffixChains, bound) &&
         map.validate_str_entries(kSuffixChains, kSuffixChains + 1, true);
}

// The folded prefixes: keys in byte order, id lists in order and each key's
// capitalised list within its own, one count that fits a unigram.
bool check_folded_prefixes(const AuxMap& map) {
  // The length test for kFoldedTopUnigram stands before u64_at in the condition, so element 0 is
  // read only when the section holds exactly one value.
  if (!multiple_of(map, {kFoldedPrefixes + 1}, 8) || !multiple_of(map, {kFoldedPrefixes + 2}, 4) ||
      map.sec_len(kFoldedTopUnigram) != 8 ||
      map.u64_at(kFoldedTopUnigram, 0) > std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  const std::uint64_t keys = map.pair_len(kFoldedPrefixes + 1);
  const std::uint64_t ids = map.u32_len(kFoldedPrefixes + 2);
  // One 32-bit capital start per key; check_pairs also proves that the value starts used below
  // rise and stay within the ids.
  if (map.sec_len(kFoldedCapitalStarts) != 4 * keys || !check_pairs(map, kFoldedPrefixes, ids)) return false;
  for (std::uint64_t i = 0; i < keys; ++i) {
    const std::uint32_t capital = map.u32_at(kFoldedCapitalStarts, i);
    // A key's ids end where the next key's begin, and the last key's at the end of the section.
    // With value starts 0 and 5 and 8 ids, the first capital start may be 0 to 5 and the second 5
    // to 8.
    const std::uint64_t end = i + 1 < keys ? map.pair_at(kFoldedPrefixes + 1, i + 1).second : ids;
    if (capital < map.pair_at(kFoldedPrefixes + 1, i).second || capital > end) return false;
  }
  return map.validate_str_entries(kFoldedPrefixes, kFoldedPrefixes + 1, true);
}

bool check_structure(const AuxMap& map, std::uint32_t words, std::uint32_t phrases,
                     std::uint64_t bigram_contexts, std::uint64_t trigram_contexts) {
  // Size 8 covers both pairs and 64-bit sums, 4 the plain 32-bit lists, 16 and 12 the value
  // records. The numbers are positions in the section list built by save, so they must change
  // together with it.
  if (!multiple_of(map, {1, 4, 6, 9, 12, 14, 15, 16, 19, 23}, 8) ||
      !multiple_of(map, {2, 7, 10, 13, 17}, 4) || !multiple_of(map, {21}, 16) ||
      !multiple_of(map, {24}, 12)) {
    return false;
  }
  // The sums are stored without keys, one per context, so their number must match the lexicon's
  // exactly.
  if (map.u64_len(kBigramSums) != bigram_contexts || map.u64_len(kTrigramSums) != trigram_contexts)
    return false;
  // The first two groups hold word ids and the last two phrase ids, hence the different bounds.
  if (!check_triplet(map, kPrefixIdx, words) || !check_triplet(map, kFvsIdx, words) ||
      !check_triplet(map, kPhraseHeadIdx, phrases) || !check_triplet(map, kPhraseIdx, phrases)) {
    return false;
  }
  // The second field is a word id here and not a value start: it may fall from one pair to the
  // next but must stay below the word count. That is why check_pairs does not fit this section.
  const std::uint8_t* fvs = map.bytes(kFvsTexts + 1).data();
  std::uint32_t previous = 0;
  for (std::uint64_t i = 0; i < map.pair_len(kFvsTexts + 1); ++i) {
    const auto start = load_le<std::uint32_t>(fvs + 8 * i);
    if (start < previous || start > map.sec_len(kFvsTexts) ||
        load_le<std::uint32_t>(fvs + 8 * i + 4) >= words)
      return false;
    previous = start;
  }
  // Only the first field is held below the word count; the second is accepted as it stands.
  for (std::uint64_t i = 0; i < map.pair_len(kPredictFb); ++i) {
    if (map.pair_at(kPredictFb, i).first >= words) return false;
  }
  if (!u32s_below(map, kMvfSuffixIds, words)) return false;
  // In this group the value texts come before the value records (+2 and +3); in the abbreviation
  // group below the records come first.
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
         map.validate_str_entries(kAbbrevMap + 2, 12, kAbbrevMap + 3, 0, abbrev_values) &&
         check_suffixes(map) && check_folded_prefixes(map);
}

}  // namespace

// Reads three neighbouring sections: keys at s, pairs at s + 1 and 32-bit values at s + 2. The
// number of values limits the pairs' value starts, while the bound limits the values themselves:
// with 6 values and a bound of 100, starts may reach 6 and values 99.
bool check_triplet(const AuxMap& map, std::size_t s, std::uint32_t bound) {
  return check_pairs(map, s, map.u32_len(s + 2)) && u32s_below(map, s + 2, bound);
}

bool save(const std::filesystem::path& path, std::uint64_t fingerprint, const CoreAuxContent& c) {
  using aux_cache::text_bytes;
  // The section list below picks these by position, so an element added in the middle shifts every
  // later index. The array must also outlive that list, whose spans point into it.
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
      aux_cache::triple16_bytes(c.suffix_entries),
      aux_cache::triples_bytes(c.suffix_details),
      aux_cache::u32s_bytes(c.suffix_by_text),
      aux_cache::u32s_bytes(c.suffix_completions),
      aux_cache::pairs_bytes(c.suffix_chains.pairs),
      aux_cache::u32s_bytes(c.suffix_chains.values),
      aux_cache::u64s_bytes(c.suffix_sources),
      aux_cache::pairs_bytes(c.folded_prefixes.pairs),
      aux_cache::u32s_bytes(c.folded_prefixes.values),
      aux_cache::u32s_bytes(c.folded_capital_starts),
      aux_cache::u64s_bytes(c.folded_top_unigram),
  };
  // The order is the file layout that the checks rely on. The array type rejects too many
  // elements, but a missing one would still compile, shift what follows it and leave the last
  // section empty.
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
      text_bytes(c.suffix_texts),
      encoded[17],
      encoded[18],
      encoded[19],
      encoded[20],
      text_bytes(c.suffix_chains.keys),
      encoded[21],
      encoded[22],
      encoded[23],
      text_bytes(c.folded_prefixes.keys),
      encoded[24],
      encoded[25],
      encoded[26],
      encoded[27],
  };
  // Uses the same list of text sections as opening, so text that is not UTF-8 is turned down
  // before the writer is called.
  if (!aux_cache::texts_are_utf8(sections, kTextSections)) return false;
  return aux_cache::save_generic(path, kMagic, kVersion, fingerprint, sections);
}

aux_cache::OpenedMap open(const std::filesystem::path& path, std::uint64_t fingerprint,
                          std::uint32_t word_count, std::uint32_t phrase_count, std::uint64_t bigram_contexts,
                          std::uint64_t trigram_contexts) {
  auto map = aux_cache::open_generic(path, kMagic, kVersion, fingerprint, kSectionCount, kTextSections);
  // The generic reader's own refusal skips this check and is returned as it is.
  if (map && !check_structure(**map, word_count, phrase_count, bigram_contexts, trigram_contexts))
    return aux_cache::Refusal::kStructure;
  // Done only after the structure check, which reads through the mapped sections.
  if (map) (*map)->drop_resident_pages();
  return map;
}

}  // namespace ime::core_aux
