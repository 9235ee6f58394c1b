/*
 * Writes the transliteration cache and checks it again on opening. Saving encodes the record
 * arrays, lines them up with the text sections in TranslitSection order and writes nothing if a
 * text is not UTF-8. Opening lets the generic reader check the file first, then tests record
 * sizes, ranges, ids and key order, so that later lookups can index and search the mapping
 * directly.
 */
#include "data/aux_cache/translit_aux.h"

#include <vector>

#include "base/little_endian.h"

namespace ime::aux_cache {
namespace {

constexpr std::initializer_list<std::size_t> kTextSections = {kCodes, kPrefixKeys, kAbbrevKeys, kAbbrevTexts};

// Pairs of a keyed group with a value section: starts within the keys, value
// starts within the values, both non-decreasing.
bool check_group_pairs(const AuxMap& map, std::size_t pairs, std::uint64_t key_len,
                       std::uint64_t value_count) {
  const std::uint8_t* records = map.bytes(pairs).data();
  Pair previous{0, 0};
  for (std::uint64_t i = 0; i < map.pair_len(pairs); ++i) {
    const Pair p{load_le<std::uint32_t>(records + 8 * i), load_le<std::uint32_t>(records + 8 * i + 4)};
    // A start equal to the length is accepted, as it only makes an empty range. With 5 key bytes
    // and 3 values, (0,0), (2,3), (5,3) passes, while (2,1) followed by (1,2) fails.
    if (p.first > key_len || p.second > value_count || p.first < previous.first ||
        p.second < previous.second) {
      return false;
    }
    previous = p;
  }
  return true;
}

bool check_structure(const AuxMap& map, std::uint32_t word_count) {
  // Comes first because the record counts used below are lengths divided by the record size, which
  // would silently drop a partial record: 20 bytes would count as two pairs.
  if (map.sec_len(kCodeEntries) % 8 != 0 || map.sec_len(kPrefixPairs) % 8 != 0 ||
      map.sec_len(kAbbrevPairs) % 8 != 0 || map.sec_len(kPrefixIds) % 4 != 0 ||
      map.sec_len(kAbbrevValues) % 12 != 0) {
    return false;
  }
  // The entries, millions of them, are read in one pass: their starts go
  // forwards on character boundaries, their word ids are below the count,
  // and each code is not below the one before it.
  const std::uint8_t* entries = map.bytes(kCodeEntries).data();
  const std::string_view codes = map.str_section(kCodes);
  const std::uint64_t count = map.pair_len(kCodeEntries);
  std::uint32_t previous_start = 0;
  std::string_view previous_code;
  // Runs one round more than there are entries, since a code ends where the next one starts and
  // the last ends with the text. For "abcd" with starts 0 and 2, round 1 compares "ab" with the
  // empty string and round 2 compares "cd" with "ab".
  for (std::uint64_t i = 0; i <= count; ++i) {
    const auto start = i < count ? load_le<std::uint32_t>(entries + 8 * i) : codes.size();
    if (start < previous_start || start > codes.size() || !is_char_boundary(codes, start)) return false;
    if (i < count && load_le<std::uint32_t>(entries + 8 * i + 4) >= word_count) return false;
    if (i > 0) {
      const std::string_view code = codes.substr(previous_start, start - previous_start);
      if (code < previous_code) return false;
      previous_code = code;
    }
    // Entry starts are 32-bit already; only the closing round can hold a larger value, and that
    // one is not read again.
    previous_start = static_cast<std::uint32_t>(start);
  }
  if (!check_group_pairs(map, kPrefixPairs, map.sec_len(kPrefixKeys), map.u32_len(kPrefixIds))) return false;
  const std::uint8_t* ids = map.bytes(kPrefixIds).data();
  for (std::uint64_t i = 0; i < map.u32_len(kPrefixIds); ++i) {
    if (load_le<std::uint32_t>(ids + 4 * i) >= word_count) return false;
  }
  if (!check_group_pairs(map, kAbbrevPairs, map.sec_len(kAbbrevKeys), map.triple_len(kAbbrevValues)))
    return false;
  const std::uint8_t* values = map.bytes(kAbbrevValues).data();
  for (std::uint64_t i = 0; i < map.triple_len(kAbbrevValues); ++i) {
    // Added in 64 bits so the sum cannot wrap: offset 4294967295 with length 1 gives 4294967296,
    // not 0.
    const std::uint64_t end =
        std::uint64_t{load_le<std::uint32_t>(values + 12 * i)} + load_le<std::uint32_t>(values + 12 * i + 4);
    if (end > map.sec_len(kAbbrevTexts)) return false;
  }
  // The views find keys by binary search: every keyed group must be in byte
  // order, not only the codes.
  return map.validate_str_entries(kPrefixKeys, kPrefixPairs, true) &&
         map.validate_str_entries(kAbbrevKeys, kAbbrevPairs, true) &&
         map.validate_str_entries(kAbbrevValues, 12, kAbbrevTexts, 0, map.triple_len(kAbbrevValues));
}

}  // namespace

bool save(const std::filesystem::path& path, std::uint64_t fingerprint, const TranslitAuxContent& c) {
  // The encoded vectors need names because the section spans point into them until the write is
  // done.
  const auto code_entries = pairs_bytes(c.code_entries);
  const auto prefix_pairs = pairs_bytes(c.prefix_map.pairs);
  const auto prefix_ids = u32s_bytes(c.prefix_map.values);
  const auto abbrev_pairs = pairs_bytes(c.abbrev_pairs);
  const auto abbrev_values = triples_bytes(c.abbrev_values);
  std::vector<std::span<const std::uint8_t>> sections = {
      text_bytes(c.codes), code_entries,  text_bytes(c.prefix_map.keys),
      prefix_pairs,        prefix_ids,    text_bytes(c.abbrev_keys),
      abbrev_pairs,        abbrev_values, text_bytes(c.abbrev_texts)};
  // Six blocks after the nine sections above make the 15 that opening asks for.
  sections.insert(sections.end(), c.prefix_index_blocks.begin(), c.prefix_index_blocks.end());
  if (!texts_are_utf8(sections, kTextSections)) return false;
  return save_generic(path, kTranslitMagic, kTranslitVersion, fingerprint, sections);
}

OpenedMap open(const std::filesystem::path& path, std::uint64_t fingerprint, std::uint32_t word_count) {
  auto map = open_generic(path, kTranslitMagic, kTranslitVersion, fingerprint, kTranslitSections, kTextSections);
  // A refusal from the generic reader is passed on unchanged.
  if (map && !check_structure(**map, word_count)) return Refusal::kStructure;
  return map;
}

}  // namespace ime::aux_cache
